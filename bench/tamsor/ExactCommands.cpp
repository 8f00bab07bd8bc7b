// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExactCommands.h"

#include "BatchTexts.h"
#include "CBatchSplit.h"
#include "CFileSplitter.h"
#include "CFileTools.h"
#include "CFrameCut.h"
#include "CFrameMerge.h"
#include "CFrameSplit.h"
#include "CFrameTimeline.h"
#include "CMp3File.h"
#include "CMp3FileInfo.h"
#include "CPartSize.h"
#include "CPrintSink.h"
#include "CMerger.h"
#include "CTimeEntry.h"
#include "FileAccess.h"
#include "FrameTexts.h"
#include "Usage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TamsorBench::Usage;

// Wraps a refusal text as an error-captioned message box, so refusals print like the page's own.
void Refuse(CPrintSink &sink, const std::string &text)
{
    sink.Report({text, BatchTexts::CaptionError, BatchIcon::Error, false});
}

// duration= in hundredths (rounded down) from the sum of the frames, headers= the audio frames,
// seconds= that sum, playing_seconds= the length a gapless player plays (delay and padding off).
int Scan(const std::string &path)
{
    CMp3File file(path);
    // A file that cannot be read has no duration to print.
    if (file.Fd() < 0) {
        CPrintSink sink;
        Refuse(sink, FrameTexts::OpenFailed(path, FileAccess::ErrorText(file.OpenError())));
        return 1;
    }
    file.Scan();
    const CFrameTimeline timeline(file);
    const int64_t decoded = timeline.DecodedTicks();
    // duration= is the decoded ticks divided by ticks per hundredth with integer division, so it
    // rounds down. seconds= is the same sum printed unrounded.
    std::printf("duration=%lld\nheaders=%d\nseconds=%.6f\nfree_format=%d\nplaying_seconds=%s\n",
                static_cast<long long>(decoded / CFrameTimeline::kTicksPerHundredth),
                timeline.Count(), double(decoded) / double(CFrameTimeline::kTicksPerSecond),
                timeline.FreeFormat() ? 1 : 0, CTimeline::Seconds(timeline.TotalTicks()).c_str());
    return 0;
}

int Cut(char **argv)
{
    FrameCutRequest request;
    request.sourcePath = argv[0];
    request.outputFolder = argv[1];
    CPrintSink sink;
    // Start and end are parsed separately, so the refusal says which of the two could not be read,
    // with its label in front.
    if (!CTimeEntry::Parse(argv[2], request.start)) {
        Refuse(sink, "开始" + CTimeEntry::Unreadable(argv[2]));
        return 1;
    }
    if (!CTimeEntry::Parse(argv[3], request.end)) {
        Refuse(sink, "结束" + CTimeEntry::Unreadable(argv[3]));
        return 1;
    }
    return CFrameCut::Run(request, sink) ? 0 : 1;
}

// As the split-by-time page with one listed file: it is the reference file, its whole seconds
// and size give the part size in bytes.
int SplitTimeToday(char **argv)
{
    const std::string folder = argv[1];
    char *end = nullptr;
    // Rejects an empty number and trailing characters. The leading '-' check matters because
    // strtoull accepts a minus sign and negates the result into a huge value.
    const unsigned long long seconds = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || argv[2][0] == '-')
        return Usage();
    CPrintSink sink;
    if (folder.empty()) {
        Refuse(sink, BatchTexts::OutputFolderEmpty);
        return 1;
    }
    CMp3FileInfo info;
    info.Scan(argv[0]);
    // Duration is in hundredths and is divided down to whole seconds: 12345 gives 123. A file
    // shorter than one second, or one with no duration, gives 0 and is refused.
    const uint64_t referenceSeconds = info.Duration() / 100;
    if (referenceSeconds == 0) {
        Refuse(sink, BatchTexts::SplitNoReferenceDuration);
        return 1;
    }
    // The part size in bytes comes from the requested seconds, the reference seconds and the file
    // size; a result of 0 is refused rather than passed to the split.
    const uint64_t partSize =
        CPartSize::FromSeconds(seconds, referenceSeconds, CFileTools::FileSize(argv[0]));
    if (partSize == 0) {
        Refuse(sink, BatchTexts::SplitTimeZero);
        return 1;
    }
    CFileSplitter splitter;
    // The same batch split as main's plain split, but with true where main passes false.
    return CBatchSplit::Run({argv[0]}, folder, partSize, true, splitter, sink) ? 0 : 1;
}

int SplitTimeExact(char **argv)
{
    FrameSplitRequest request;
    CPrintSink sink;
    // An empty returned string means the length was read; any other string is the refusal to show.
    const std::string refused = CTimeEntry::ParsePartLength(argv[2], request.partHundredths);
    if (!refused.empty()) {
        Refuse(sink, refused);
        return 1;
    }
    return CFrameSplit::Run({argv[0]}, argv[1], request, sink) ? 0 : 1;
}

// Split by size to the frame: parts of at most PARTSIZE bytes, each an exact piece.
int SplitExact(char **argv)
{
    char *end = nullptr;
    const unsigned long long partSize = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || argv[2][0] == '-')
        return Usage();
    CPrintSink sink;
    if (partSize == 0) {
        Refuse(sink, BatchTexts::SplitSizeZero);
        return 1;
    }
    FrameSplitRequest request;
    request.mode = FrameSplitRequest::Mode::PartBytes;
    // partBytes is signed, so values above INT64_MAX are clamped instead of wrapping negative.
    request.partBytes = partSize > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(partSize);
    return CFrameSplit::Run({argv[0]}, argv[1], request, sink) ? 0 : 1;
}

int Merge(const std::string &folder, const std::vector<std::string> &inputs)
{
    CPrintSink sink;
    // As the merge page checks the job before it starts (in both modes).
    if (const CBatchMessage refused = CMerger::Prepare(inputs, folder); !refused.text.empty()) {
        sink.Report(refused);
        return 1;
    }
    return CFrameMerge::Run(inputs, folder, sink) ? 0 : 1;
}

} // namespace

// The argc counts include the program and command names: "scan FILE --exact" is 4 and "cut SRC
// OUTDIR START END --exact" is 7. Handlers get argv + 2, so their argv[0] is the first operand.
int ExactCommands::Dispatch(int argc, char **argv)
{
    if (argc < 2)
        return -1;
    const std::string command = argv[1];
    const bool last = std::strcmp(argv[argc - 1], "--exact") == 0;
    if (command == "scan" && argc == 4 && last)
        return Scan(argv[2]);
    if (command == "cut" && argc == 7 && last)
        return Cut(argv + 2);
    if (command == "split" && argc == 6 && last)
        return SplitExact(argv + 2);
    // splittime is taken in every form: a wrong count returns Usage, not -1, because main has no
    // splittime of its own.
    if (command == "splittime") {
        if (argc == 5)
            return SplitTimeToday(argv + 2);
        if (argc == 6 && last)
            return SplitTimeExact(argv + 2);
        return Usage();
    }
    // For merge, --exact sits right after OUTDIR, not last, and the inputs start at argv[4]. With
    // none given, Prepare gets an empty list.
    if (command == "merge" && argc >= 4 && std::strcmp(argv[3], "--exact") == 0)
        return Merge(argv[2], std::vector<std::string>(argv + 4, argv + argc));
    // -1 passes argv on to main's plain commands.
    return -1;
}
