// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMerger.h"

#include "BatchTexts.h"
#include "CFileHandle.h"
#include "CFileTools.h"
#include "CMp3FileInfo.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// Builds the refusal message that Prepare returns: caption "错误", the error icon, and the failure
// kind, path and errno when they are given.
CBatchMessage Refusal(const char *text, BatchFailure failure = BatchFailure::None, const std::string &path = {},
                      int error = 0)
{
    return { text, BatchTexts::CaptionError, BatchIcon::Error, false, failure, path, error };
}

// Reports a refusal straight to the sink; Run uses it for failures that come after Prepare.
void Fail(CBatchSink &sink, const char *text, BatchFailure failure = BatchFailure::None,
          const std::string &path = {}, int error = 0)
{
    sink.Report(Refusal(text, failure, path, error));
}

} // namespace

std::string CMerger::OutputPath(const std::string &outputFolder)
{
    // For "out/" this gives "out//merge.mp3"; stat and SamePlace's normalising both still treat it
    // as the same file.
    return outputFolder + "/merge.mp3";
}

CBatchMessage CMerger::Prepare(const std::vector<std::string> &paths, const std::string &outputFolder)
{
    // These two checks come before MakeFolder, so a job refused for them creates no folder.
    if (outputFolder.empty())
        return Refusal(BatchTexts::MergeFolderEmpty);
    if (paths.empty())
        return Refusal(BatchTexts::ListEmpty);
    if (const int error = CFileTools::MakeFolder(outputFolder); error != 0)
        return Refusal(BatchTexts::FolderNotCreated, BatchFailure::Folder, outputFolder, error);
    // Creating the output would replace a file that is still to be joined.
    const std::string outPath = OutputPath(outputFolder);
    for (const std::string &path : paths) {
        // SameFile catches an input that is the existing output through a link; SamePlace catches
        // a listed path that names the output location even when no file is there yet.
        if (CFileTools::SameFile(outPath, path) || CFileTools::SamePlace(outPath, path))
            return Refusal(BatchTexts::MergeOverSource);
    }
    // Every input is readable and holds a frame: no merge stops half-way on a file that could
    // have been seen before, and none writes bytes without audio.
    for (const std::string &path : paths) {
        // Each input is opened only for the check and closed at the end of the loop body; Run
        // opens each one again.
        CFileHandle source;
        if (!source.OpenRead(path))
            return Refusal(BatchTexts::MergeSourceError, BatchFailure::SourceOpen, path, source.Error());
        if (!CMp3FileInfo::HasFrames(source))
            return Refusal(BatchTexts::MergeNoAudio, BatchFailure::NoAudio, path);
    }
    // An empty text means the merge may run; Run tests exactly that.
    return {};
}

bool CMerger::Run(const std::vector<std::string> &paths, const std::string &outputFolder, CBatchSink &sink)
{
    if (const CBatchMessage refused = Prepare(paths, outputFolder); !refused.text.empty()) {
        sink.Report(refused);
        return false;
    }
    const std::string outPath = OutputPath(outputFolder);
    CFileHandle out;
    // The new file is written beside merge.mp3, so an existing output stays untouched until Commit
    // succeeds.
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
    // The range counts files and the position is 1-based per file; byte progress within a file
    // goes through FileProgress.
    sink.SetRange(0, int(paths.size()));
    std::vector<char> block(kBlock);
    for (size_t i = 0; i < paths.size(); ++i) {
        sink.SetPosition(int(i + 1));
        CFileHandle source;
        struct stat st {};
        // errno is read only when the open succeeded and fstat failed; a failed open gives the
        // handle's kept error.
        if (!source.OpenRead(paths[i]) || ::fstat(source.Fd(), &st) != 0)
            return abandon(BatchTexts::MergeSourceError, BatchFailure::SourceOpen, paths[i],
                           source.IsOpen() ? errno : source.Error());
        const uint64_t total = uint64_t(st.st_size);
        uint64_t done = 0;
        for (;;) {
            // The file is read until Read returns 0, so bytes added while it is being read are
            // joined too; only a file that got shorter is refused below.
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
        // The input got shorter while it was read: the merge would miss its end.
        if (done < total)
            return abandon(BatchTexts::SourceShrank, BatchFailure::Read, paths[i], 0);
    }
    // On a failed Commit the output file has already removed the new file; abandon then only
    // reports the failure.
    if (!out.Commit())
        return abandon(BatchTexts::WriteError, BatchFailure::Write, outPath, out.Error());
    sink.FileWritten(outPath);
    sink.Report({ BatchTexts::MergeDone, BatchTexts::CaptionDone, BatchIcon::Information, false });
    return true;
}
