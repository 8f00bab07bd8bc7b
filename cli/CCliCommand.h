// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One command of quorvel-cli as the runner sees it: a number of independent jobs (one per input
// file, or one for cut and join), each run on a worker thread into a result. The commands share
// the request and the run's output claims; a job never touches another job's files.

#include <QString>

#include <memory>

#include "CCliArguments.h"
#include "CliResult.h"

class CJobProgress;
class COutputClaims;

class CCliCommand {
public:
    CCliCommand(const CliRequest &request, COutputClaims &claims)
        : m_request(request), m_claims(claims)
    {
    }
    virtual ~CCliCommand() = default;
    CCliCommand(const CCliCommand &) = delete;
    CCliCommand &operator=(const CCliCommand &) = delete;

    // The command of the request.
    static std::unique_ptr<CCliCommand> Make(const CliRequest &request, COutputClaims &claims);

    virtual int JobCount() const { return int(m_request.inputs.size()); }
    // What the progress display calls job `index`.
    virtual QString JobName(int index) const { return m_request.inputs.value(index); }
    // Runs job `index` on the calling thread. Thread-safe across different indexes.
    virtual CliFileResult RunJob(int index, CJobProgress &progress) = 0;

protected:
    // Creates the folder that is to hold `file` when it is missing; false with `error`.
    static bool MakeFolderFor(const QString &file, QString &error);
    static bool MakeFolder(const QString &folder, QString &error);
    // Where a command that writes one file per input puts the output of `input`: -o itself, or
    // `defaultName` in the folder -o names (an existing folder or one ending in "/"), or beside
    // the input without -o.
    QString SingleOutput(const QString &input, const QString &defaultName) const;

    const CliRequest &m_request;
    COutputClaims &m_claims;
};
