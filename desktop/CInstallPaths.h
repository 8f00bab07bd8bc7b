// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a program finds the data installed with it: a folder beside the executable (the build
// tree) or `share/<program>/<name>` of the prefix the executable was installed into. Reads
// nothing but the file system.
#include <QString>

class CInstallPaths final {
public:
    // The first existing folder among `<exe dir>/<besideName>` and
    // `<exe dir>/../share/<program>/<name>` that holds `marker`, as a canonical path; empty when
    // neither does. `exeDir` empty means the running program's own folder.
    static QString DataFolder(const QString &program, const QString &name,
                              const QString &besideName, const QString &marker,
                              const QString &exeDir = QString());
    // Where the installed copy would be (for messages when nothing was found).
    static QString InstalledFolder(const QString &program, const QString &name,
                                   const QString &exeDir = QString());
};
