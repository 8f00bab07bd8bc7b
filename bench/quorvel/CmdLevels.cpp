// SPDX-License-Identifier: GPL-3.0-or-later
// levels FILE: builds the frame index and computes the level of every fifth frame as the loading
// task does; prints how many levels and their sum.

#include "BenchCommands.h"

#include "CMp3File.h"
#include "CMp3Frame.h"

#include <cstdio>

int CmdLevels(const BenchArgs &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quorvel-bench levels FILE\n");
        return 2;
    }
    CMp3File file(args[0]);
    if (file.Fd() < 0) {
        std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
        return 1;
    }
    file.Scan();
    constexpr int kStep = 5;
    file.PrecomputeLevels(kStep);
    long long count = 0;
    long long sum = 0;
    for (int i = 0; i < file.Count(); i += kStep) {
        sum += file.Frame(i)->Level();
        ++count;
    }
    std::printf("levels=%lld\nsum=%lld\n", count, sum);
    return 0;
}
