// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCueSheet.h"

#include <QFileInfo>
#include <algorithm>

#include "CFrameGrid.h"

namespace {
// The value after a keyword: a quoted value runs to the last quote of the line (CUE has no
// escapes, so inner quotes stay part of it); an unquoted one is the rest of the line.
QString Value(const QString &rest)
{
    // For example, `"a "b" c"` gives `a "b" c`, and a lone opening quote (`"abc`) gives `abc`.
    const QString r = rest.trimmed();
    if (r.startsWith(u'"')) {
        const qsizetype last = r.lastIndexOf(u'"');
        return last > 0 ? r.mid(1, last - 1) : r.mid(1);
    }
    return r;
}

// FILE "name" TYPE, or FILE name TYPE: the name without the type word.
QString FileValue(const QString &rest)
{
    const QString r = rest.trimmed();
    if (r.startsWith(u'"'))
        return Value(r);
    // For an unquoted name the last space separates the type word, so `my song.wav WAVE` gives `my
    // song.wav`. A name with no space is returned whole.
    const qsizetype space = r.lastIndexOf(u' ');
    return space > 0 ? r.left(space).trimmed() : r;
}

// Accepts 1 to maxDigits ASCII digits with no sign, and *value is left untouched on failure. At
// the limits used here (at most 7 digits) the value cannot overflow.
bool ParseNumber(const QString &text, int maxDigits, int64_t *value)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    int64_t v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *value = v;
    return true;
}

// The name part of a FILE entry as written on any system ("C:\music\a.wav" -> "a.wav").
QString BaseName(const QString &path)
{
    // With neither separator both searches return -1, so mid(0) returns the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}
} // namespace

QString CCueSheet::FormatTime(int64_t cueFrames)
{
    // For example, 4575 CUE frames are 1 minute (4500), 1 second (75) and 0 frames, giving
    // "01:01:00". Minutes are padded to two digits but not capped.
    return QStringLiteral("%1:%2:%3")
        .arg(cueFrames / (75 * 60), 2, 10, QChar(u'0'))
        .arg(cueFrames / 75 % 60, 2, 10, QChar(u'0'))
        .arg(cueFrames % 75, 2, 10, QChar(u'0'));
}

bool CCueSheet::ParseTime(const QString &text, int64_t *cueFrames)
{
    const QStringList parts = text.split(u':');
    int64_t m = 0, s = 0, f = 0;
    if (parts.size() != 3 || !ParseNumber(parts[0], 7, &m) || !ParseNumber(parts[1], 2, &s)
        || !ParseNumber(parts[2], 2, &f) || s >= 60 || f >= 75)
        return false;
    *cueFrames = (m * 60 + s) * 75 + f;
    return true;
}

void CCueSheet::FinishTrack()
{
    // Called at each TRACK and once at the end. Only a track that received a valid INDEX 01 is
    // kept.
    if (!m_inTrack)
        return;
    if (m_hasIndex)
        m_tracks.push_back(m_current);
    else
        m_warnings << QStringLiteral("曲目 %1 没有 INDEX 01，已跳过").arg(m_current.number);
    m_inTrack = false;
}

void CCueSheet::Parse(const QByteArray &bytes)
{
    *this = CCueSheet();
    QString text = CCutPointImport::DecodeText(bytes);
    // CRLF is replaced first so that it gives one line break, not two; a lone CR also ends a line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QString currentFile;
    const QStringList lines = text.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        qsizetype space = 0;
        // The keyword is the run of characters before the first whitespace. Upper-casing it makes
        // the match ignore case.
        while (space < line.size() && !line[space].isSpace())
            ++space;
        const QString keyword = line.left(space).toUpper();
        const QString rest = line.mid(space).trimmed();
        if (keyword == u"FILE") {
            currentFile = FileValue(rest);
            m_files << currentFile;
        } else if (keyword == u"TRACK") {
            FinishTrack();
            m_inTrack = true;
            m_hasIndex = false;
            m_current = Track();
            int64_t number = 0;
            // A missing or non-numeric track number leaves the number at 0.
            ParseNumber(rest.section(u' ', 0, 0, QString::SectionSkipEmpty), 4, &number);
            m_current.number = static_cast<int>(number);
            // A track records the FILE named most recently, or empty if none came before it.
            m_current.file = currentFile;
        } else if (keyword == u"TITLE") {
            (m_inTrack ? m_current.title : m_title) = Value(rest);
        } else if (keyword == u"PERFORMER") {
            (m_inTrack ? m_current.performer : m_performer) = Value(rest);
        } else if (keyword == u"INDEX" && m_inTrack) {
            const QStringList fields = rest.split(u' ', Qt::SkipEmptyParts);
            int64_t number = -1;
            if (fields.size() < 2 || !ParseNumber(fields[0], 3, &number))
                continue;
            if (number != 1 || m_hasIndex)
                continue; // INDEX 00 (pregap) and later indexes do not start tracks
            int64_t position = 0;
            // An unreadable time is warned about, and the track may still take a later INDEX 01
            // line.
            if (!ParseTime(fields[1], &position)) {
                m_warnings << QStringLiteral("曲目 %1 的时间“%2”无法识别")
                                  .arg(m_current.number)
                                  .arg(fields[1]);
                continue;
            }
            m_current.position = position;
            m_hasIndex = true;
        }
        // REM, CATALOG, FLAGS, ISRC, PREGAP and the like carry nothing for cut points.
    }
    // Adds the last track, which no following TRACK line closes.
    FinishTrack();
}

CCutPointImport CCueSheet::Map(const CFrameGrid &grid, const QString &openFileName) const
{
    CCutPointImport result;
    result.warnings = m_warnings;
    QStringList named;
    // Each differing base name is warned about once, and the comparison ignores case. An empty
    // openFileName skips the check.
    for (const QString &file : m_files) {
        const QString base = BaseName(file);
        if (!openFileName.isEmpty() && base.compare(openFileName, Qt::CaseInsensitive) != 0
            && !named.contains(base)) {
            named << base;
            result.warnings << QStringLiteral("CUE 中的文件“%1”不是打开的文件“%2”，仍按其时间切割")
                                   .arg(file, openFileName);
        }
    }
    if (m_files.size() > 1)
        result.warnings << QStringLiteral("CUE 列出了 %1 个文件，所有时间都按打开的文件计算")
                               .arg(m_files.size());

    // Piece 0 starts with the disc's performer and title and no track title, until a track at
    // frame 0 names it.
    result.pieces.push_back({QString(), m_performer, m_title});
    std::vector<Track> tracks = m_tracks;
    // A stable sort keeps the sheet's order among tracks at the same position.
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const Track &a, const Track &b) { return a.position < b.position; });
    bool piece0Named = false;
    for (const Track &t : tracks) {
        const QString artist = t.performer.isEmpty() ? m_performer : t.performer;
        const CCutPointImport::Piece piece{t.title, artist, m_title};
        const int64_t frame = grid.CutOfCueFrames(t.position);
        if (frame >= grid.FrameCount()) {
            result.warnings << QStringLiteral("曲目 %1 的位置 %2 在文件结尾之后，已忽略")
                                   .arg(t.number)
                                   .arg(FormatTime(t.position));
            continue;
        }
        // Only the first track mapped to frame 0 names piece 0; later ones at frame 0 are warned
        // about and dropped below.
        if (frame == 0 && !piece0Named) {
            result.pieces[0] = piece;
            piece0Named = true;
            continue;
        }
        // A frame is compared only with the last cut kept. Cuts and pieces stay paired, with piece
        // k+1 starting at cuts[k].
        if (frame == 0 || (!result.cuts.empty() && frame == result.cuts.back())) {
            result.warnings << QStringLiteral("曲目 %1 与前一曲目落在同一帧，已忽略").arg(t.number);
            continue;
        }
        result.cuts.push_back(static_cast<int>(frame));
        result.pieces.push_back(piece);
    }
    return result;
}
