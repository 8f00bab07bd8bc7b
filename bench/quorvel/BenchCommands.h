// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of quorvel-bench: one function per command, each in its own Cmd*.cpp, listed in
// the table of main.cpp. A command gets its arguments (without the command name), prints its
// results as key=value lines on stdout and returns the process exit code.

#include <string>
#include <utility>
#include <vector>

using BenchArgs = std::vector<std::string>;

struct BenchCommand {
    const char *name;
    const char *usage; // arguments, for the help text
    int (*run)(const BenchArgs &args);
};

int CmdIndex(const BenchArgs &args);
int CmdLevels(const BenchArgs &args);
int CmdWav(const BenchArgs &args);
int CmdSplit(const BenchArgs &args);
int CmdMerge(const BenchArgs &args);
int CmdCueImport(const BenchArgs &args);
int CmdSilence(const BenchArgs &args);
int CmdIndexMemory(const BenchArgs &args);
int CmdTime(const BenchArgs &args);
int CmdFrame(const BenchArgs &args);
int CmdPieces(const BenchArgs &args);
// zoom FILE: runs before the core application object exists (it makes a widget application of
// its own), with the whole command line.
int CmdZoom(int argc, char **argv);

// Split's checks of its source (CmdSplit.cpp), each printing the reason on stderr: the file
// could be opened (before the scan), and the scan found audio frames (after it). A split writes
// nothing when either fails.
class CMp3File;
bool SplitSourceOpened(const CMp3File &file, const std::string &path);
bool SplitSourceHasFrames(const CMp3File &file, const std::string &path);
// The pieces [0, p0], [p0 + 1, p1], ..., [pLast + 1, N - 1] of the scanned `file` at the ascending
// cut points `points` all hold audio frames; else the reason goes to stderr (nothing is to be
// written) and the result is false. Both variants of split check it first (CmdSplit.cpp).
bool SplitPointsHoldAudio(const CMp3File &file, const std::vector<int> &points);
// Those pieces as [first, last] frame ranges (`frames` in the file).
std::vector<std::pair<int, int>> SplitRanges(const std::vector<int> &points, int frames);

// The exact-piece variants of split and merge (CmdExact.cpp), taken when the arguments hold
// --exact.
bool HasExactFlag(const BenchArgs &args);
int RunExactSplit(const BenchArgs &args);
int RunExactMerge(const BenchArgs &args);
