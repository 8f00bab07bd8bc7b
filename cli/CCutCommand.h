// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// cut: one stretch of one source, from the frame that holds START to the frame before the one
// that holds END (an END past the file's end means to its end), written as Quorvel's save-block
// dialog writes a block: an exact piece, or the frames as they are with --plain, and no tag.
// The output is -o, or "<name>.cut.MP3" beside the source.

#include "CCliCommand.h"

class CCutCommand final : public CCliCommand {
public:
    using CCliCommand::CCliCommand;
    CliFileResult RunJob(int index, CJobProgress &progress) override;
};
