// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCutRange.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CFileHandle.h"
#include "CFileTools.h"
#include "CMp3FileInfo.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

// Progress and the stop request are passed on once per this many bytes of the source.
constexpr uint64_t kProgressStep = 1024 * 1024;

void Fail(CBatchSink &sink, const char *text, BatchFailure failure = BatchFailure::None,
          const std::string &path = {}, int error = 0)
{
    sink.Report({ text, BatchTexts::CaptionError, BatchIcon::Error, false, failure, path, error });
}

} // namespace

void CCutRange::Offsets(uint64_t size, uint32_t start, uint32_t end, uint32_t duration,
                        uint64_t &offset, int64_t &length)
{
    const double s = double(size);
    offset = uint64_t(std::trunc(s * (start * 0.01) / (duration * 0.01)));
    // The difference is signed: an end before the start gives a negative length.
    const int64_t span = int64_t(end) - int64_t(start);
    length = int64_t(std::trunc(s * double(span) / double(duration)));
}

std::string CCutRange::OutputPath(const std::string &folder, const std::string &sourcePath)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '/')
        f += '/';
    return f + "Cut_" + CFileTools::FileName(sourcePath);
}

bool CCutRange::Run(const CutRequest &request, CBatchSink &sink)
{
    if (request.outputFolder.empty()) {
        Fail(sink, BatchTexts::OutputFolderEmpty);
        return false;
    }
    CFileHandle source;
    struct stat st {};
    if (!source.OpenRead(request.sourcePath) || ::fstat(source.Fd(), &st) != 0) {
        Fail(sink, BatchTexts::SourceReadError, BatchFailure::SourceOpen, request.sourcePath,
             source.IsOpen() ? errno : source.Error());
        return false;
    }
    // No frame was found, so there is no time to take a proportion of.
    if (request.duration == 0) {
        Fail(sink, BatchTexts::CutNoDuration);
        return false;
    }
    if (const int error = CFileTools::MakeFolder(request.outputFolder); error != 0) {
        Fail(sink, BatchTexts::FolderNotCreated, BatchFailure::Folder, request.outputFolder, error);
        return false;
    }
    const std::string folder = CFileTools::WithSeparator(request.outputFolder);
    sink.SetRange(0, 1);
    sink.SetPosition(0);

    uint64_t skip = 0;
    int64_t length = 0;
    Offsets(request.sourceSize, request.start, request.end, request.duration, skip, length);
    // A negative length reads as unlimited: the cut runs to the end of the source.
    const uint64_t limit = length < 0 ? std::numeric_limits<uint64_t>::max() : uint64_t(length);

    // The bytes the copy below would write: from the first block boundary at or after B. A range
    // of no length, one past the end of the file or one without a frame header gives no output.
    const uint64_t size = uint64_t(st.st_size);
    const uint64_t from = (skip + kBlock - 1) / kBlock * kBlock;
    const uint64_t to = from + std::min<uint64_t>(size > from ? size - from : 0,
                                                  limit > std::numeric_limits<uint64_t>::max() - kBlock
                                                      ? limit
                                                      : (limit + kBlock - 1) / kBlock * kBlock);
    if (length == 0 || from >= size || !CMp3FileInfo::HeaderIn(source, int64_t(from), int64_t(to))) {
        Fail(sink, BatchTexts::RangeNoAudio, BatchFailure::NoAudio, request.sourcePath);
        return false;
    }

    const std::string outPath = OutputPath(folder, request.sourcePath);
    if (CFileTools::SameFile(outPath, request.sourcePath)) {
        Fail(sink, BatchTexts::CutOverSource);
        return false;
    }
    CFileHandle out;
    if (!out.Create(outPath)) {
        Fail(sink, BatchTexts::CutTargetError, BatchFailure::TargetCreate, outPath, out.Error());
        return false;
    }

    // One loop of 1024-byte reads: a block is skipped while the skipped total is below B and
    // written otherwise; it ends at a zero-byte read or once L bytes are written, tested after
    // every block.
    char block[kBlock];
    uint64_t skipped = 0;
    uint64_t written = 0;
    uint64_t nextReport = kProgressStep;
    const uint64_t total = to - from;
    do {
        const int64_t n = source.Read(block, sizeof block);
        if (n < 0) {
            const int error = errno;
            out.Close(); // the unfinished output is removed
            Fail(sink, BatchTexts::ReadError, BatchFailure::Read, request.sourcePath, error);
            return false;
        }
        if (n == 0) {
            // The source got shorter while it was read: the output would be short.
            if (skipped + written < size) {
                out.Close(); // the unfinished output is removed
                Fail(sink, BatchTexts::SourceShrank, BatchFailure::Read, request.sourcePath);
                return false;
            }
            break;
        }
        if (skipped < skip) {
            skipped += uint64_t(n);
        } else {
            if (!out.Write(block, size_t(n))) {
                const int error = errno;
                out.Close();
                Fail(sink, BatchTexts::WriteError, BatchFailure::Write, outPath, error);
                return false;
            }
            written += uint64_t(n);
        }
        if (skipped + written >= nextReport) {
            nextReport += kProgressStep;
            sink.FileProgress(written, total);
            if (sink.StopRequested()) {
                out.Close();
                return false;
            }
        }
    } while (written < limit);

    if (!out.Commit()) {
        Fail(sink, BatchTexts::WriteError, BatchFailure::Write, outPath, out.Error());
        return false;
    }
    source.Close();
    sink.FileWritten(outPath);
    sink.SetPosition(1);
    sink.Report({ BatchTexts::CutDone, BatchTexts::CaptionDone, BatchIcon::Information, false });
    return true;
}
