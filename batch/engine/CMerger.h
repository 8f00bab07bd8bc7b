#pragma once
// Joins the listed files, in list order, into "merge.mp3" in the output folder: a plain byte
// concatenation in 102400-byte blocks; tags stay where they stood and nothing is re-measured.

#include <string>
#include <vector>

class CBatchSink;

class CMerger final
{
public:
    static constexpr size_t kBlock = 102400;

    static std::string OutputPath(const std::string &outputFolder);
    // Runs the merge and reports the outcome; true when every file was joined.
    static bool Run(const std::vector<std::string> &paths, const std::string &outputFolder, CBatchSink &sink);
};
