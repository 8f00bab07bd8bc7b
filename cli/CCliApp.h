// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-cli from its arguments to its exit status: reads the arguments, prints help, version
// or the usage error, or runs the command's jobs through the runner with the progress display,
// prints the results (paths or info lines, or the JSON document) on stdout, and turns an
// interrupt (SIGINT, SIGTERM) into a stop between frames. It needs a QCoreApplication only.

#include <QStringList>

class CCliApp final {
public:
    enum ExitStatus { kAllDone = 0, kSomeFailed = 1, kBadUsage = 2, kInterrupted = 130 };

    // `arguments` with the program name first, as QCoreApplication::arguments() gives them.
    static int Run(const QStringList &arguments);
};
