#include "CMerger.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CFileHandle.h"
#include "CFileTools.h"

#include <cerrno>

namespace {

void Fail(CBatchSink &sink, const char *text, BatchFailure failure = BatchFailure::None,
          const std::string &path = {}, int error = 0)
{
    sink.Report({ text, BatchTexts::CaptionError, BatchIcon::Error, false, failure, path, error });
}

} // namespace

std::string CMerger::OutputPath(const std::string &outputFolder)
{
    return outputFolder + "/merge.mp3";
}

bool CMerger::Run(const std::vector<std::string> &paths, const std::string &outputFolder, CBatchSink &sink)
{
    if (outputFolder.empty()) {
        Fail(sink, BatchTexts::MergeFolderEmpty);
        return false;
    }
    const std::string outPath = OutputPath(outputFolder);
    // Creating the output would empty a file that is still to be joined.
    for (const std::string &path : paths) {
        if (CFileTools::SameFile(outPath, path)) {
            Fail(sink, BatchTexts::MergeOverSource);
            return false;
        }
    }
    CFileHandle out;
    if (!out.Create(outPath)) {
        Fail(sink, BatchTexts::MergeTargetError, BatchFailure::TargetCreate, outPath, out.Error());
        return false;
    }
    // Every failure after this point abandons the unfinished output, which is removed.
    const auto abandon = [&](const char *text, BatchFailure failure, const std::string &path, int error) {
        out.Close();
        if (text)
            Fail(sink, text, failure, path, error);
        return false;
    };
    sink.SetRange(0, int(paths.size()));
    std::vector<char> block(kBlock);
    for (size_t i = 0; i < paths.size(); ++i) {
        sink.SetPosition(int(i + 1));
        CFileHandle source;
        if (!source.OpenRead(paths[i]))
            return abandon(BatchTexts::MergeSourceError, BatchFailure::SourceOpen, paths[i], source.Error());
        const uint64_t total = CFileTools::FileSize(paths[i]);
        uint64_t done = 0;
        for (;;) {
            const int64_t n = source.Read(block.data(), block.size());
            if (n < 0)
                return abandon(BatchTexts::ReadError, BatchFailure::Read, paths[i], errno);
            if (n == 0)
                break;
            if (!out.Write(block.data(), size_t(n)))
                return abandon(BatchTexts::WriteError, BatchFailure::Write, outPath, errno);
            done += uint64_t(n);
            sink.FileProgress(done, total);
            if (sink.StopRequested())
                return abandon(nullptr, BatchFailure::None, {}, 0);
        }
    }
    if (!out.Commit())
        return abandon(BatchTexts::WriteError, BatchFailure::Write, outPath, out.Error());
    sink.FileWritten(outPath);
    sink.Report({ BatchTexts::MergeDone, BatchTexts::CaptionDone, BatchIcon::Information, false });
    return true;
}
