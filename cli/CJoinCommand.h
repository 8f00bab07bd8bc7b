#pragma once
// join: the inputs, in order, into the one file -o names, as Quorvel's merger joins them
// (MergeJob: a clean join through CExactJoin, or the frames as they are with --plain). Inputs
// are checked for being readable first; an input that cannot be read fails the join and leaves
// no output.

#include "CCliCommand.h"

class CJoinCommand final : public CCliCommand {
public:
    using CCliCommand::CCliCommand;
    int JobCount() const override { return 1; }
    QString JobName(int) const override { return m_request.output; }
    CliFileResult RunJob(int index, CJobProgress &progress) override;
};
