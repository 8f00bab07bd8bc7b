// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact pieces of one source: the piece of index frames [first, end) plays exactly the source's
// gapless samples from (first - h) * spf - z to (end - h) * spf - z (clamped to the source), with
// a header frame of its own, a silent carrier frame for the bit reservoir where the first frame
// needs one, and lead frames hidden by the delay field. The first frames of a stream that starts
// inside the reservoir (pointing back into bytes never sent) go in silenced, as decoders play
// them. The header says "Info" only when every audio frame has the source's one bit rate.
// Sources that cannot be cut exactly (Layer I, free format, no frames) are copied plainly, with
// a note saying so.

#include "ExactTypes.h"

#include <cstdint>
#include <string>
#include <utility>

class CExactPlan;
class CExactSource;
class CMp3File;

class CExactPiece final {
public:
    // Writes the piece of `file` (scanned) for index frames [first, endExclusive) to `outPath`.
    // True on success; `outcome` (may be null) gets the counts, the note and the error text.
    // A failed or cancelled write leaves no file behind. options.trailer (an ID3v1 block, for
    // example) goes after the audio.
    static bool Write(const CMp3File &file, int first, int endExclusive, const std::string &outPath,
                      const ExactOptions &options = {}, ExactOutcome *outcome = nullptr);

    // The plan of that piece (exact or plain).
    static CExactPlan Plan(const CExactSource &source, int first, int endExclusive);

    // [b, e): the samples of the source's gapless decode that the piece plays.
    static std::pair<int64_t, int64_t> SampleRange(const CExactSource &source, int first,
                                                   int endExclusive);
};
