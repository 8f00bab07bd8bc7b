// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small input and result structs of the exact writers (CExactPiece, CExactJoin): what a
// caller may pass along (progress and cancel, an ID3v2 tag in front, a trailer such as an
// ID3v1 block) and what it gets
// back (whether the output is exact, a note for the user, the counts written).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ExactOptions {
    // Called after each block written with the bytes done and the bytes to write; returning
    // false cancels (the partial output is removed). May be empty.
    std::function<bool(int64_t done, int64_t total)> progress;
    // Bytes appended after the audio (an ID3v1 block, for example); outside the header's counts.
    std::vector<uint8_t> trailer;
    // Bytes put in front of the header frame (an ID3v2 tag); outside the header's counts too.
    std::vector<uint8_t> leader;
};

struct ExactOutcome {
    bool exact = false; // written with its own header frame; false for a plain copy
    std::string note;   // for the user, in Chinese; empty when there is nothing to say
    std::string error;  // in Chinese with the file's name; empty on success
    int frames = 0;     // audio frames after the header frame
    int64_t bytes = 0;  // header frame + audio frames (no trailer)
    int delay = 0;      // written encoder delay and padding (exact outputs)
    int padding = 0;
};
