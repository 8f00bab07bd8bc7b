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

constexpr FieldPlace kPlaces[] = {{3, 30}, {33, 30}, {63, 30}, {93, 4}, {97, 30}};

const QString kExtension = QStringLiteral(".MP3");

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

QStringList CNameComposer::Tokens()
{
    return {QStringLiteral("标题"), QStringLiteral("艺术家"), QStringLiteral("专辑"),
            QStringLiteral("年份"), QStringLiteral("注释")};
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
    const FieldPlace place = kPlaces[field];
    const char *begin = reinterpret_cast<const char *>(tag.data()) + place.offset;
    int n = 0;
    while (n < place.width && begin[n] != 0)
        ++n;
    return QByteArray(begin, n);
}

QString CNameComposer::FieldText(const SegmentRecord::TagImage &tag, Field field)
{
    return GbkCodec::ToUnicode(FieldBytes(tag, field));
}

QString CNameComposer::Join(const QString &folder, const QString &name)
{
    return folder + QDir::separator() + name;
}

QString CNameComposer::NumberedPath(const QString &folder, const QString &base, int64_t number)
{
    return Join(folder, QStringLiteral("%1.%2").arg(base).arg(number) + kExtension);
}

QString CNameComposer::ComposedName(const QStringList &tokens,
                                    const SegmentRecord::TagImage &tag)
{
    QString name;
    for (const QString &token : tokens) {
        const std::optional<Field> field = TokenField(token);
        if (!field)
            continue;
        const QString text = FieldText(tag, *field);
        name = name.isEmpty() ? text : name + QLatin1Char('_') + text;
    }
    // Tag text comes from the source file: a separator in it must not lead out of the folder.
    // With the extension behind it the name can never be "." or "..".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return WithoutLeadingDotsAndSpaces(name);
}

QString CNameComposer::WithoutLeadingDotsAndSpaces(const QString &name)
{
    qsizetype i = 0;
    while (i < name.size() && (name[i] == QLatin1Char('.') || name[i].isSpace()))
        ++i;
    return name.mid(i);
}

QString CNameComposer::ComposePath(const SaveJob &job, int k)
{
    const SegmentRecord &segment = job.segments[static_cast<size_t>(k)];
    if (job.namingMode == SaveJob::Composed) {
        const QString name = ComposedName(job.nameTokens, segment.tag);
        if (!name.isEmpty())
            return Join(job.outputFolder, name + kExtension);
    }
    return NumberedPath(job.outputFolder, job.baseName, int64_t(job.startNumber) + k);
}

QString CNameComposer::WithSuffix(const QString &path, int n)
{
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')),
                               path.lastIndexOf(QDir::separator()));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return path.left(dot) + suffix + path.mid(dot);
    return path + suffix;
}

std::vector<QString> CNameComposer::Paths(const SaveJob &job)
{
    std::vector<QString> paths(job.segments.size());
    QSet<QString> used;
    for (size_t k = 0; k < job.segments.size(); ++k) {
        if (!job.segments[k].selected)
            continue;
        const QString wanted = ComposePath(job, static_cast<int>(k));
        QString path = wanted;
        for (int n = 2; used.contains(PathKey(path)); ++n)
            path = WithSuffix(wanted, n);
        used.insert(PathKey(path));
        paths[k] = path;
    }
    return paths;
}
