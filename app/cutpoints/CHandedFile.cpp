// SPDX-License-Identifier: GPL-3.0-or-later
#include "CHandedFile.h"

#include <QDir>
#include <QFileInfo>

#include "CCueSheet.h"
#include "CCutPointImport.h"

// Sorts a handed path by its suffix alone and, for cut point files and CUE sheets, finds the MP3
// file they belong to. AudioFor uses KindOf to pick its branch: a sheet is read through
// CCutPointImport::ReadFile and parsed with CCueSheet, while a point file is matched against the
// names listed in its own folder. Every failed step returns an empty string rather than an error,
// so callers test for emptiness. SameFile compares canonical paths.
CHandedFile::Kind CHandedFile::KindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QStringLiteral("ptl"), Qt::CaseInsensitive) == 0)
        return Kind::PointFile;
    if (suffix.compare(QStringLiteral("cue"), Qt::CaseInsensitive) == 0)
        return Kind::CueSheet;
    return Kind::Audio;
}

QString CHandedFile::AudioFor(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    switch (KindOf(path)) {
    case Kind::Audio: return QString();
    case Kind::CueSheet: {
        QByteArray bytes;
        QString error;
        if (!CCutPointImport::ReadFile(path, bytes, error))
            return QString();
        CCueSheet sheet;
        sheet.Parse(bytes);
        if (sheet.Files().isEmpty())
            return QString();
        // Sheets written on Windows name the file with backslashes.
        QString name = sheet.Files().first();
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // QFileInfo resolves a relative name against the sheet's folder; an absolute name in the
        // sheet stands as it is.
        const QFileInfo audio(folder, name);
        return audio.isFile() ? audio.absoluteFilePath() : QString();
    }
    case Kind::PointFile: {
        const QString wanted = info.completeBaseName() + QStringLiteral(".mp3");
        const QStringList names = folder.entryList(QDir::Files | QDir::Readable);
        // The exact spelling first, then any case of the suffix.
        if (names.contains(wanted))
            return folder.absoluteFilePath(wanted);
        for (const QString &name : names) {
            // The case-sensitive startsWith lets only the suffix differ in case: for "Show.ptl",
            // "Show.MP3" matches but "show.mp3" does not.
            if (name.compare(wanted, Qt::CaseInsensitive) == 0 &&
                name.startsWith(info.completeBaseName()))
                return folder.absoluteFilePath(name);
        }
        return QString();
    }
    }
    return QString();
}

bool CHandedFile::SameFile(const QString &a, const QString &b)
{
    const QString first = QFileInfo(a).canonicalFilePath();
    // A missing file has an empty canonical path; testing `first` keeps two missing paths from
    // counting as the same file.
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}
