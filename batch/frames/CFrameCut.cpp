#include "CFrameCut.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CCutRange.h"
#include "CFileTools.h"
#include "CFramePieceWriter.h"
#include "CFrameTimeline.h"
#include "CMp3File.h"
#include "CTimeEntry.h"
#include "FileAccess.h"
#include "FrameTexts.h"

#include <algorithm>

namespace {

void Fail(CBatchSink &sink, const std::string &text)
{
    sink.Report({text, BatchTexts::CaptionError, BatchIcon::Error, false});
}

} // namespace

void CFrameCut::Frames(const CFrameTimeline &timeline, int64_t start, int64_t end, int &first,
                       int &endExclusive)
{
    const int64_t t = CFrameTimeline::kTicksPerHundredth;
    first = timeline.FrameAt(start * t);
    endExclusive = timeline.FrameAt(end * t);
    // A range inside one frame keeps that frame.
    if (endExclusive <= first)
        endExclusive = std::min(first + 1, timeline.Count());
}

bool CFrameCut::Run(const FrameCutRequest &request, CBatchSink &sink,
                    const FrameJobControl &control, FrameJobResult *result)
{
    FrameJobResult local;
    FrameJobResult &out = result ? *result : local;
    out = FrameJobResult();
    if (request.outputFolder.empty()) {
        Fail(sink, BatchTexts::OutputFolderEmpty);
        return false;
    }
    if (request.sourcePath.empty()) {
        Fail(sink, FrameTexts::NoSource);
        return false;
    }
    CMp3File file(request.sourcePath);
    if (file.Fd() < 0) {
        Fail(sink, FrameTexts::OpenFailed(request.sourcePath, FileAccess::ErrorText(file.OpenError())));
        return false;
    }
    file.Scan();
    const CFrameTimeline timeline(file);
    if (timeline.Empty()) {
        Fail(sink, FrameTexts::NoFrames(request.sourcePath));
        return false;
    }
    const std::string refused = CTimeEntry::CheckRange(request.start, request.end,
                                                       timeline.TotalTicks(), request.sourcePath);
    if (!refused.empty()) {
        Fail(sink, refused);
        return false;
    }
    out.folder = CFileTools::EnsureFolder(request.outputFolder);
    const std::string outPath = CCutRange::OutputPath(out.folder, request.sourcePath);
    if (CFileTools::SameFile(outPath, request.sourcePath)) {
        Fail(sink, BatchTexts::CutOverSource);
        return false;
    }
    int first = 0;
    int end = 0;
    Frames(timeline, request.start, request.end, first, end);

    constexpr int kSteps = 1000;
    sink.SetRange(0, kSteps);
    sink.SetPosition(0);
    int shown = 0;
    ExactOptions options;
    options.progress = [&](int64_t done, int64_t total) {
        const int position = total > 0 ? static_cast<int>(done * kSteps / total) : kSteps;
        if (position != shown)
            sink.SetPosition(shown = position);
        if (control.cancelRequested && control.cancelRequested()) {
            out.cancelled = true;
            return false;
        }
        return true;
    };
    ExactOutcome outcome;
    const CFramePieceWriter writer(timeline);
    if (!writer.Write(first, end, outPath, options, outcome)) {
        if (out.cancelled)
            sink.Report({FrameTexts::Cancelled, BatchTexts::CaptionDone, BatchIcon::Information, false});
        else
            Fail(sink, FrameTexts::Stopped(outcome.error));
        return false;
    }
    out.written.push_back(outPath);
    sink.FileWritten(outPath);
    sink.SetPosition(kSteps);
    if (!outcome.note.empty()) {
        out.notes.push_back(outcome.note);
        sink.Report({outcome.note, FrameTexts::CaptionNote, BatchIcon::Warning, false});
    }
    sink.Report({BatchTexts::CutDone, BatchTexts::CaptionDone, BatchIcon::Information, false});
    return true;
}
