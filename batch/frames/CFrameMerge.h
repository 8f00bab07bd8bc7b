// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Merge of the frame-accurate mode: the clean join of the listed files into "merge.mp3" (one new
// header frame, the inputs' header frames dropped, adjacent exact pieces rejoined byte for
// byte; CExactJoin). When an input is a free-format stream, the whole frames of every input are
// joined as they are. The result is headed by the first input's tags as an ID3v2 tag
// (CFramePieceTag). A failed or cancelled merge leaves no merge.mp3 behind.

#include "FrameTypes.h"

#include <string>
#include <vector>

class CBatchSink;

class CFrameMerge final {
public:
    // Joins `paths` in list order; reports as today's merge. True when done.
    static bool Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                    CBatchSink &sink, const FrameJobControl &control = {},
                    FrameJobResult *result = nullptr);
};
