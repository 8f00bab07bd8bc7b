// SPDX-License-Identifier: GPL-3.0-or-later
// index FILE: builds the frame index and prints its figures and those of frame 0. A file of
// another format (WAV, FLAC ...) has no frames and adds the reason as not_mp3=; a free-format
// stream adds free_format=1.

#include "BenchCommands.h"

#include "CFreeFormatScan.h"
#include "CMp3File.h"
#include "CMp3Frame.h"

#include <cstdio>

int CmdIndex(const BenchArgs &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quorvel-bench index FILE\n");
        return 2;
    }
    CMp3File file(args[0]);
    if (file.Fd() < 0) {
        std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
        return 1;
    }
    file.Scan();
    std::printf("frames=%d\n", file.Count());
    std::printf("audio_start=%lld\n", static_cast<long long>(file.AudioStart()));
    CMp3Frame *first = file.Frame(0);
    if (first) {
        first->Length(true); // the loading task computes it before the duration is asked
        std::printf("first_offset=%lld\n", static_cast<long long>(first->FrameStart()));
        std::printf("version=%d\nlayer=%d\n", first->Version(), first->Layer());
        std::printf("bitrate=%d\nsamplerate=%d\nchannels=%d\n", first->Bitrate(),
                    first->SampleRate(), first->Channels());
        std::printf("ms_per_frame=%d\n", first->MsPerFrame());
    } else {
        std::printf("first_offset=-1\nversion=-1\nlayer=-1\nbitrate=-1\nsamplerate=-1\n"
                    "channels=-1\nms_per_frame=-1\n");
    }
    std::printf("id3v1=%s\n", file.Id3v1Tag() ? "yes" : "no");
    if (first && CFreeFormatScan::IsFreeFormat(first->HeaderWord()))
        std::printf("free_format=1\n");
    if (!file.Refusal().empty())
        std::printf("not_mp3=%s\n", file.Refusal().c_str());
    return 0;
}
