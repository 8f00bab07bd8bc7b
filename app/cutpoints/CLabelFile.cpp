// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLabelFile.h"

#include <QStringList>
#include <algorithm>

#include "CFrameGrid.h"

// Reads and writes label lists with all times held as whole microseconds, so parsing and
// formatting meet without floating point. Parse splits the decoded text into lines and fields and
// reads both times with ParseSeconds. Map works on the labels Parse left, sorting their starts and
// turning them into cut points on a CFrameGrid, with titles and warnings. Write goes the other
// way, one FormatSeconds line per piece.
bool CLabelFile::ParseSeconds(const QString &text, int64_t *microseconds)
{
    const qsizetype dot = text.indexOf(u'.');
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // Nine digits bound the whole seconds, so seconds * 1000000 stays well inside int64; a lone
    // "." leaves both parts empty and is refused.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > 9)
        return false;
    int64_t seconds = 0;
    for (QChar c : whole) {
        if (c < u'0' || c > u'9')
            return false;
        seconds = seconds * 10 + (c.unicode() - u'0');
    }
    int64_t micro = 0;
    int digits = 0;
    // Only the seventh decimal decides rounding: "0.0000015" gives 1 + 1 = 2 microseconds; later
    // digits are checked but have no effect.
    bool roundUp = false;
    for (QChar c : fraction) {
        if (c < u'0' || c > u'9')
            return false;
        if (digits < 6)
            micro = micro * 10 + (c.unicode() - u'0');
        else if (digits == 6)
            roundUp = c >= u'5';
        ++digits;
    }
    // Pads short fractions: "12.5" has micro 5, times 10^5 gives 500000, so 12500000 in all.
    for (int d = digits; d < 6; ++d)
        micro *= 10;
    *microseconds = seconds * 1000000 + micro + (roundUp ? 1 : 0);
    return true;
}

QString CLabelFile::FormatSeconds(int64_t microseconds)
{
    // Six zero-padded decimals: 12500000 becomes "12.500000".
    return QStringLiteral("%1.%2")
        .arg(microseconds / 1000000)
        .arg(microseconds % 1000000, 6, 10, QChar(u'0'));
}

void CLabelFile::Parse(const QByteArray &bytes)
{
    m_labels.clear();
    m_skipped = 0;
    m_firstSkipped = 0;
    QString text = CCutPointImport::DecodeText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    // Blank and backslash lines still advance `number`, so the reported line matches the line in
    // the file.
    for (qsizetype number = 1; number <= lines.size(); ++number) {
        const QString &line = lines[number - 1];
        if (line.trimmed().isEmpty() || line.startsWith(u'\\'))
            continue;
        // Tab-separated; a line without tabs may use spaces between the two times.
        QStringList fields;
        if (line.contains(u'\t')) {
            fields = line.split(u'\t');
        } else {
            fields = line.trimmed().split(u' ', Qt::SkipEmptyParts);
            if (fields.size() > 3)
                fields = QStringList{fields[0], fields[1], fields.mid(2).join(u' ')};
        }
        Label label;
        if (fields.size() < 2 || !ParseSeconds(fields[0].trimmed(), &label.start)
            || !ParseSeconds(fields[1].trimmed(), &label.end)) {
            // The post-increment records a line number only for the first bad line.
            if (m_skipped++ == 0)
                m_firstSkipped = static_cast<int>(number);
            continue;
        }
        label.text = fields.mid(2).join(u' ').trimmed();
        m_labels.push_back(label);
    }
}

CCutPointImport CLabelFile::Map(const CFrameGrid &grid) const
{
    CCutPointImport result;
    // Piece 0 exists even when no label falls in frame 0; each kept cut appends one piece, so
    // there is always one more piece than cuts.
    result.pieces.resize(1);
    if (m_skipped > 0) {
        result.warnings << QStringLiteral("跳过了 %1 行无法识别的内容（第一处在第 %2 行）")
                               .arg(m_skipped)
                               .arg(m_firstSkipped);
    }
    std::vector<Label> labels = m_labels;
    // A stable sort keeps file order among equal starts, so of two labels at the same time the
    // first in the file takes the frame.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const Label &a, const Label &b) { return a.start < b.start; });
    bool piece0Named = false;
    for (const Label &l : labels) {
        const int64_t frame = grid.CutOfMicroseconds(l.start);
        if (frame >= grid.FrameCount()) {
            result.warnings << QStringLiteral("标签“%1”（%2 秒）在文件结尾之后，已忽略")
                                   .arg(l.text, FormatSeconds(l.start));
            continue;
        }
        if (frame == 0 && !piece0Named) {
            result.pieces[0].title = l.text;
            piece0Named = true;
            continue;
        }
        // A second label in frame 0, or one in the frame of the last cut, would make an empty
        // piece.
        if (frame == 0 || (!result.cuts.empty() && frame == result.cuts.back())) {
            result.warnings << QStringLiteral("标签“%1”（%2 秒）与前一标签落在同一帧，已忽略")
                                   .arg(l.text, FormatSeconds(l.start));
            continue;
        }
        result.cuts.push_back(static_cast<int>(frame));
        result.pieces.push_back({l.text, {}, {}});
    }
    return result;
}

QByteArray CLabelFile::Write(const std::vector<int> &cuts,
                             const std::vector<CCutPointImport::Piece> &pieces,
                             const CFrameGrid &grid)
{
    QByteArray out;
    for (size_t k = 0; k <= cuts.size(); ++k) {
        // Piece k runs from cut k-1 (or 0) to cut k (or the end): with cuts {100} two lines are
        // written, 0 to cut 100 and cut 100 to the end.
        const int64_t start = k == 0 ? 0 : grid.MicrosecondsOfCut(cuts[k - 1]);
        const int64_t end = k < cuts.size() ? grid.MicrosecondsOfCut(cuts[k]) : grid.EndMicroseconds();
        // A piece without an entry gets an empty label.
        QString title = k < pieces.size() ? pieces[k].title : QString();
        // Tabs and line breaks in a title would split the line when it is read back, so they
        // become spaces.
        title.replace(u'\t', u' ');
        title.replace(u'\r', u' ');
        title.replace(u'\n', u' ');
        out += (FormatSeconds(start) + u'\t' + FormatSeconds(end) + u'\t' + title + u'\n')
                   .toUtf8();
    }
    return out;
}
