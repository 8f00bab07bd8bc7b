// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch loop of the split pages: splits every listed file in list order with one part size,
// moving the progress bar one step per file. A file that fails is reported by the splitter and
// the loop goes on; the job then ends with a report that names every failed file instead of
// the done message. A read or write error, an output folder that takes no files or a stop
// request ends the loop at once, without either.

#include <cstdint>
#include <string>
#include <vector>

class CBatchSink;
class CFileSplitter;

// What a batch split did: the parts written and the sources that failed, in list order.
struct BatchSplitResult
{
    std::vector<std::string> written;
    std::vector<std::string> failed;
    bool stopped = false; // ended early (see above)
};

class CBatchSplit final
{
public:
    // `resetPosition`: set the progress position to 0 before the first file (the time page does).
    // `names`: the part names of the sources (CPartNames over the list the user made); empty to
    // take CPartNames over `paths`. True when every file was split.
    static bool Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                    uint64_t partSize, bool resetPosition, CFileSplitter &splitter, CBatchSink &sink,
                    const std::vector<std::string> &names = {}, BatchSplitResult *result = nullptr);
};
