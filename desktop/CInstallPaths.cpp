// SPDX-License-Identifier: GPL-3.0-or-later
#include "CInstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString ExeDir(const QString &exeDir)
{
    return exeDir.isEmpty() ? QCoreApplication::applicationDirPath() : exeDir;
}
}

QString CInstallPaths::InstalledFolder(const QString &program, const QString &name,
                                       const QString &exeDir)
{
    // cleanPath folds the "..": an executable in /usr/bin gives /usr/share/<program>/<name>.
    return QDir::cleanPath(ExeDir(exeDir) + QStringLiteral("/../share/") + program
                           + QLatin1Char('/') + name);
}

QString CInstallPaths::DataFolder(const QString &program, const QString &name,
                                  const QString &besideName, const QString &marker,
                                  const QString &exeDir)
{
    // The folder beside the executable is tried first, so a build tree wins over an installed
    // copy.
    const QStringList candidates = { ExeDir(exeDir) + QLatin1Char('/') + besideName,
                                     InstalledFolder(program, name, exeDir) };
    for (const QString &candidate : candidates) {
        // A folder counts only when the marker exists in it; canonicalPath resolves links and ".."
        // in the returned path.
        if (QFileInfo::exists(candidate + QLatin1Char('/') + marker))
            return QDir(candidate).canonicalPath();
    }
    return QString();
}
