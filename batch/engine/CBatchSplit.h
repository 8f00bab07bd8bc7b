#pragma once
// The batch loop of the split pages: splits every listed file in list order with one part size,
// moving the progress bar one step per file, and ends with the done message even when single
// files failed (their failures were reported by the splitter). A read or write error or a stop
// request ends the loop at once, without the done message.

#include <cstdint>
#include <string>
#include <vector>

class CBatchSink;
class CFileSplitter;

class CBatchSplit final
{
public:
    // `resetPosition`: set the progress position to 0 before the first file (the time page does).
    static void Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                    uint64_t partSize, bool resetPosition, CFileSplitter &splitter, CBatchSink &sink);
};
