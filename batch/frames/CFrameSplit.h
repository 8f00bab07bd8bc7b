#pragma once
// Split by time, to the frame, for every listed file on its own frames: parts of a fixed length
// (part k runs from the frame holding k*N to the frame holding (k+1)*N, so every part is N
// within one frame and the edges never drift; the last part holds the rest) or K equal parts
// (edges at k*length/K). Parts are named as today's split names them ("n__name"). A file that
// cannot be read is skipped with a message; a write failure stops the batch.

#include "FrameTypes.h"

#include <string>
#include <utility>
#include <vector>

class CBatchSink;
class CFrameTimeline;

class CFrameSplit final {
public:
    // The parts of one timeline as [first, endExclusive) frame ranges (none for an empty one or
    // an invalid request); no part is empty.
    static std::vector<std::pair<int, int>> Parts(const CFrameTimeline &timeline,
                                                  const FrameSplitRequest &request);
    // Splits `paths` in list order into `outputFolder`. Progress runs over all files, 1000
    // steps per file. Ends with today's done message unless stopped or cancelled.
    static bool Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                    const FrameSplitRequest &request, CBatchSink &sink,
                    const FrameJobControl &control = {}, FrameJobResult *result = nullptr);
};
