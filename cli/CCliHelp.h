// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts quorvel-cli prints about itself: the usage line of each command, the general and
// per-command help, and the version. Text only.

#include <QString>

#include "CCliArguments.h"

class CCliHelp final {
public:
    static QString Usage(CliRequest::Command command);
    // Every command's usage line.
    static QString UsageAll();
    static QString General();
    static QString ForCommand(CliRequest::Command command);
    static QString Version();
    // The text of a usage error: the reason, the usage line, where to read more.
    static QString UsageError(const QString &error, bool hasCommand, CliRequest::Command command);
};
