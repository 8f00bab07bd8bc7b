// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes pieces of one file's timeline: whole frames only, never the source's tag bytes (a tag
// given as the options' leader goes in front). Streams the exact
// writers can cut get their own header frame, the reservoir carried and sample-exact ends
// (CExactPiece); the others (Layer I, mixed versions or rates, free format) are copied frame by
// frame, with a note saying so. It holds the exact writers' view of the file for all its pieces.

#include "ExactTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CExactPlan;
class CExactSource;
class CFrameTimeline;

class CFramePieceWriter final {
public:
    explicit CFramePieceWriter(const CFrameTimeline &timeline);
    ~CFramePieceWriter();
    CFramePieceWriter(const CFramePieceWriter &) = delete;
    CFramePieceWriter &operator=(const CFramePieceWriter &) = delete;

    // Writes timeline frames [first, endExclusive) to `path`. True on success; a failed or
    // cancelled write leaves no file behind and puts the reason in outcome.error.
    bool Write(int first, int endExclusive, const std::string &path, const ExactOptions &options,
               ExactOutcome &outcome) const;
    // The size in bytes of the piece Write would make of [first, endExclusive), header frame
    // included (no trailer). Plans the piece; reads at most a frame's side info and reservoir.
    int64_t Bytes(int first, int endExclusive) const;
    const CFrameTimeline &Timeline() const { return m_timeline; }

private:
    CExactPlan Plan(int first, int endExclusive) const;

    const CFrameTimeline &m_timeline;
    std::unique_ptr<CExactSource> m_source;
};
