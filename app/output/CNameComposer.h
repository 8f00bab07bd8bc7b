// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Output file names of the save wizard. Library style (the default): "NN 标题.mp3" for a piece
// with a title, "<source name> NN.mp3" otherwise, NN padded to the count's width, and names
// composed from the piece's full texts, number and count. Original style: numbered names
// ("<folder>/<base>.<n>.MP3") and names composed from fields of a segment's tag image. Fields are
// joined with "_"; a piece whose composed name comes out empty gets its numbered name. It only
// builds text; it neither checks nor touches the file system.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "SaveJob.h"

class CNameComposer final {
public:
    enum Field { Title, Artist, Album, Year, Comment, Number, Total };

    // The seven name tokens, in the order of the fields above.
    static QStringList Tokens();
    // Tokens of a new wizard run: artist, title, album.
    static QStringList DefaultTokens();
    static std::optional<Field> TokenField(const QString &token);

    // The last component of a source path, extension included.
    static QString BaseNameOf(const QString &sourcePath);

    // The raw bytes of a field: up to the first zero byte, at most its width (30, or 4 for the
    // year).
    static QByteArray FieldBytes(const SegmentRecord::TagImage &tag, Field field);
    // The same as Unicode text (tag bytes are GBK).
    static QString FieldText(const SegmentRecord::TagImage &tag, Field field);

    // folder + one native separator + name (also when the folder already ends in one).
    static QString Join(const QString &folder, const QString &name);
    // "<folder>/<base>.<number>.MP3".
    static QString NumberedPath(const QString &folder, const QString &base, int64_t number);
    // The field texts of the tokens in order joined with "_" (empty fields before the first
    // non-empty one add nothing; unknown tokens are passed over). Path separators in tag text
    // become "_", so the name always stays inside the output folder, and leading dots and white
    // space are dropped, so it never makes a hidden file or starts with a blank. May be empty.
    static QString ComposedName(const QStringList &tokens, const SegmentRecord::TagImage &tag);
    // `name` without its leading dots and white space (full-width spaces included).
    static QString WithoutLeadingDotsAndSpaces(const QString &name);
    // A name every usual file system takes: characters they refuse (/ \ : * ? " < > | and
    // control characters) become "_", no leading dot or white space, no trailing dot or white
    // space, at most kMaxNameBytes UTF-8 bytes (cut at a whole character). May be empty.
    static QString SafeName(const QString &name);
    static constexpr int kMaxNameBytes = 240;

    // Library style: the padded number of piece `ordinal` (0-based among the written ones).
    static QString PaddedNumber(int64_t startNumber, int ordinal, int count);
    // Library style: the source's base name without its ".mp3" ending.
    static QString LibraryBase(const QString &baseName);

    // The path of the segment at position k of the job's list, by the job's naming mode. A
    // composed name that comes out empty gives the segment its numbered name instead.
    static QString ComposePath(const SaveJob &job, int k);
    // Paths of every segment of the job (empty for unselected ones). A name that coincides with
    // an earlier segment's gets " (2)", " (3)", ... before its extension, so no piece of the
    // run replaces another.
    static std::vector<QString> Paths(const SaveJob &job);

    // `path` with " (n)" put before its extension.
    static QString WithSuffix(const QString &path, int n);
};
