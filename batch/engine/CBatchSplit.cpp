#include "CBatchSplit.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CFileSplitter.h"

void CBatchSplit::Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                      uint64_t partSize, bool resetPosition, CFileSplitter &splitter, CBatchSink &sink)
{
    sink.SetRange(0, int(paths.size()));
    if (resetPosition)
        sink.SetPosition(0);
    size_t row = 0;
    std::string path = paths.empty() ? std::string() : paths[0];
    while (!path.empty() && !outputFolder.empty()) {
        // The files after this one are still to be read: no part may replace them.
        const std::vector<std::string> later(paths.begin() + long(row) + 1, paths.end());
        splitter.Split(outputFolder, path, partSize, sink, later);
        // A read or write error was reported as stopping the operation, and a stop request
        // ends it silently: no further file and no done message.
        if (splitter.StopsBatch())
            return;
        ++row;
        path = row < paths.size() ? paths[row] : std::string();
        sink.SetPosition(int(row));
    }
    sink.Report({ BatchTexts::CutDone, BatchTexts::CaptionDone, BatchIcon::Information, false });
}
