// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a CExactPlan to a file: the leader (an ID3v2 tag) when given, the header frame (when
// exact) with a placeholder music CRC, then every item streamed through one fixed buffer while
// the music CRC runs, the trailer, and last the header frame again with its CRCs. The output is written through COutputFile: it gets
// its name only when complete, so a failed or cancelled write leaves nothing and keeps what had
// that name. A plan that copies nothing of its inputs writes nothing.
// It owns the output file during Write only.

#include "ExactTypes.h"

#include <string>

class CExactPlan;

class CExactWriter final {
public:
    static constexpr size_t kBufferBytes = size_t(1) << 20;

    // True on success; `outcome` gets the counts, or the error text on failure.
    static bool Write(const CExactPlan &plan, const std::string &path, const ExactOptions &options,
                      ExactOutcome *outcome);
};
