// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-bench: runs one command over the core and prints key=value lines.

#include "BenchCommands.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// The table main searches by the first argument: each entry gives the command name, the argument
// text Usage prints, and the function that receives the remaining arguments. zoom is not listed
// because main handles it before any application object exists.
const BenchCommand kCommands[] = {
    {"index", "FILE", CmdIndex},
    {"levels", "FILE", CmdLevels},
    {"wav", "FILE OUT [--gapless]", CmdWav},
    {"split", "FILE OUTDIR [--id3 MODE] [--exact] P1 P2 ...", CmdSplit},
    {"merge", "OUT [--exact] IN...", CmdMerge},
    {"cue-import", "FILE.mp3 SHEET.cue", CmdCueImport},
    {"silence", "FILE [--threshold DB] [--min SECONDS]", CmdSilence},
    {"index-memory", "FILE", CmdIndexMemory},
    {"time", "FILE F1 F2 ...", CmdTime},
    {"frame", "FILE T1 T2 ...", CmdFrame},
    {"pieces", "FILE OUTDIR [--cue SHEET] [P1 P2 ...]", CmdPieces},
};

// Prints the usage and returns 2, the usage exit code, so callers can write "return Usage()".
int Usage()
{
    std::fprintf(stderr, "usage: quorvel-bench COMMAND ARGS...\n");
    // Prints one line per table entry, so a new command shows up here once it is added to
    // kCommands.
    for (const BenchCommand &c : kCommands)
        std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
    // zoom is printed by hand because it is not in the table.
    std::fprintf(stderr, "  zoom FILE\n");
    std::fprintf(stderr,
                 "split: P1 P2 ... are frame numbers, each the last frame of a piece;\n"
                 "  --id3 MODE: 0 the piece's own tag image, 1 the source's ID3v1 tag, 2 no tag\n"
                 "  (default); with --exact, 0 and 1 append the source's ID3v1 tag.\n"
                 "split, merge: --exact writes exact pieces and clean joins (a header frame of\n"
                 "  their own, sample-exact) and adds an exact=N line.\n"
                 "silence: --threshold DB (default -45), --min SECONDS (default 1).\n"
                 "wav: --gapless leaves out the encoder delay and padding (the playing length).\n"
                 "time: \"F seconds\" per frame, where its first sample plays on a gapless\n"
                 "  player's clock; frame: \"T F\" per time in seconds, the frame whose first\n"
                 "  sample is nearest T.\n"
                 "pieces: writes the pieces as the save wizard does with default settings (exact,\n"
                 "  ID3v2 tags from the source and the sheet, names \"NN 标题.mp3\"); P1 P2 ... are\n"
                 "  cut points added to the sheet's; prints file=PATH per file written.\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The zoom command shows windows: it makes its own application object.
    if (argc >= 2 && std::strcmp(argv[1], "zoom") == 0)
        return CmdZoom(argc, argv);
    // Constructed only after the zoom check, because the zoom module creates its own QApplication
    // and Qt allows one application object per process.
    QCoreApplication app(argc, argv); // event loop and thread services for the tasks
    // With no command there is nothing to dispatch; the application object already exists, but
    // Usage does not need it.
    if (argc < 2)
        return Usage();
    // Linear search with the first match winning. BenchArgs gets argv[2] to argv[argc-1], so
    // "quorvel-bench wav in.mp3 out.wav" hands CmdWav the arguments {"in.mp3", "out.wav"}.
    for (const BenchCommand &c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(BenchArgs(argv + 2, argv + argc));
    }
    // An unknown command name gets the same usage text and exit code 2.
    return Usage();
}
