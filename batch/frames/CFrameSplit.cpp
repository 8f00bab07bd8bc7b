// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameSplit.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CFailedFiles.h"
#include "CFileSplitter.h"
#include "CFileTools.h"
#include "CFrameJobSteps.h"
#include "CFramePieceTag.h"
#include "CFramePieceWriter.h"
#include "CFrameSizeParts.h"
#include "CFrameTimeline.h"
#include "CMp3File.h"
#include "CTimeEntry.h"
#include "FileAccess.h"
#include "FrameTexts.h"
#include "CPartNames.h"

#include <algorithm>

namespace {

// The progress range is the file count times this, capped at 2,000,000 files so the product stays
// within an int.
constexpr int kStepsPerFile = 1000;

// Frame edges nearest the given times (ticks on the player's clock, ascending, the first 0):
// ranges between distinct edges, the last one running to the end. A last range that plays less
// than one frame is added to the one before it.
std::vector<std::pair<int, int>> Between(const CFrameTimeline &timeline,
                                         const std::vector<int64_t> &edges)
{
    std::vector<std::pair<int, int>> parts;
    int from = 0;
    // edges[0] is the start of the first part, so the loop begins at 1. The pass with k ==
    // edges.size() closes the last part at Count().
    for (size_t k = 1; k <= edges.size(); ++k) {
        const int to = k < edges.size() ? timeline.NearestFrame(edges[k]) : timeline.Count();
        // An edge whose nearest frame equals the previous one is skipped, so no part is ever empty
        // and edges that land close together collapse into one.
        if (to > from) {
            parts.emplace_back(from, to);
            from = to;
        }
    }
    if (parts.size() >= 2) {
        const auto [first, end] = parts.back();
        // This is the length of one frame in ticks, from the last part's first frame. At 1152
        // samples and 44100 Hz it is 1152 * 320 = 368640. The max() keeps a rate of 0 from
        // dividing by zero.
        const int64_t frame = int64_t(timeline.SamplesPerFrame(first))
            * (CFrameTimeline::kTicksPerSecond / std::max(timeline.SampleRate(first), 1));
        // StartTicks(Count()) is the playing length, so a last part that ends the file is measured
        // up to the file's end.
        if (timeline.StartTicks(end) - timeline.StartTicks(first) < frame) {
            parts.pop_back();
            parts.back().second = end;
        }
    }
    return parts;
}

} // namespace

std::vector<std::pair<int, int>> CFrameSplit::Parts(const CFrameTimeline &timeline,
                                                    const FrameSplitRequest &request)
{
    const int64_t total = timeline.TotalTicks();
    std::vector<int64_t> edges;
    if (timeline.Empty() || total <= 0)
        return {};
    if (request.mode == FrameSplitRequest::Mode::PartLength) {
        if (request.partHundredths < CTimeEntry::kMinPartHundredths
            || request.partHundredths > CTimeEntry::kMaxPartHundredths)
            return {};
        // Edges fall at 0, step, 2*step, and so on while below the total, so a length of exactly N
        // steps gives N edges and N parts.
        const int64_t step = request.partHundredths * CFrameTimeline::kTicksPerHundredth;
        for (int64_t t = 0; t < total; t += step)
            edges.push_back(t);
    } else if (request.mode == FrameSplitRequest::Mode::EqualParts) {
        const int k = request.parts;
        if (k < 1 || k > CTimeEntry::kMaxEqualParts)
            return {};
        for (int i = 0; i < k; ++i)
            edges.push_back(total / k * i + total % k * i / k);
    } else {
        // A split by size has no time edges, so this overload gives no parts for it.
        return {};
    }
    return Between(timeline, edges);
}

std::vector<std::pair<int, int>> CFrameSplit::Parts(const CFramePieceWriter &writer,
                                                    const FrameSplitRequest &request)
{
    if (request.mode == FrameSplitRequest::Mode::PartBytes)
        return CFrameSizeParts::Of(writer, request.partBytes);
    return Parts(writer.Timeline(), request);
}

bool CFrameSplit::Run(const std::vector<std::string> &paths, const std::string &outputFolder,
                      const FrameSplitRequest &request, CBatchSink &sink,
                      const FrameJobControl &control, FrameJobResult *result,
                      const std::vector<std::string> &names)
{
    FrameJobResult local;
    // When the caller passes no result, a local one takes the writes. Either way it is cleared
    // before anything is reported.
    FrameJobResult &out = result ? *result : local;
    out = FrameJobResult();
    if (outputFolder.empty()) {
        CFrameJobSteps::Fail(sink, BatchTexts::OutputFolderEmpty);
        return false;
    }
    if (paths.empty()) {
        CFrameJobSteps::Fail(sink, FrameTexts::NoFiles);
        return false;
    }
    // The request is checked before the folder is made, so an invalid request leaves no new folder
    // behind.
    bool valid = false;
    switch (request.mode) {
    case FrameSplitRequest::Mode::PartLength:
        valid = request.partHundredths >= CTimeEntry::kMinPartHundredths
            && request.partHundredths <= CTimeEntry::kMaxPartHundredths;
        break;
    case FrameSplitRequest::Mode::EqualParts:
        valid = request.parts >= 1 && request.parts <= CTimeEntry::kMaxEqualParts;
        break;
    case FrameSplitRequest::Mode::PartBytes:
        valid = request.partBytes >= 1;
        break;
    }
    if (!valid) {
        CFrameJobSteps::Fail(sink, request.mode == FrameSplitRequest::Mode::PartBytes
                                       ? BatchTexts::SplitSizeZero
                                       : BatchTexts::SplitTimeZero);
        return false;
    }
    // MakeFolder gives 0 on success. Any other value is passed on with the report.
    if (const int error = CFileTools::MakeFolder(outputFolder); error != 0) {
        sink.Report({BatchTexts::FolderNotCreated, BatchTexts::CaptionError, BatchIcon::Error, false,
                     BatchFailure::Folder, outputFolder, error});
        return false;
    }
    // The folder is stored with its separator so PartPath can append part names to it directly.
    out.folder = CFileTools::WithSeparator(outputFolder);
    // Files of the same name from different folders must not write over each other's parts.
    const std::vector<std::string> partNames
        = names.size() == paths.size() ? names : CPartNames::Of(paths);
    sink.SetRange(0, int(std::min<size_t>(paths.size(), 2000000)) * kStepsPerFile);
    sink.SetPosition(0);
    int shown = 0;
    // The sink is touched only when the position really moves, because write callbacks fire far
    // more often than the step changes.
    auto show = [&](int position) {
        if (position != shown)
            sink.SetPosition(shown = position);
    };
    CFailedFiles failed;
    // A skipped file still advances progress to the end of its 1000 steps, so the bar keeps pace
    // with the rows.
    const auto skip = [&](const std::string &path, const std::string &reason, int base) {
        sink.Report({FrameTexts::Skipped(path, reason), BatchTexts::CaptionFailed, BatchIcon::Warning, false});
        failed.Add(path, reason);
        show(base + kStepsPerFile);
    };

    for (size_t row = 0; row < paths.size(); ++row) {
        const std::string &path = paths[row];
        const int base = int(row) * kStepsPerFile;
        CMp3File file(path);
        // A negative descriptor means the open failed; the reason comes from OpenError.
        if (file.Fd() < 0) {
            skip(path, FileAccess::ErrorText(file.OpenError()), base);
            continue;
        }
        // The file is scanned before the timeline is built, which needs a scanned file. The writer
        // refers to the timeline and the timeline to the file, so declaration order fixes their
        // lifetimes.
        file.Scan();
        const CFrameTimeline timeline(file);
        const CFramePieceWriter writer(timeline);
        // Every part keeps the source's tags, with its track number "n/N".
        const CFramePieceTag tag = CFramePieceTag::Of(path);
        CFramePieceTag::Level level = CFramePieceTag::Level::Whole;
        // Only a split by size can lower `level`; the time modes keep the whole tag on every part.
        const std::vector<std::pair<int, int>> parts
            = request.mode == FrameSplitRequest::Mode::PartBytes
            ? CFrameSizeParts::Tagged(writer, tag, request.partBytes, level)
            : Parts(writer, request);
        // With the request already checked, an empty result here means the file holds no audio
        // frame.
        if (parts.empty()) {
            skip(path, BatchTexts::SourceNoAudio, base);
            continue;
        }
        // No part may replace the source or a file the batch still has to read.
        std::string clash;
        for (size_t n = 1; n <= parts.size() && clash.empty(); ++n) {
            const std::string part = CFileSplitter::PartPath(out.folder, partNames[row], n);
            // Only the current and later sources are checked, because earlier ones have already
            // been read and may be overwritten.
            for (size_t later = row; later < paths.size() && clash.empty(); ++later) {
                if (CFileTools::SameFile(part, paths[later]))
                    clash = part;
            }
        }
        if (!clash.empty()) {
            skip(path, FrameTexts::PartOverSource(clash), base);
            continue;
        }

        // The byte span of all audio frames, which the per-part progress is scaled against. Parts
        // are not empty here, so Count() is at least 1.
        const int64_t audioBytes = timeline.Offset(timeline.Count() - 1)
            + timeline.Length(timeline.Count() - 1) - timeline.Offset(0);
        std::string note;
        for (size_t n = 0; n < parts.size(); ++n) {
            const int first = parts[n].first;
            const int end = parts[n].second;
            const int64_t before = timeline.Offset(first) - timeline.Offset(0);
            const int64_t part = timeline.Offset(end - 1) + timeline.Length(end - 1)
                - timeline.Offset(first);
            ExactOptions options = CFrameJobSteps::Options(
                [&](int64_t done, int64_t total) {
                    // Progress for the file is the source bytes before this part, plus the share
                    // of this part the writer reports done. For 10,000,000 audio bytes and a
                    // 2,000,000-byte part at 4,000,000, half done gives 5,000,000, which is base +
                    // 500.
                    const int64_t at = before + (total > 0 ? done * part / total : part);
                    show(base + int(audioBytes > 0 ? at * kStepsPerFile / audioBytes : 0));
                },
                control, out);
            // Each part gets its own "n/N" tag at the level chosen for the whole file. It is empty
            // when the source has no tag or the level is None.
            options.leader = tag.For(int(n + 1), int(parts.size()), level);
            ExactOutcome outcome;
            const std::string partPath = CFileSplitter::PartPath(out.folder, partNames[row], n + 1);
            // A write failure ends the whole batch at once. Parts already written stay listed in
            // out.written, and no failed-files report follows.
            if (!writer.Write(first, end, partPath, options, outcome)) {
                CFrameJobSteps::Stopped(sink, out, outcome);
                return false;
            }
            out.written.push_back(partPath);
            sink.FileWritten(partPath);
            // Only the first part's note is kept, so each file adds at most one note.
            if (note.empty())
                note = outcome.note;
        }
        if (!note.empty())
            out.notes.push_back(note);
        show(base + kStepsPerFile);
    }
    // All files' notes go out in one message, one per line.
    if (!out.notes.empty()) {
        std::string text;
        for (const std::string &n : out.notes)
            text += (text.empty() ? "" : "\n") + n;
        sink.Report({text, FrameTexts::CaptionNote, BatchIcon::Warning, false});
    }
    out.failed = failed.Paths();
    // Skipped files make the job return false even when every other file was split.
    if (!failed.Empty()) {
        sink.Report(failed.Summary(paths.size()));
        return false;
    }
    sink.Report({BatchTexts::CutDone, BatchTexts::CaptionDone, BatchIcon::Information, false});
    return true;
}
