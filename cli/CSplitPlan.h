// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where split cuts one source: the cut frames of the chosen mode (typed times, a CUE sheet, a
// label list, the pauses found by the silence detector, every N seconds, K equal parts) turned
// into the wizard's segment list with each piece's title, artist and album. It reads the sheet
// and measures levels; it writes nothing.

#include <QString>
#include <QStringList>

#include <vector>

#include "CCliArguments.h"

class CJobProgress;
class CMp3File;

class CSplitPlan final {
public:
    struct Piece {
        int first = 0; // index frames [first, last], as the wizard's segment list has them
        int last = 0;
        QString title;
        QString artist;
        QString album;
    };

    // Fills `pieces` (and `notes` with what the user should know); false with `error` (Chinese,
    // naming the file) when the mode gives no usable cut.
    static bool Make(const CliRequest &request, CMp3File &file, const QString &path,
                     CJobProgress &progress, std::vector<Piece> &pieces, QStringList &notes,
                     QString &error);

    // The wizard's segments of ascending cut frames: [0, c0], [c0 + 1, c1], ..., [cLast + 1,
    // count - 1]; a cut frame is the last frame of its piece.
    static std::vector<Piece> Segments(const std::vector<int> &cuts, int count);
    // The cuts of K equal parts as the window's "equal parts" puts them (k * (count / K) - 1).
    static std::vector<int> EqualParts(int parts, int count);

private:
    static bool FromTimes(const CliRequest &request, const CMp3File &file, const QString &path,
                          std::vector<int> &cuts, QString &error);
    static std::vector<int> Every(const CMp3File &file, int64_t microseconds);
};
