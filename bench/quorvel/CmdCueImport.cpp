// SPDX-License-Identifier: GPL-3.0-or-later
// cue-import FILE.mp3 SHEET.cue: builds the frame index, reads the sheet and prints the cut
// frames it gives, one per line, on the player's clock (each INDEX gives the cut whose next
// piece starts at the frame boundary nearest it); warnings go to stderr.

#include "BenchCommands.h"

#include "CCutPointImport.h"
#include "CFrameGrid.h"
#include "CMp3File.h"

#include <QString>
#include <cstdio>

int CmdCueImport(const BenchArgs &args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: quorvel-bench cue-import FILE.mp3 SHEET.cue\n");
        return 2;
    }
    CMp3File file(args[0]);
    if (file.Fd() < 0) {
        std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
        return 1;
    }
    file.Scan();
    CFrameGrid::SetPlayerClock(true);
    bool ok = false;
    const CCutPointImport result =
        CCutPointImport::FromCueFile(QString::fromStdString(args[1]), file, &ok);
    for (const QString &w : result.warnings)
        std::fprintf(stderr, "%s\n", w.toUtf8().constData());
    if (!ok)
        return 1;
    for (int cut : result.cuts)
        std::printf("%d\n", cut);
    return 0;
}
