#include "SaveJob.h"

#include "CNameComposer.h"

SaveJob SaveJob::Make(const std::vector<std::pair<int, int>> &ranges, CMp3File *file,
                      const QString &sourcePath, const QString &outputFolder)
{
    SaveJob job;
    job.segments.reserve(ranges.size());
    for (const auto &[first, last] : ranges)
        job.segments.emplace_back(first, last, true);
    job.file = file;
    job.outputFolder = outputFolder;
    job.baseName = CNameComposer::BaseNameOf(sourcePath);
    job.nameTokens = CNameComposer::DefaultTokens();
    return job;
}
