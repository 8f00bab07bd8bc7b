#include "CFileSplitter.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CFileHandle.h"
#include "CFileTools.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Copy buffer: a part is copied in pieces of up to this size, a multiple of the 4096-byte block,
// so parts keep the sizes that block-by-block copying gives while the copy makes few calls.
constexpr size_t kIoBuffer = 256 * 1024;

void FailOwnerless(CBatchSink &sink, const std::string &text, BatchIcon icon,
                   BatchFailure failure = BatchFailure::None, const std::string &path = {}, int error = 0)
{
    sink.Report({ text, BatchTexts::CaptionFailed, icon, true, failure, path, error });
}

} // namespace

std::string CFileSplitter::PartPath(const std::string &folder, const std::string &sourcePath, uint64_t n)
{
    return folder + std::to_string(n) + "__" + CFileTools::FileName(sourcePath);
}

uint64_t CFileSplitter::FullPartBytes(uint64_t partSize)
{
    // A part is closed once its total is no longer below the part size, checked per block; a
    // part size of 0 still takes one block.
    if (partSize == 0)
        return kBlock;
    return (partSize + kBlock - 1) / kBlock * kBlock;
}

bool CFileSplitter::Split(const std::string &outputFolder, const std::string &sourcePath,
                          uint64_t partSize, CBatchSink &sink, const std::vector<std::string> &stillToRead)
{
    m_outputFolder = outputFolder;
    m_sourcePath = sourcePath;
    m_partSize = partSize;
    m_stopsBatch = false;

    CFileHandle source;
    struct stat st {};
    if (!source.OpenRead(sourcePath) || ::fstat(source.Fd(), &st) != 0) {
        FailOwnerless(sink, BatchTexts::SplitSourceError, BatchIcon::Error, BatchFailure::SourceOpen, sourcePath,
                      source.IsOpen() ? errno : source.Error());
        return false;
    }
    const std::string folder = CFileTools::EnsureFolder(outputFolder);
    const uint64_t full = FullPartBytes(partSize);

    // Refuse the file before writing anything when one of its parts would replace the source or
    // a file that the batch still has to read.
    const uint64_t parts = uint64_t(st.st_size) / full + 1;
    for (uint64_t n = 1; n <= parts; ++n) {
        const std::string part = PartPath(folder, sourcePath, n);
        struct stat ps {};
        if (::stat(part.c_str(), &ps) != 0)
            continue;
        bool clash = ps.st_dev == st.st_dev && ps.st_ino == st.st_ino;
        for (size_t i = 0; !clash && i < stillToRead.size(); ++i)
            clash = CFileTools::SameFile(part, stillToRead[i]);
        if (clash) {
            FailOwnerless(sink, std::string(BatchTexts::SplitOverSource) + "\n" + sourcePath + "\n" + part,
                          BatchIcon::Error);
            return false;
        }
    }

    std::vector<char> buffer(kIoBuffer);
    uint64_t done = 0;
    for (uint64_t n = 1;; ++n) {
        CFileHandle out;
        const std::string partPath = PartPath(folder, sourcePath, n);
        if (!out.Create(partPath)) {
            FailOwnerless(sink, BatchTexts::SplitTargetError, BatchIcon::None, BatchFailure::TargetCreate, partPath, out.Error());
            return false;
        }
        uint64_t left = full;
        bool atEnd = false;
        while (left > 0) {
            const int64_t got = source.Read(buffer.data(), size_t(std::min<uint64_t>(left, buffer.size())));
            if (got < 0) {
                // Read and write errors end the whole batch: the messages say the operation stopped.
                const int error = errno;
                out.Close(); // the unfinished part is removed
                m_stopsBatch = true;
                FailOwnerless(sink, BatchTexts::ReadError, BatchIcon::Error, BatchFailure::Read, sourcePath, error);
                return false;
            }
            if (got == 0) {
                atEnd = true;
                break;
            }
            if (!out.Write(buffer.data(), size_t(got))) {
                const int error = errno;
                out.Close(); // the unfinished part is removed
                m_stopsBatch = true;
                FailOwnerless(sink, BatchTexts::WriteError, BatchIcon::Error, BatchFailure::Write, partPath, error);
                return false;
            }
            left -= uint64_t(got);
            done += uint64_t(got);
            sink.FileProgress(done, uint64_t(st.st_size));
            if (sink.StopRequested()) {
                out.Close(); // the unfinished part is removed
                m_stopsBatch = true;
                return false;
            }
        }
        if (!out.Commit()) {
            m_stopsBatch = true;
            FailOwnerless(sink, BatchTexts::WriteError, BatchIcon::Error, BatchFailure::Write, partPath, out.Error());
            return false;
        }
        sink.FileWritten(partPath);
        if (atEnd)
            return true;
    }
}
