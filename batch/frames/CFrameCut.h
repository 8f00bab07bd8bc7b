// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cuts one time range out of a file into "Cut_" plus its name, to the frame: the output runs
// from the frame boundary nearest the start time to the one nearest the end time on the player's
// clock (CFrameTimeline), so each edge lies within half a frame of the asked time (a range
// shorter than that keeps the frame it starts in). The output keeps the source's tags as an ID3v2
// tag in front (CFramePieceTag). Reports through a CBatchSink as today's cut.

#include "FrameTypes.h"

#include <cstdint>
#include <string>

class CBatchSink;
class CFrameTimeline;

struct FrameCutRequest {
    std::string sourcePath;
    int64_t start = 0; // hundredths
    int64_t end = 0;   // hundredths; past the file's end means "to the end"
    std::string outputFolder;
};

class CFrameCut final {
public:
    // The timeline frames [first, endExclusive) for a range in hundredths (see above).
    static void Frames(const CFrameTimeline &timeline, int64_t start, int64_t end, int &first,
                       int &endExclusive);
    // Runs the cut and reports the outcome; true when it finished with the done message.
    static bool Run(const FrameCutRequest &request, CBatchSink &sink,
                    const FrameJobControl &control = {}, FrameJobResult *result = nullptr);
};
