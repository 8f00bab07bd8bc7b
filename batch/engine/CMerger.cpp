#include "CMerger.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CFileHandle.h"
#include "CFileTools.h"

namespace {

void Fail(CBatchSink &sink, const char *text)
{
    sink.Report({ text, BatchTexts::CaptionError, BatchIcon::Error, false });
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
        Fail(sink, BatchTexts::MergeTargetError);
        return false;
    }
    sink.SetRange(0, int(paths.size()));
    std::vector<char> block(kBlock);
    for (size_t i = 0; i < paths.size(); ++i) {
        sink.SetPosition(int(i + 1));
        CFileHandle source;
        if (!source.OpenRead(paths[i])) {
            Fail(sink, BatchTexts::MergeSourceError);
            return false;
        }
        for (;;) {
            const int64_t n = source.Read(block.data(), block.size());
            if (n < 0) {
                Fail(sink, BatchTexts::ReadError);
                return false;
            }
            if (n == 0)
                break;
            if (!out.Write(block.data(), size_t(n))) {
                Fail(sink, BatchTexts::WriteError);
                return false;
            }
        }
    }
    out.Close();
    sink.Report({ BatchTexts::MergeDone, BatchTexts::CaptionDone, BatchIcon::Information, false });
    return true;
}
