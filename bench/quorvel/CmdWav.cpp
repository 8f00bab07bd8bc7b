// SPDX-License-Identifier: GPL-3.0-or-later
// wav FILE OUT [--gapless]: converts FILE to a WAV file through the WAV export task and waits
// for it; --gapless leaves out the encoder delay and padding (what a gapless player plays).

#include "BenchCommands.h"

#include "CWavExportThread.h"

#include <cstdio>

int CmdWav(const BenchArgs &args)
{
    const bool gapless = args.size() == 3 && args[2] == "--gapless";
    if (args.size() != 2 && !gapless) {
        std::fprintf(stderr, "usage: quorvel-bench wav FILE OUT [--gapless]\n");
        return 2;
    }
    // Normal priority: the benchmark measures the work, not the competition for a shared CPU.
    CWavExportThread task(args[0], args[1], CWorkerThread::kNormalPriority);
    task.SetGapless(gapless);
    if (task.Resume() < 0) {
        std::fprintf(stderr, "cannot start the export thread\n");
        return 1;
    }
    task.Wait();
    if (!task.Succeeded()) {
        std::fprintf(stderr, "%s\n", task.ErrorText().toLocal8Bit().constData());
        return 1;
    }
    std::printf("frames=%d\npcm_bytes=%lld\n", task.Frames(),
                static_cast<long long>(task.PcmBytes()));
    return 0;
}
