// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// join: the inputs, in order, into the one file -o names, as Quorvel's merger joins them: a clean
// join through CExactJoin (one new header frame for the whole), or with --plain the frames of
// every input as they are. Inputs are checked for being readable first; an input that cannot be
// read fails the join and leaves no output. Inputs of differing formats get a note.

#include "CCliCommand.h"

#include <functional>

class CJoinCommand final : public CCliCommand {
public:
    using CCliCommand::CCliCommand;
    int JobCount() const override { return 1; }
    QString JobName(int) const override { return m_request.output; }
    CliFileResult RunJob(int index, CJobProgress &progress) override;

    // The note for inputs whose first frames differ in version, rate or channels; empty when
    // they agree.
    static QString FormatNote(const QStringList &inputs);

private:
    // The frames of every input, as they are, into `output`; false with `error`.
    static bool PlainJoin(const QStringList &inputs, const QString &output,
                          const std::function<bool(double, double)> &progress, QString &error);
};
