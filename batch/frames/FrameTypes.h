// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small input and result structs of Tamsor's frame-accurate jobs (CFrameCut, CFrameSplit,
// CFrameMerge): how a caller cancels, and what it gets back (the files written, their folder,
// notes for the user).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FrameJobControl {
    // Polled between blocks of every output; returning true stops the job (the output being
    // written is removed, outputs already finished stay). May be empty.
    std::function<bool()> cancelRequested;
};

struct FrameJobResult {
    std::vector<std::string> written; // outputs finished, in order
    std::string folder;               // the output folder (with a trailing separator)
    std::vector<std::string> notes;   // Chinese, for the user (plain copies and similar)
    std::vector<std::string> failed;  // sources of a batch that were skipped, in list order
    bool cancelled = false;
};

// How a split divides each file: parts of a fixed length, a number of equal parts, or parts of
// at most a number of bytes.
struct FrameSplitRequest {
    enum class Mode { PartLength, EqualParts, PartBytes };
    Mode mode = Mode::PartLength;
    int64_t partHundredths = 0; // PartLength: 1 s ... 24 h
    int parts = 0;              // EqualParts: 1 ... kMaxEqualParts
    int64_t partBytes = 0;      // PartBytes: 1 or more
};
