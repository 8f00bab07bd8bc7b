// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameMerge.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CExactJoin.h"
#include "CExactPlan.h"
#include "CExactSource.h"
#include "CExactWriter.h"
#include "CFileTools.h"
#include "CFrameJobSteps.h"
#include "CFramePieceTag.h"
#include "CFrameTimeline.h"
#include "CFreeFormatScan.h"
#include "CMerger.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "FileAccess.h"
#include "FrameTexts.h"

#include <memory>

namespace {

// Whole frames of every input as they are, when one of them is free format; false when there
// is none (the clean join handles the rest).
bool PlainWhenFreeFormat(const std::vector<std::string> &paths, const std::string &outPath,
                         const ExactOptions &options, ExactOutcome &outcome, bool &handled)
{
    // Stays false when no input is free format, which tells Run to use CExactJoin; set true once
    // this function owns the outcome.
    handled = false;
    // Held through unique_ptr so each file and timeline keeps its address as the vectors grow, and
    // the references taken from them stay valid.
    std::vector<std::unique_ptr<CMp3File>> files;
    std::vector<std::unique_ptr<CFrameTimeline>> timelines;
    std::string freeName;
    for (const std::string &path : paths) {
        files.push_back(std::make_unique<CMp3File>(path));
        CMp3File &file = *files.back();
        // An input that cannot be opened ends the merge here, marked handled so the join is not
        // tried on it.
        if (file.Fd() < 0) {
            outcome.error = FrameTexts::OpenFailed(path, FileAccess::ErrorText(file.OpenError()));
            handled = true;
            return false;
        }
        // Only the start of each input is looked at here: where the index's first frame lies,
        // and whether a free-format stream comes before it.
        CMp3Frame &cursor = file.Cursor();
        cursor.SeekToStart();
        // -1 when the cursor finds no header.
        const int64_t firstIndexed = cursor.FindHeader() ? cursor.FrameStart() : -1;
        std::vector<CFreeFormatScan::Frame> frames;
        uint8_t header[4];
        // Only the first free-format input is named; once one is found the scan is skipped for the
        // rest, though every input is still opened.
        if (freeName.empty()
            && CFreeFormatScan::Scan(file, firstIndexed, file.FileSize(), frames, header))
            freeName = path;
    }
    if (freeName.empty())
        return false;
    handled = true;
    // Only now, with a free-format input found, is every file scanned fully and given a timeline.
    for (const auto &file : files) {
        file->Scan();
        timelines.push_back(std::make_unique<CFrameTimeline>(*file));
    }
    std::vector<std::unique_ptr<CExactSource>> sources;
    CExactPlan plan;
    // The note names the free-format file and warns that the whole frames were joined as they are
    // without a new header, which some players may not play correctly.
    plan.SetNote("文件 " + freeName + " 使用自由格式码率，各文件的整帧已按原样拼接，未写入新的文件头；"
                 "部分播放器可能无法正确播放合并结果。");
    for (const auto &timeline : timelines) {
        sources.push_back(std::make_unique<CExactSource>(timeline->File()));
        const int input = plan.AddInput(sources.back().get());
        // Every frame of each input is copied by offset and length, inputs in list order, nothing
        // re-encoded.
        for (int i = 0; i < timeline->Count(); ++i)
            plan.AddCopiedFrame(input, timeline->Offset(i), timeline->Length(i));
    }
    // The same options carry the first input's tag and the progress and cancel callback.
    return CExactWriter::Write(plan, outPath, options, &outcome);
}

} // namespace

bool CFrameMerge::Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                      CBatchSink &sink, const FrameJobControl &control, FrameJobResult *result)
{
    FrameJobResult local;
    FrameJobResult &out = result ? *result : local;
    // Cleared so a reused result holds nothing from a previous job.
    out = FrameJobResult();
    if (outputFolder.empty()) {
        CFrameJobSteps::Fail(sink, BatchTexts::MergeFolderEmpty);
        return false;
    }
    if (paths.empty()) {
        CFrameJobSteps::Fail(sink, FrameTexts::NoFiles);
        return false;
    }
    out.folder = CFileTools::EnsureFolder(outputFolder);
    const std::string outPath = CMerger::OutputPath(out.folder.substr(0, out.folder.size() - 1));
    // No input may be the output file, since the merge would overwrite a file it reads.
    for (const std::string &path : paths) {
        if (CFileTools::SameFile(outPath, path)) {
            CFrameJobSteps::Fail(sink, BatchTexts::MergeOverSource);
            return false;
        }
    }
    constexpr int kSteps = 1000;
    ExactOptions options = CFrameJobSteps::Options(sink, kSteps, control, out);
    // The result takes the first input's tags (its track number left out).
    options.leader = CFramePieceTag::Of(paths.front()).For();
    ExactOutcome outcome;
    bool handled = false;
    // The free-format path runs first; only when it did not take the job does the frame-exact join
    // write the output.
    bool ok = PlainWhenFreeFormat(paths, outPath, options, outcome, handled);
    if (!handled)
        ok = CExactJoin::Write(paths, outPath, options, &outcome);
    if (!ok) {
        CFrameJobSteps::Stopped(sink, out, outcome);
        return false;
    }
    out.written.push_back(outPath);
    sink.FileWritten(outPath);
    sink.SetPosition(kSteps);
    // A writer note is both kept in the result and shown as a warning.
    if (!outcome.note.empty()) {
        out.notes.push_back(outcome.note);
        sink.Report({outcome.note, FrameTexts::CaptionNote, BatchIcon::Warning, false});
    }
    sink.Report({BatchTexts::MergeDone, BatchTexts::CaptionDone, BatchIcon::Information, false});
    return true;
}
