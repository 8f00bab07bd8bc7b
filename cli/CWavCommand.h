// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// wav: each input decoded whole into a 16-bit PCM WAV file by the core's WAV export
// (CWavExportThread), named "<name>.wav" beside the source, in the folder -o names, or -o itself
// for a single input.

#include "CCliCommand.h"

class CWavCommand final : public CCliCommand {
public:
    using CCliCommand::CCliCommand;
    CliFileResult RunJob(int index, CJobProgress &progress) override;
};
