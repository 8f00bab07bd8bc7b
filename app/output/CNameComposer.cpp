// SPDX-License-Identifier: GPL-3.0-or-later
#include "CNameComposer.h"

#include "GbkCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

struct FieldPlace {
    int offset;
    int width;
};

// Each entry is the byte offset and width of one text field in the tag image, indexed in Field
// order from Title to Comment. Fields after Comment have no entry.
constexpr FieldPlace kPlaces[] = {{3, 30}, {33, 30}, {63, 30}, {93, 4}, {97, 30}};

// Tag-composed and numbered names end in upper-case ".MP3"; library names end in lower-case
// ".mp3".
const QString kExtension = QStringLiteral(".MP3");
const QString kLibraryExtension = QStringLiteral(".mp3");

// Paths compare as the file system does: without case on the desktops whose usual file systems
// ignore it.
QString PathKey(const QString &path)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return path.toCaseFolded();
#else
    return path;
#endif
}

} // namespace

// The list's order is the Field order, because TokenField casts the index. Reordering the list
// changes which field a token reads. 编号 and 总数 are used only by LibraryPath.
QStringList CNameComposer::Tokens()
{
    return {QStringLiteral("标题"), QStringLiteral("艺术家"), QStringLiteral("专辑"),
            QStringLiteral("年份"), QStringLiteral("注释"), QStringLiteral("编号"),
            QStringLiteral("总数")};
}

QStringList CNameComposer::DefaultTokens()
{
    return {QStringLiteral("艺术家"), QStringLiteral("标题"), QStringLiteral("专辑")};
}

std::optional<CNameComposer::Field> CNameComposer::TokenField(const QString &token)
{
    const int i = Tokens().indexOf(token);
    if (i < 0)
        return std::nullopt;
    return static_cast<Field>(i);
}

QString CNameComposer::BaseNameOf(const QString &sourcePath)
{
    return QFileInfo(sourcePath).fileName();
}

QByteArray CNameComposer::FieldBytes(const SegmentRecord::TagImage &tag, Field field)
{
    // Reading stops at the first zero byte or at the field width. Example: a year filling all 4
    // bytes with no terminator yields all 4.
    if (field > Comment)
        return {};
    const FieldPlace place = kPlaces[field];
    const char *begin = reinterpret_cast<const char *>(tag.data()) + place.offset;
    int n = 0;
    while (n < place.width && begin[n] != 0)
        ++n;
    return QByteArray(begin, n);
}

QString CNameComposer::FieldText(const SegmentRecord::TagImage &tag, Field field)
{
    // The raw bytes are decoded as GBK.
    return GbkCodec::ToUnicode(FieldBytes(tag, field));
}

QString CNameComposer::Join(const QString &folder, const QString &name)
{
    return folder + QDir::separator() + name;
}

QString CNameComposer::NumberedPath(const QString &folder, const QString &base, int64_t number)
{
    // Example: folder "out", base "song" and number 3 give "out/song.3.MP3", joined with the
    // platform separator.
    return Join(folder, QStringLiteral("%1.%2").arg(base).arg(number) + kExtension);
}

QString CNameComposer::ComposedName(const QStringList &tokens,
                                    const SegmentRecord::TagImage &tag)
{
    QString name;
    for (const QString &token : tokens) {
        const std::optional<Field> field = TokenField(token);
        // Tokens that are unknown or come after Comment (编号, 总数) add nothing to a tag-composed
        // name.
        if (!field || *field > Comment)
            continue;
        const QString text = FieldText(tag, *field);
        name = name.isEmpty() ? text : name + QLatin1Char('_') + text;
    }
    // Tag text comes from the source file: a separator in it must not lead out of the folder.
    // With the extension behind it the name can never be "." or "..".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // An empty result makes ComposePath fall back to the numbered path.
    return WithoutLeadingDotsAndSpaces(name);
}

QString CNameComposer::WithoutLeadingDotsAndSpaces(const QString &name)
{
    qsizetype i = 0;
    while (i < name.size() && (name[i] == QLatin1Char('.') || name[i].isSpace()))
        ++i;
    return name.mid(i);
}

QString CNameComposer::SafeName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        // Control characters, DEL and the nine listed punctuation marks become '_'. Dots and
        // spaces are then trimmed at both ends, and the name is shortened from the end until its
        // UTF-8 form fits kMaxNameBytes.
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7f
            || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe.append(refused ? QLatin1Char('_') : c);
    }
    safe = WithoutLeadingDotsAndSpaces(safe);
    while (!safe.isEmpty() && (safe.back() == QLatin1Char('.') || safe.back().isSpace()))
        safe.chop(1);
    // Cut at a whole character (a surrogate pair stays whole).
    while (safe.toUtf8().size() > kMaxNameBytes) {
        safe.chop(safe.size() >= 2 && safe.back().isLowSurrogate() ? 2 : 1);
    }
    return safe;
}

QString CNameComposer::PaddedNumber(int64_t startNumber, int ordinal, int count)
{
    // The width comes from the largest number in the run and is at least 2; a count of 0 counts as
    // 1. Example: start 98 with count 5 makes the last number 102, so the width is 3 and ordinal 0
    // gives "098".
    const int64_t last = startNumber + std::max(count, 1) - 1;
    const int width = std::max<int>(2, int(QString::number(last).size()));
    return QStringLiteral("%1").arg(startNumber + ordinal, width, 10, QLatin1Char('0'));
}

QString CNameComposer::LibraryBase(const QString &baseName)
{
    // A trailing ".mp3" in any case is cut, unless the name is only that extension.
    if (baseName.endsWith(kLibraryExtension, Qt::CaseInsensitive) && baseName.size() > 4)
        return baseName.left(baseName.size() - 4);
    return baseName;
}

namespace {

QString LibraryPath(const SaveJob &job, int k)
{
    using F = CNameComposer;
    // A negative ordinal is numbered as 0.
    const int ordinal = std::max(job.Ordinal(k), 0);
    const int count = job.SelectedCount();
    const QString number = F::PaddedNumber(job.startNumber, ordinal, count);
    const TagTexts texts = job.PieceTexts(k);
    if (job.namingMode == SaveJob::Composed) {
        QString name;
        for (const QString &token : job.nameTokens) {
            const std::optional<F::Field> field = F::TokenField(token);
            if (!field)
                continue;
            const QString values[] = {texts.title, texts.artist, texts.album, texts.year,
                                      texts.comment, number, QString::number(count)};
            // `values` is indexed by Field, so 编号 reads the padded number and 总数 the selected
            // count.
            const QString &text = values[*field];
            if (!text.isEmpty()) // an empty field leaves no stray "_"
                name = name.isEmpty() ? text : name + QLatin1Char('_') + text;
        }
        name = F::SafeName(name);
        if (!name.isEmpty())
            return F::Join(job.outputFolder, name + kLibraryExtension);
    }
    const QString title = F::SafeName(texts.title);
    // Without a usable composed name, a title gives "number title" and no title gives "base
    // number". If sanitizing leaves nothing, the name is the bare number.
    QString name = title.isEmpty() ? F::SafeName(F::LibraryBase(job.baseName) + QLatin1Char(' ') + number)
                                   : F::SafeName(number + QLatin1Char(' ') + title);
    if (name.isEmpty())
        name = number;
    return F::Join(job.outputFolder, name + kLibraryExtension);
}

} // namespace

QString CNameComposer::ComposePath(const SaveJob &job, int k)
{
    if (job.nameStyle == SaveJob::LibraryNames)
        return LibraryPath(job, k);
    const SegmentRecord &segment = job.segments[static_cast<size_t>(k)];
    if (job.namingMode == SaveJob::Composed) {
        const QString name = ComposedName(job.nameTokens, segment.tag);
        if (!name.isEmpty())
            return Join(job.outputFolder, name + kExtension);
    }
    // Numbered names use startNumber + k, counting unselected segments too, while library names
    // count by Ordinal.
    return NumberedPath(job.outputFolder, job.baseName, int64_t(job.startNumber) + k);
}

QString CNameComposer::WithSuffix(const QString &path, int n)
{
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')),
                               path.lastIndexOf(QDir::separator()));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Example: "/a/b.MP3" with n 2 becomes "/a/b (2).MP3". In "/a.dir/b" the dot lies before the
    // last slash, so the suffix goes at the end: "/a.dir/b (2)".
    if (dot > slash)
        return path.left(dot) + suffix + path.mid(dot);
    return path + suffix;
}

std::vector<QString> CNameComposer::Paths(const SaveJob &job)
{
    // Unselected segments keep an empty path at their index, so the result stays aligned with
    // job.segments.
    std::vector<QString> paths(job.segments.size());
    QSet<QString> used;
    for (size_t k = 0; k < job.segments.size(); ++k) {
        if (!job.segments[k].selected)
            continue;
        const QString wanted = ComposePath(job, static_cast<int>(k));
        QString path = wanted;
        // Clashes are resolved in segment order: the first keeps its name and later ones get "
        // (2)", " (3)" and so on. They are checked only against paths already chosen in this call,
        // compared through PathKey.
        for (int n = 2; used.contains(PathKey(path)); ++n)
            path = WithSuffix(wanted, n);
        used.insert(PathKey(path));
        paths[k] = path;
    }
    return paths;
}
