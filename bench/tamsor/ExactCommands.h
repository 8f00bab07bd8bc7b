// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of tamsor-bench for the frame-accurate mode and for split by time:
//   scan FILE --exact, cut SRC OUTDIR START END --exact, split SRC OUTDIR PARTSIZE --exact,
//   splittime SRC OUTDIR SECONDS [--exact], merge OUTDIR --exact IN...
// Without --exact, splittime runs today's split by time as the page runs it for one file. With
// --exact, outputs keep the source's tags as the page's do (split parts numbered "n/N", a merge
// from the first input); the lines printed are the same.

namespace ExactCommands {

// Runs the command when argv is one of the forms above; returns its exit code (0 done, 1 not,
// 2 usage), or -1 when argv is none of them (the other commands then take it).
int Dispatch(int argc, char **argv);

} // namespace ExactCommands
