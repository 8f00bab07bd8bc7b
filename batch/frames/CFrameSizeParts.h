// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Split by size, to the frame: consecutive frame ranges of a timeline whose pieces, as
// CFramePieceWriter writes them (own header frame, reservoir carrier and lead frames included),
// each take at most a given number of bytes. Every part ends on the last whole frame that fits;
// a part holds one frame at least, even where that frame alone is larger. No part is empty, so
// a remainder never becomes an empty or header-only piece. With a tag in front of every part,
// the tag counts toward the part's size too (Tagged).

#include "CFramePieceTag.h"

#include <cstdint>
#include <utility>
#include <vector>

class CFramePieceWriter;

class CFrameSizeParts final {
public:
    // [first, endExclusive) timeline frame ranges covering the whole timeline; none for an empty
    // timeline or a size below 1.
    static std::vector<std::pair<int, int>> Of(const CFramePieceWriter &writer, int64_t partBytes);
    // The parts of Of when every part carries `tag` in front: a part's file (tag included)
    // never takes more than `partBytes` unless its one frame and the tag do. A tag that would
    // take more than half the size is written without the source's cover and other frames
    // (`level` TextsOnly), and left out (None) when even that would, so that parts keep most of
    // their bytes for the audio.
    static std::vector<std::pair<int, int>> Tagged(const CFramePieceWriter &writer,
                                                   const CFramePieceTag &tag, int64_t partBytes,
                                                   CFramePieceTag::Level &level);
    // At least as many parts as Tagged gives a file of `fileBytes` bytes (for a question asked
    // before the file is read): every part but the last takes at least half the size (the
    // most a tag leaves it) less a frame and a piece's additions from the source.
    static uint64_t MostParts(uint64_t fileBytes, int64_t partBytes);
    // What a piece may add to its frames, and the largest frame, together (bytes).
    static constexpr int64_t kSlack = 8192;
};
