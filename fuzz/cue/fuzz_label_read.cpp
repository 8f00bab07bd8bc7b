// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a label list and checks the mapped cuts (ascending, inside the file,
// one piece more than cuts) and that writing them and reading back gives the same cuts.
#include "CFrameGrid.h"
#include "CLabelFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    CLabelFile labels;
    labels.Parse(bytes);
    if (labels.Labels().size() + size_t(labels.Skipped()) > size + 1)
        std::abort();
    const CFrameGrid grid(48000, 1152, 100000);
    const CCutPointImport r = labels.Map(grid);
    if (r.pieces.size() != r.cuts.size() + 1)
        std::abort();
    int previous = 0;
    for (int cut : r.cuts) {
        if (cut <= previous || cut >= grid.FrameCount())
            std::abort();
        previous = cut;
    }
    CLabelFile back;
    back.Parse(CLabelFile::Write(r.cuts, r.pieces, grid));
    if (back.Skipped() != 0 || back.Map(grid).cuts != r.cuts)
        std::abort();
    return 0;
}
