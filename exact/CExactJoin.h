// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Clean joins of MP3 files: every input's header frame is dropped and one new header frame
// describes the whole (frames, bytes, TOC, delay of the first input, padding of the last).
// Adjacent exact pieces of one source rejoin byte for byte (the repeated carrier and lead frames
// are recognised and dropped); pieces cut on frame boundaries rejoin byte for byte too (a frame
// that reaches back into the piece before it continues that piece's stream and is kept). An
// input whose first frames point at reservoir bytes that are not there (the start of a join,
// or the end of an unrelated stream in front) gets those frames silenced, behind a zero carrier
// frame where the joined stream has too few bytes in front of them. Inputs of differing version,
// sample rate or channel count, and inputs that cannot be cut exactly, are joined plainly: their
// audio frames as they are, without any header frame.

#include "ExactTypes.h"

#include <string>
#include <vector>

class CExactPlan;
class CExactSource;

class CExactJoin final {
public:
    // Joins the files `inputs`, in order, into `outPath`. True on success; `outcome` (may be
    // null) gets the counts, the note (a warning when the join is plain) and the error text. A
    // failed or cancelled write leaves no file behind.
    static bool Write(const std::vector<std::string> &inputs, const std::string &outPath,
                      const ExactOptions &options = {}, ExactOutcome *outcome = nullptr);

    // The plan of the join of `sources` (scanned, in order); they must outlive the plan.
    static CExactPlan Plan(const std::vector<const CExactSource *> &sources);

    // Frames this many or fewer are compared when looking for a repeated piece tail, and the
    // leading frames checked for missing reservoir bytes.
    static constexpr int kMaxRepeatedFrames = 8;
    static constexpr int kMaxLeadingChecked = 64;
};
