// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

#ifndef QUORVEL_VERSION
// When QUORVEL_VERSION is not defined at compile time, --version reports 0.
#define QUORVEL_VERSION "0"
#endif

QString CCommandLine::Version()
{
    return QStringLiteral(QUORVEL_VERSION);
}

std::optional<int> CCommandLine::HandleInfoOptions(const QStringList &arguments,
                                                   const Program &program, QString *out,
                                                   QString *err)
{
    // The parser knows only -h, -v and one positional, so any other option makes parse fail with
    // status 2.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示此帮助并退出"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("显示版本并退出"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(program.positional, program.positionalHelp, program.positional);
    // Qt's own platform options (-platform, -style, …) reach QApplication untouched.
    QStringList known;
    // QCommandLineParser treats the first entry as the program name, so it is kept without
    // filtering.
    known << arguments.value(0);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        static const QStringList qtValueOptions = {
            QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"),
            QStringLiteral("-platformtheme"), QStringLiteral("-style"), QStringLiteral("-display"),
            QStringLiteral("-geometry"), QStringLiteral("-qwindowgeometry"),
            QStringLiteral("-qwindowtitle"), QStringLiteral("-qwindowicon"),
            QStringLiteral("-stylesheet"), QStringLiteral("-session"),
            QStringLiteral("-plugin"), QStringLiteral("-name"), QStringLiteral("-title"),
            QStringLiteral("-qmljsdebugger")};
        static const QStringList qtFlags = {QStringLiteral("-reverse"),
                                            QStringLiteral("-nograb"),
                                            QStringLiteral("-dograb"),
                                            QStringLiteral("-sync")};
        // A Qt option that takes a value is dropped together with its value: "-style Fusion a.mp3"
        // leaves only "a.mp3" for the parser.
        if (qtValueOptions.contains(a)) {
            ++i;
            continue;
        }
        if (qtFlags.contains(a))
            continue;
        if (a == QStringLiteral("--")) {
            // Everything from "--" on is passed as it is, "--" included, so a file named like a Qt
            // option is kept and read as a positional.
            known << arguments.mid(i);
            break;
        }
        known << a;
    }
    if (!parser.parse(known)) {
        const QStringList unknown = parser.unknownOptionNames();
        // The parser reports names without dashes; a one-letter name gets "-" and a longer one
        // "--", so "x" shows as "-x" and "foo" as "--foo".
        const QString reason = unknown.isEmpty()
                                   ? parser.errorText()
                                   : QStringLiteral("未知选项 “%1”")
                                         .arg((unknown.first().size() == 1 ? QStringLiteral("-")
                                                                          : QStringLiteral("--"))
                                              + unknown.first());
        if (err)
            *err = QStringLiteral("%1: %2\n用法: %1 [选项] %3\n“%1 --help”列出所有选项。\n")
                       .arg(program.name, reason, program.positional);
        return 2;
    }
    // Version is checked before help, so a line with both prints only the version.
    if (parser.isSet(version)) {
        if (out)
            *out = QStringLiteral("%1 %2\n").arg(program.title, Version());
        return 0;
    }
    if (parser.isSet(help)) {
        if (out)
            *out = QStringLiteral("用法: %1 [选项] %2\n%3\n\n选项:\n"
                                  "  -h, --help     显示此帮助并退出\n"
                                  "  -v, --version  显示版本并退出\n\n参数:\n  %2  %4\n")
                       .arg(program.name, program.positional, program.summary,
                            program.positionalHelp);
        return 0;
    }
    // No info option was given: the caller goes on starting the program, and positional arguments
    // are not checked here.
    return std::nullopt;
}

std::optional<int> CCommandLine::HandleInfoOptions(int argc, char **argv, const Program &program)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The name from Program replaces argv[0], so usage and error texts show the typed name rather
    // than the path the program was started by.
    if (!arguments.isEmpty())
        arguments[0] = program.name;
    QString out;
    QString err;
    // Text is written only when not empty and the status is returned unchanged, so a normal start
    // prints nothing.
    const std::optional<int> status = HandleInfoOptions(arguments, program, &out, &err);
    if (!out.isEmpty())
        std::fputs(out.toLocal8Bit().constData(), stdout);
    if (!err.isEmpty())
        std::fputs(err.toLocal8Bit().constData(), stderr);
    return status;
}
