// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options every program of the set answers before it needs a display: --help and --version
// print and end the program, an unknown option is a usage error. Runs before QApplication exists,
// so `quorvel --help` works on a console without X or Wayland.

#include <QString>

#include <optional>

class CCommandLine
{
public:
    struct Program
    {
        QString name;        // as typed: "quorvel"
        QString title;       // as shown: "Quorvel"
        QString summary;     // one line: what the program does
        QString positional;  // the file argument's name in the usage line, e.g. "[文件]"
        QString positionalHelp;
    };

    // Returns the exit status when the arguments ask for help or version (0) or are not understood
    // (2, with the reason on stderr); nothing when the program should start normally.
    static std::optional<int> HandleInfoOptions(int argc, char **argv, const Program &program);

    // Same, on arguments already split; output goes to the given text instead of the console.
    static std::optional<int> HandleInfoOptions(const QStringList &arguments,
                                                const Program &program, QString *out,
                                                QString *err);

    static QString Version();
};
