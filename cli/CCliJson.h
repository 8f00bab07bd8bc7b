// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The --json report: one document for the whole run with the command, whether it was a dry run,
// and per input file its outputs (path, frames, times, title), its notes, the info command's
// findings, or its error. It only builds the document.

#include <QJsonDocument>

#include <vector>

#include "CCliArguments.h"
#include "CliResult.h"

class CCliJson final {
public:
    static QJsonDocument Document(const CliRequest &request,
                                  const std::vector<CliFileResult> &results, bool stopped);
    static QJsonObject FileObject(const CliRequest &request, const CliFileResult &result);
};
