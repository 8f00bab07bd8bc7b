// SPDX-License-Identifier: GPL-3.0-or-later
#include "CBatchSplit.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CFailedFiles.h"
#include "CFileSplitter.h"
#include "CPartNames.h"

bool CBatchSplit::Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                      uint64_t partSize, bool resetPosition, CFileSplitter &splitter, CBatchSink &sink,
                      const std::vector<std::string> &names, BatchSplitResult *result)
{
    BatchSplitResult local;
    BatchSplitResult &out = result ? *result : local;
    out = BatchSplitResult();
    // Files of the same name from different folders must not write over each other's parts.
    const std::vector<std::string> partNames = names.size() == paths.size() ? names : CPartNames::Of(paths);

    if (outputFolder.empty() && !paths.empty()) {
        out.stopped = true;
        sink.Report({ BatchTexts::OutputFolderEmpty, BatchTexts::CaptionError, BatchIcon::Error, false });
        return false;
    }
    sink.SetRange(0, int(paths.size()));
    if (resetPosition)
        sink.SetPosition(0);
    CFailedFiles failed;
    size_t row = 0;
    std::string path = paths.empty() ? std::string() : paths[0];
    while (!path.empty()) {
        // The files after this one are still to be read: no part may replace them.
        const std::vector<std::string> later(paths.begin() + long(row) + 1, paths.end());
        const bool done = splitter.Split(outputFolder, path, partSize, sink, later, partNames[row]);
        out.written.insert(out.written.end(), splitter.Written().begin(), splitter.Written().end());
        // A read or write error was reported as stopping the operation, and a stop request
        // ends it silently: no further file and no closing report.
        if (splitter.StopsBatch()) {
            out.stopped = true;
            out.failed.push_back(path);
            return false;
        }
        if (!done)
            failed.Add(path, splitter.FailureReason());
        ++row;
        path = row < paths.size() ? paths[row] : std::string();
        sink.SetPosition(int(row));
    }
    out.failed = failed.Paths();
    if (!failed.Empty()) {
        sink.Report(failed.Summary(paths.size()));
        return false;
    }
    sink.Report({ BatchTexts::CutDone, BatchTexts::CaptionDone, BatchIcon::Information, false });
    return true;
}
