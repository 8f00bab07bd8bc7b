// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// split: each input is scanned, cut where the chosen mode says (CSplitPlan), and its pieces are
// written as the save wizard writes them (its segments and tag images in a SaveJob; exact
// pieces, or plain frame copies with --plain, each followed by the tag --tags asks for),
// named as the wizard names them or by --name. A piece that fails removes the pieces this job
// wrote before it.

#include "CCliCommand.h"

class CSplitCommand final : public CCliCommand {
public:
    using CCliCommand::CCliCommand;
    CliFileResult RunJob(int index, CJobProgress &progress) override;
};
