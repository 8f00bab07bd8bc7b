// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Split to the frame, for every listed file on its own frames: parts of a fixed length (part k
// runs from the frame boundary nearest k*N to the one nearest (k+1)*N on the player's clock, so
// every part is N within one frame and the edges never drift; the last part holds the rest, and
// a rest shorter than one frame goes to the part before it), K equal parts (edges nearest
// k*length/K), or parts of at most a number of bytes, each ending on the last whole frame that
// fits (CFrameSizeParts). Parts are exact pieces named as today's split names them ("n__name",
// with CPartNames' names), each headed by the source's tags with the track number "n/N"
// (CFramePieceTag); by size, that tag counts toward the part's size. A file that cannot be read or holds no frame is skipped with a
// message and the job ends with a report that names it; a write failure stops the batch.

#include "FrameTypes.h"

#include <string>
#include <utility>
#include <vector>

class CBatchSink;
class CFramePieceWriter;
class CFrameTimeline;

class CFrameSplit final {
public:
    // The parts of one timeline by time as [first, endExclusive) frame ranges (none for an
    // empty one, an invalid request or a split by size); no part is empty.
    static std::vector<std::pair<int, int>> Parts(const CFrameTimeline &timeline,
                                                  const FrameSplitRequest &request);
    // The same for every mode, by size too (parts without a tag in front).
    static std::vector<std::pair<int, int>> Parts(const CFramePieceWriter &writer,
                                                  const FrameSplitRequest &request);
    // Splits `paths` in list order into `outputFolder`. Progress runs over all files, 1000
    // steps per file. `names`: the part names of the sources (CPartNames over the list the user
    // made); empty to take CPartNames over `paths`. Ends with today's done message when every
    // file was split, with the report of the failed files when some were skipped; true only in
    // the first case.
    static bool Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                    const FrameSplitRequest &request, CBatchSink &sink,
                    const FrameJobControl &control = {}, FrameJobResult *result = nullptr,
                    const std::vector<std::string> &names = {});
};
