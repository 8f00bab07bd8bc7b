// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a CUE sheet, maps it onto two frame grids and checks that the cuts
// are ascending inside the file with one piece more than cuts, that writing them and reading
// back gives the same cuts, and that the same text as UTF-16 (either byte order, with a byte
// order mark) gives the same tracks.
#include "CCueSheet.h"
#include "CCueWriter.h"
#include "CFrameGrid.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    CCueSheet sheet;
    sheet.Parse(bytes);
    (void)CCutPointImport::IsBinary(bytes);
    const QString text = CCutPointImport::DecodeText(bytes);
    for (const bool little : {true, false}) {
        QByteArray wide(little ? "\xFF\xFE" : "\xFE\xFF", 2);
        for (QChar c : text) {
            const char high = static_cast<char>(c.unicode() >> 8);
            const char low = static_cast<char>(c.unicode() & 0xFF);
            wide.append(little ? low : high).append(little ? high : low);
        }
        CCueSheet again;
        again.Parse(wide);
        if (again.Tracks().size() != sheet.Tracks().size())
            std::abort();
    }
    for (const CFrameGrid &grid : {CFrameGrid(44100, 1152, 5000), CFrameGrid(22050, 576, 300000)}) {
        const CCutPointImport r = sheet.Map(grid, QStringLiteral("a.mp3"));
        if (r.pieces.size() != r.cuts.size() + 1)
            std::abort();
        int previous = 0;
        for (int cut : r.cuts) {
            if (cut <= previous || cut >= grid.FrameCount())
                std::abort();
            previous = cut;
        }
        CCueSheet back;
        back.Parse(CCueWriter::Write(r.cuts, r.pieces, grid, QStringLiteral("a.mp3")));
        if (back.Map(grid, QStringLiteral("a.mp3")).cuts != r.cuts)
            std::abort();
    }
    return 0;
}
