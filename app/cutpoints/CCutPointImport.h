// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a CUE sheet or label file gives the cut point list: the cut frames (ascending, no frame
// 0), one title/artist/album per piece (piece k starts at cut k; piece 0 runs from the start)
// and the warnings for the user. It also reads and writes such files and turns their bytes
// into text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class CMp3File;

class CCutPointImport final {
public:
    struct Piece {
        QString title;
        QString artist;
        QString album;
        bool operator==(const Piece &) const = default;
    };

    std::vector<int> cuts;     // ascending frame numbers, each in 1..frames-1
    std::vector<Piece> pieces; // cuts.size() + 1 entries
    QStringList warnings;      // Chinese texts, one per problem

    // Limit of the files read here: sheets and label lists are small text files.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    // Reads a whole file through FileAccess; false with a Chinese message naming the file.
    static bool ReadFile(const QString &path, QByteArray &bytes, QString &error);
    // Writes `bytes` to `path` (replacing it); false with a Chinese message naming the file.
    static bool WriteFile(const QString &path, const QByteArray &bytes, QString &error);
    // Text of outside bytes: UTF-16 (little or big endian) after its byte order mark, valid
    // UTF-8 (a leading BOM dropped), anything else read as GBK.
    static QString DecodeText(const QByteArray &bytes);
    // True when the bytes are not text at all (NUL bytes outside UTF-16, or a text full of
    // control characters): an MP3 file or other binary data chosen by mistake.
    static bool IsBinary(const QByteArray &bytes);

    // Entry points for the main window: read `path` and map it onto `file`'s frames. When the
    // file cannot be read, is empty or binary, or gives no cut point (no track, no valid
    // label line, every position at the start or past the end), `ok` is false and the result
    // has no cuts, one piece and, as its warnings, what was wrong followed by the problems
    // met while reading; the caller keeps the cut points it has.
    static CCutPointImport FromCueFile(const QString &path, const CMp3File &file,
                                       bool *ok = nullptr);
    static CCutPointImport FromLabelFile(const QString &path, const CMp3File &file,
                                         bool *ok = nullptr);
};
