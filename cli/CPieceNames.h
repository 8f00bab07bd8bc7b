// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output paths of split's pieces: the save wizard's numbered names ("<folder>/<source file
// name>.<k>.MP3", k from 0) by default, or the --name pattern filled in for each piece (".MP3"
// added when the name has no ".mp3" ending; a name that comes out empty falls back to the
// numbered one). Equal names get " (2)", " (3)", ... as in the wizard. It builds text only.

#include <QString>
#include <QStringList>

#include <vector>

#include "CSplitPlan.h"

struct SaveJob;

class CPieceNames final {
public:
    // `job` carries the folder, base name and numbering of the wizard (SaveJob::Make) with one
    // segment per piece; `source` is the input's path.
    static QStringList Make(const SaveJob &job, const QString &source, const QString &pattern,
                            const std::vector<CSplitPlan::Piece> &pieces);
};
