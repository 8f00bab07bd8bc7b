// SPDX-License-Identifier: GPL-3.0-or-later
// split FILE OUTDIR [--id3 MODE] --exact P1 P2 ... and merge OUT --exact IN...: the same
// commands written by the exact-piece library (own header frame per piece, sample-exact cuts,
// clean joins). Pieces are named BASE_K.mp3 from 0; with MODE 0 or 1 the source's ID3v1 block
// follows each piece's audio. Prints the plain commands' lines plus exact=N and notes on stderr.

#include "BenchCommands.h"

#include "CExactJoin.h"
#include "CExactPiece.h"
#include "CId3v1Tag.h"
#include "CMp3File.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

bool HasExactFlag(const BenchArgs &args)
{
    // Matches "--exact" anywhere in the arguments, so the flag may stand before or after the cut
    // points or inputs.
    return std::find(args.begin(), args.end(), "--exact") != args.end();
}

int RunExactSplit(const BenchArgs &args)
{
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: quorvel-bench split FILE OUTDIR [--id3 MODE] --exact P1 P2 ...\n");
        return 2;
    }
    int mode = 2;
    std::vector<int> points;
    // From the third argument on, "--id3" takes the next argument as the mode only when one
    // follows, "--exact" is skipped, and anything else becomes a cut point through atoi, which
    // turns non-numeric text into 0.
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--id3" && i + 1 < args.size())
            mode = std::atoi(args[++i].c_str());
        else if (args[i] != "--exact")
            points.push_back(std::atoi(args[i].c_str()));
    }
    std::sort(points.begin(), points.end());

    QElapsedTimer clock;
    clock.start();
    CMp3File file(args[0]);
    if (!SplitSourceOpened(file, args[0]))
        return 1;
    file.Scan();
    // The index time covers opening and scanning, taken before the source and cut-point checks.
    const double indexSeconds = clock.nsecsElapsed() / 1e9;
    if (!SplitSourceHasFrames(file, args[0]) || !SplitPointsHoldAudio(file, points))
        return 1;
    // Pieces [0, p0 + 1), [p0 + 1, p1 + 1), ..., [pLast + 1, N): the plain split's segments.
    std::vector<int> bounds{0};
    // Clamping keeps the bounds non-decreasing and within the file: points {9, 19} in a 30-frame
    // file give bounds 0, 10, 20, 30, that is pieces [0, 10), [10, 20), [20, 30).
    for (int p : points)
        bounds.push_back(std::clamp(p + 1, bounds.back(), file.Count()));
    bounds.push_back(file.Count());

    ExactOptions options;
    long long reports = 0;
    // Counts every progress call and returns true each time.
    options.progress = [&reports](int64_t, int64_t) {
        ++reports;
        return true;
    };
    // Only modes 0 and 1 copy the source's ID3v1 tag into a 128-byte trailer; otherwise, or
    // without a tag, the trailer stays empty.
    if (mode == 0 || mode == 1) {
        if (CId3v1Tag *tag = file.Id3v1Tag()) {
            options.trailer.resize(128);
            tag->Serialize(options.trailer.data());
        }
    }
    // A path without '/' keeps its whole name, since npos + 1 wraps to 0; a name without '.' keeps
    // its whole text, as npos takes it all: "a/b.mp3" gives "b".
    std::string base = args[0].substr(args[0].find_last_of('/') + 1);
    base = base.substr(0, base.find_last_of('.'));
    clock.restart();
    int exact = 0;
    bool ok = true;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        const std::string out = args[1] + "/" + base + "_" + std::to_string(k) + ".mp3";
        ExactOutcome outcome;
        // A failed piece does not stop the loop; the later pieces are still written and the exit
        // status becomes 1.
        if (!CExactPiece::Write(file, bounds[k], bounds[k + 1], out, options, &outcome)) {
            std::fprintf(stderr, "%s\n", outcome.error.c_str());
            ok = false;
        }
        if (!outcome.note.empty())
            std::fprintf(stderr, "%s\n", outcome.note.c_str());
        exact += outcome.exact ? 1 : 0;
    }
    const double writeSeconds = clock.nsecsElapsed() / 1e9;
    std::printf("frames=%d\nfiles=%zu\nreports=%lld\nindex_seconds=%.4f\nwrite_seconds=%.4f\n"
                "exact=%d\n",
                file.Count(), bounds.size() - 1, reports, indexSeconds, writeSeconds, exact);
    return ok ? 0 : 1;
}

int RunExactMerge(const BenchArgs &args)
{
    std::vector<std::string> inputs;
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] != "--exact")
            inputs.push_back(args[i]);
    // Refuses a missing OUT, an OUT spelled "--exact" (the flag given first), or no input after
    // dropping the flag.
    if (args.empty() || args[0] == "--exact" || inputs.empty()) {
        std::fprintf(stderr, "usage: quorvel-bench merge OUT --exact IN...\n");
        return 2;
    }
    ExactOptions options;
    long long reports = 0;
    options.progress = [&reports](int64_t, int64_t) {
        ++reports;
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    ExactOutcome outcome;
    const bool ok = CExactJoin::Write(inputs, args[0], options, &outcome);
    const double jobSeconds = clock.nsecsElapsed() / 1e9;
    // The note is printed before the failure check, so a failed merge shows both note and error.
    if (!outcome.note.empty())
        std::fprintf(stderr, "%s\n", outcome.note.c_str());
    if (!ok) {
        std::fprintf(stderr, "%s\n", outcome.error.c_str());
        return 1;
    }
    std::printf("frames=%d\nreports=%lld\njob_seconds=%.4f\nexact=%d\n", outcome.frames, reports,
                jobSeconds, outcome.exact ? 1 : 0);
    return 0;
}
