// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Label lists as audio editors write them: one "start<TAB>end<TAB>label" line per label, times
// in seconds with a decimal point. It reads them (skipping and counting lines that do not
// parse), maps label starts to cut points with the labels as titles, and writes cut points back.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "CCutPointImport.h"

class CFrameGrid;

class CLabelFile final {
public:
    struct Label {
        int64_t start = 0; // microseconds
        int64_t end = 0;
        QString text;
    };

    // UTF-8 or GBK text, LF or CRLF, blank lines allowed; lines starting with '\' (the
    // frequency lines some editors add below a label) are passed over without counting.
    void Parse(const QByteArray &bytes);
    const std::vector<Label> &Labels() const { return m_labels; }
    int Skipped() const { return m_skipped; } // lines that were not labels
    int FirstSkippedLine() const { return m_firstSkipped; } // counted from 1; 0 when none

    // Cut points at the label starts (CFrameGrid::CutOfMicroseconds), labels as the pieces' titles.
    // A start in frame 0 names piece 0; starts at or past the end, and starts falling into the
    // frame of the label before, are dropped with a warning. Skipped lines give one warning
    // with their count and the first one's number.
    CCutPointImport Map(const CFrameGrid &grid) const;

    // One label per piece: from its cut (or the start) to the next cut (or the end), the
    // piece's title as the label. Times carry six decimals, rounded up so they read back into
    // the same frames.
    static QByteArray Write(const std::vector<int> &cuts,
                            const std::vector<CCutPointImport::Piece> &pieces,
                            const CFrameGrid &grid);

    // Seconds with a decimal point ("12", "12.5", ".5") as microseconds (further digits
    // rounded); false for anything else, negative values and commas included.
    static bool ParseSeconds(const QString &text, int64_t *microseconds);
    static QString FormatSeconds(int64_t microseconds);

private:
    std::vector<Label> m_labels;
    int m_skipped = 0;
    int m_firstSkipped = 0;
};
