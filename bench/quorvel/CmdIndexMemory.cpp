// SPDX-License-Identifier: GPL-3.0-or-later
// index-memory FILE: builds the frame index and prints what it takes: the size of one entry
// and the resident memory the scan added, per frame (the read-ahead window included).

#include "BenchCommands.h"

#include "CMp3File.h"
#include "CMp3Frame.h"

#include <QElapsedTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Resident bytes of this process now.
long long ResidentBytes()
{
    long long pages = 0;
    long long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

int CmdIndexMemory(const BenchArgs &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quorvel-bench index-memory FILE\n");
        return 2;
    }
    CMp3File file(args[0]);
    if (file.Fd() < 0) {
        std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
        return 1;
    }
    const long long before = ResidentBytes();
    QElapsedTimer clock;
    clock.start();
    file.Scan();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const long long after = ResidentBytes();
    const int frames = file.Count();
    std::printf("frames=%d\nentry_bytes=%zu\n", frames, sizeof(CMp3Frame));
    std::printf("index_resident_bytes=%lld\n", after - before);
    std::printf("bytes_per_frame=%.2f\n", frames > 0 ? double(after - before) / frames : 0.0);
    std::printf("scan_seconds=%.4f\n", seconds);
    return 0;
}
