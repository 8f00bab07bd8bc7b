// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes cut points as a UTF-8 CUE sheet: one TRACK per piece (the first at 00:00:00), with the
// pieces' titles and performers, the disc's title and performer, and the MP3 file's name.
// Positions are the CUE frames nearest to the cuts that still lie in the cut's MP3 frame, so
// reading the sheet back gives the same cut points.

#include <QByteArray>
#include <QString>
#include <vector>

#include "CCutPointImport.h"

class CFrameGrid;

class CCueWriter final {
public:
    // `pieces` may be shorter than cuts.size() + 1 (missing pieces have no titles).
    static QByteArray Write(const std::vector<int> &cuts,
                            const std::vector<CCutPointImport::Piece> &pieces,
                            const CFrameGrid &grid, const QString &mp3FileName,
                            const QString &discTitle = {}, const QString &discPerformer = {});
};
