// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCueWriter.h"

#include "CCueSheet.h"
#include "CFrameGrid.h"

namespace {
// A value on one line: line breaks would end it early. Quotes stay (the reader takes a quoted
// value up to the last quote of its line).
QByteArray Quoted(const QString &value)
{
    QString v = value;
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return "\"" + v.toUtf8() + "\"";
}
} // namespace

QByteArray CCueWriter::Write(const std::vector<int> &cuts,
                             const std::vector<CCutPointImport::Piece> &pieces,
                             const CFrameGrid &grid, const QString &mp3FileName,
                             const QString &discTitle, const QString &discPerformer)
{
    QByteArray out;
    if (!discPerformer.isEmpty())
        out += "PERFORMER " + Quoted(discPerformer) + "\n";
    if (!discTitle.isEmpty())
        out += "TITLE " + Quoted(discTitle) + "\n";
    out += "FILE " + Quoted(mp3FileName) + " MP3\n";
    for (size_t k = 0; k <= cuts.size(); ++k) {
        out += QStringLiteral("  TRACK %1 AUDIO\n").arg(k + 1, 2, 10, QChar(u'0')).toUtf8();
        if (k < pieces.size()) {
            if (!pieces[k].title.isEmpty())
                out += "    TITLE " + Quoted(pieces[k].title) + "\n";
            if (!pieces[k].artist.isEmpty() && pieces[k].artist != discPerformer)
                out += "    PERFORMER " + Quoted(pieces[k].artist) + "\n";
        }
        const int64_t index = k == 0 ? 0 : grid.CueFramesOfCut(cuts[k - 1]);
        out += "    INDEX 01 " + CCueSheet::FormatTime(index).toUtf8() + "\n";
    }
    return out;
}
