// SPDX-License-Identifier: GPL-3.0-or-later
#include "Usage.h"

#include <cstdio>

// One text covers both the plain and the --exact forms. It always returns 2, so the dispatchers
// return its result directly as the usage exit code.
int TamsorBench::Usage()
{
    // The adjacent literals form a single string, so the whole text goes to standard error in one
    // call.
    std::fprintf(stderr,
                 "usage: tamsor-bench scan FILE [--exact]\n"
                 "       tamsor-bench cut SRC OUTDIR START END [--exact]\n"
                 "       tamsor-bench split SRC OUTDIR PARTSIZE [--exact]\n"
                 "       tamsor-bench splittime SRC OUTDIR SECONDS [--exact]\n"
                 "       tamsor-bench merge OUTDIR [--exact] IN...\n"
                 "  --exact     the frame-accurate mode (whole frames, exact pieces); scan then\n"
                 "              adds playing_seconds=, the length a gapless player plays\n"
                 "  START END   HH:MM:SS.cc; with --exact also seconds, mm:ss or h:mm:ss(.cc)\n"
                 "  PARTSIZE    bytes per part\n"
                 "  SECONDS     seconds per part; with --exact also mm:ss\n"
                 "Prints one \"caption: text\" line per message; exit 0 when the operation ended\n"
                 "with its done message, 1 when it did not, 2 for a usage error.\n");
    return 2;
}
