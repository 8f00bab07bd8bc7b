// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Joins the listed files, in list order, into "merge.mp3" in the output folder: a plain byte
// concatenation in 102400-byte blocks; tags stay where they stood and nothing is re-measured.
// Before anything is written the job is checked: the folder is made, and a list that holds the
// output itself, a file that cannot be read or one without a single MP3 frame is refused.

#include "CBatchSink.h"

#include <string>
#include <vector>

class CMerger final
{
public:
    static constexpr size_t kBlock = 102400;

    static std::string OutputPath(const std::string &outputFolder);
    // Checks a merge of `paths` into `outputFolder` (making the folder) before the window asks
    // to replace an existing output: a message with empty text when it may run, else the
    // refusal (caption "错误"). Both modes of the merge page use it.
    static CBatchMessage Prepare(const std::vector<std::string> &paths, const std::string &outputFolder);
    // Runs the merge and reports the outcome; true when every file was joined.
    static bool Run(const std::vector<std::string> &paths, const std::string &outputFolder, CBatchSink &sink);
};
