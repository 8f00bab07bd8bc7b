// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameCut.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CCutRange.h"
#include "CFileTools.h"
#include "CFrameJobSteps.h"
#include "CFramePieceTag.h"
#include "CFramePieceWriter.h"
#include "CFrameTimeline.h"
#include "CMp3File.h"
#include "CTimeEntry.h"
#include "FileAccess.h"
#include "FrameTexts.h"

#include <algorithm>

void CFrameCut::Frames(const CFrameTimeline &timeline, int64_t start, int64_t end, int &first,
                       int &endExclusive)
{
    // Ranges arrive in hundredths and the timeline counts in ticks, so both times are scaled
    // before the lookups.
    const int64_t t = CFrameTimeline::kTicksPerHundredth;
    // The frame boundaries nearest both times on the player's clock.
    first = timeline.NearestFrame(start * t);
    endExclusive = timeline.NearestFrame(end * t);
    // A range shorter than a frame keeps the frame it starts in.
    if (endExclusive <= first) {
        // Both edges can snap to one boundary, e.g. start 100 and end 101 hundredths inside one
        // frame; then the frame holding the start is kept alone, and a start at or past the last
        // frame is clamped to that last frame.
        first = std::min(timeline.FrameAt(start * t), timeline.Count() - 1);
        endExclusive = std::min(first + 1, timeline.Count());
    }
}

bool CFrameCut::Run(const FrameCutRequest &request, CBatchSink &sink,
                    const FrameJobControl &control, FrameJobResult *result)
{
    FrameJobResult local;
    FrameJobResult &out = result ? *result : local;
    // A caller's result is cleared first, so fields from an earlier run never survive a failure.
    out = FrameJobResult();
    if (request.outputFolder.empty()) {
        CFrameJobSteps::Fail(sink, BatchTexts::OutputFolderEmpty);
        return false;
    }
    if (request.sourcePath.empty()) {
        CFrameJobSteps::Fail(sink, FrameTexts::NoSource);
        return false;
    }
    CMp3File file(request.sourcePath);
    if (file.Fd() < 0) {
        CFrameJobSteps::Fail(sink, FrameTexts::OpenFailed(request.sourcePath, FileAccess::ErrorText(file.OpenError())));
        return false;
    }
    // Scanned before a timeline is built on it, the same order CFrameLength and the merge use.
    file.Scan();
    const CFrameTimeline timeline(file);
    if (timeline.Empty()) {
        CFrameJobSteps::Fail(sink, FrameTexts::NoFrames(request.sourcePath));
        return false;
    }
    // Checked against the timeline's total ticks, so the times are judged on the same clock the
    // frames are chosen by; a non-empty text is the refusal.
    const std::string refused = CTimeEntry::CheckRange(request.start, request.end,
                                                       timeline.TotalTicks(), request.sourcePath);
    if (!refused.empty()) {
        CFrameJobSteps::Fail(sink, refused);
        return false;
    }
    if (const int error = CFileTools::MakeFolder(request.outputFolder); error != 0) {
        // This failure is reported with the folder and its error code rather than through Fail.
        sink.Report({BatchTexts::FolderNotCreated, BatchTexts::CaptionError, BatchIcon::Error, false,
                     BatchFailure::Folder, request.outputFolder, error});
        return false;
    }
    out.folder = CFileTools::WithSeparator(request.outputFolder);
    const std::string outPath = CCutRange::OutputPath(out.folder, request.sourcePath);
    // A cut whose output path is the source file itself is refused before anything is written.
    if (CFileTools::SameFile(outPath, request.sourcePath)) {
        CFrameJobSteps::Fail(sink, BatchTexts::CutOverSource);
        return false;
    }
    int first = 0;
    int end = 0;
    Frames(timeline, request.start, request.end, first, end);
    // Refuses a range that yields no frame instead of writing an empty file.
    if (end <= first) {
        CFrameJobSteps::Fail(sink, BatchTexts::RangeNoAudio);
        return false;
    }

    // Progress is shown as 1000 steps of the whole write.
    constexpr int kSteps = 1000;
    ExactOptions options = CFrameJobSteps::Options(sink, kSteps, control, out);
    // The cut keeps the source's tags, as an ID3v2 tag in front of its header frame.
    options.leader = CFramePieceTag::Of(request.sourcePath).For();
    ExactOutcome outcome;
    const CFramePieceWriter writer(timeline);
    // False means cancelled or failed; Stopped tells the two apart by out.cancelled.
    if (!writer.Write(first, end, outPath, options, outcome)) {
        CFrameJobSteps::Stopped(sink, out, outcome);
        return false;
    }
    out.written.push_back(outPath);
    sink.FileWritten(outPath);
    sink.SetPosition(kSteps);
    // A writer note is kept in the result and also shown as a warning before the done message.
    if (!outcome.note.empty()) {
        out.notes.push_back(outcome.note);
        sink.Report({outcome.note, FrameTexts::CaptionNote, BatchIcon::Warning, false});
    }
    sink.Report({BatchTexts::CutDone, BatchTexts::CaptionDone, BatchIcon::Information, false});
    return true;
}
