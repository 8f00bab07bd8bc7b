// SPDX-License-Identifier: GPL-3.0-or-later
// time FILE F1 F2 ...: where each frame's first sample plays on a gapless player's clock
// ("F seconds", six decimals); frame FILE T1 T2 ...: the frame whose first sample is nearest
// each time in seconds ("T F"). Frames are numbered as the file's index numbers them.

#include "BenchCommands.h"

#include "CMp3File.h"
#include "CTimeline.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool ParseFrame(const std::string &text, int &frame)
{
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > INT32_MAX)
        return false;
    frame = static_cast<int>(value);
    return true;
}

bool ParseSeconds(const std::string &text, int64_t &ticks)
{
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0
        || value > 1e9)
        return false;
    ticks = std::llround(value * double(CTimeline::kTicksPerSecond));
    return true;
}

// Opens and scans the file of a timeline command; false (the reason printed) when it has no audio.
bool Open(CMp3File &file, const std::string &path)
{
    if (file.Fd() < 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), file.OpenErrorText().c_str());
        return false;
    }
    file.Scan();
    if (file.Count() == 0) {
        const std::string reason = file.OpenErrorText();
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     reason.empty() ? "no MPEG audio frames" : reason.c_str());
        return false;
    }
    return true;
}

} // namespace

int CmdTime(const BenchArgs &args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvel-bench time FILE F1 F2 ...\n");
        return 2;
    }
    std::vector<int> frames;
    for (size_t i = 1; i < args.size(); ++i) {
        int f = 0;
        if (!ParseFrame(args[i], f)) {
            std::fprintf(stderr, "not a frame number: %s\n", args[i].c_str());
            return 2;
        }
        frames.push_back(f);
    }
    CMp3File file(args[0]);
    if (!Open(file, args[0]))
        return 1;
    const CTimeline timeline(file);
    for (int f : frames) {
        if (f > timeline.Count()) {
            std::fprintf(stderr, "frame %d is past the end (%d frames)\n", f, timeline.Count());
            return 1;
        }
        std::printf("%d %s\n", f, CTimeline::Seconds(timeline.StartTicks(f)).c_str());
    }
    return 0;
}

int CmdFrame(const BenchArgs &args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvel-bench frame FILE T1 T2 ...\n");
        return 2;
    }
    std::vector<int64_t> times;
    for (size_t i = 1; i < args.size(); ++i) {
        int64_t t = 0;
        if (!ParseSeconds(args[i], t)) {
            std::fprintf(stderr, "not a time in seconds: %s\n", args[i].c_str());
            return 2;
        }
        times.push_back(t);
    }
    CMp3File file(args[0]);
    if (!Open(file, args[0]))
        return 1;
    const CTimeline timeline(file);
    for (size_t i = 0; i < times.size(); ++i)
        std::printf("%s %d\n", args[i + 1].c_str(), timeline.NearestFrame(times[i]));
    return 0;
}
