// SPDX-License-Identifier: GPL-3.0-or-later
// silence FILE [--threshold DB] [--min SECONDS]: builds the frame index, decodes every frame on
// all cores and prints the cut frames found at the pauses, one per line.

#include "BenchCommands.h"

#include "CMp3File.h"
#include "CSilenceDetector.h"

#include <cstdio>
#include <cstdlib>

int CmdSilence(const BenchArgs &args)
{
    CSilenceDetector::Settings settings;
    std::string path;
    bool valid = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--threshold" && i + 1 < args.size())
            settings.thresholdDb = std::atof(args[++i].c_str());
        else if (args[i] == "--min" && i + 1 < args.size())
            settings.minPauseSeconds = std::atof(args[++i].c_str());
        else if (path.empty())
            path = args[i];
        else
            valid = false;
    }
    if (path.empty() || !valid) {
        std::fprintf(stderr,
                     "usage: quorvel-bench silence FILE [--threshold DB] [--min SECONDS]\n");
        return 2;
    }
    CMp3File file(path);
    if (file.Fd() < 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    file.Scan();
    CSilenceDetector detector(file);
    detector.MeasureLevels();
    for (int cut : detector.Analyse(settings).cuts)
        std::printf("%d\n", cut);
    return 0;
}
