// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cuts one time range out of a file into "Cut_" plus its name: start offset and length are found
// by proportion of the file size to the playing time and rounded to whole 1024-byte blocks.
// It owns no file beyond one run and reports through a CBatchSink.

#include <cstdint>
#include <string>

class CBatchSink;

struct CutRequest
{
    std::string sourcePath;
    uint64_t sourceSize = 0;   // bytes, as the file system gave it when the source was chosen
    uint32_t duration = 0;     // hundredths of a second, from the scan of the source
    uint32_t start = 0;        // hundredths
    uint32_t end = 0;          // hundredths
    std::string outputFolder;
};

class CCutRange final
{
public:
    static constexpr int64_t kBlock = 1024;

    // Start offset B and length L in bytes; a negative length (end before start) means "to the
    // end of the source". Needs a duration above 0.
    static void Offsets(uint64_t size, uint32_t start, uint32_t end, uint32_t duration,
                        uint64_t &offset, int64_t &length);
    // The path of the output file for a source in a folder.
    static std::string OutputPath(const std::string &folder, const std::string &sourcePath);
    // Runs the cut and reports the outcome; true when it finished.
    static bool Run(const CutRequest &request, CBatchSink &sink);
};
