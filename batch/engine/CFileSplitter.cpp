// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFileSplitter.h"

#include "BatchTexts.h"
#include "CFileHandle.h"
#include "CFileTools.h"
#include "CMp3FileInfo.h"
#include "FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Copy buffer: a part is copied in pieces of up to this size, a multiple of the 4096-byte block,
// so parts keep the sizes that block-by-block copying gives while the copy makes few calls.
constexpr size_t kIoBuffer = 256 * 1024;

std::string Reason(const char *what, int error)
{
    return error != 0 ? std::string(what) + "(" + FileAccess::ErrorText(error) + ")" : std::string(what);
}

} // namespace

std::string CFileSplitter::PartPath(const std::string &folder, const std::string &name, uint64_t n)
{
    return folder + std::to_string(n) + "__" + CFileTools::FileName(name);
}

uint64_t CFileSplitter::FullPartBytes(uint64_t partSize)
{
    // A part is closed once its total is no longer below the part size, checked per block; a
    // part size of 0 still takes one block.
    if (partSize == 0)
        return kBlock;
    return (partSize + kBlock - 1) / kBlock * kBlock;
}

uint64_t CFileSplitter::PartCount(uint64_t size, uint64_t partSize)
{
    const uint64_t full = FullPartBytes(partSize);
    return std::max<uint64_t>(1, size / full + (size % full != 0 ? 1 : 0));
}

bool CFileSplitter::Fail(CBatchSink &sink, const std::string &text, BatchIcon icon, BatchFailure failure,
                         const std::string &path, int error, const std::string &reason)
{
    m_failure = reason;
    sink.Report({ text, BatchTexts::CaptionFailed, icon, true, failure, path, error });
    return false;
}

bool CFileSplitter::PartNotCreated(CBatchSink &sink, const std::string &folder, const std::string &partPath,
                                   int error)
{
    // A full disk or a folder that takes no files fails every file alike: one message, and the
    // batch stops. A name taken by a folder, pipe or locked file fails this file only.
    if (error == ENOSPC || error == EDQUOT || error == EROFS || CFileTools::FolderWritable(folder) != 0) {
        m_stopsBatch = true;
        m_failure = Reason(BatchTexts::FolderNotWritable, error);
        sink.Report({ BatchTexts::FolderNotWritable, BatchTexts::CaptionFailed, BatchIcon::Error, false,
                      BatchFailure::Folder, folder, error });
        return false;
    }
    return Fail(sink, BatchTexts::SplitTargetError, BatchIcon::None, BatchFailure::TargetCreate, partPath, error,
                Reason(BatchTexts::TargetCreateFailed, error) + " " + partPath);
}

bool CFileSplitter::Split(const std::string &outputFolder, const std::string &sourcePath,
                          uint64_t partSize, CBatchSink &sink, const std::vector<std::string> &stillToRead,
                          const std::string &partName)
{
    m_outputFolder = outputFolder;
    m_sourcePath = sourcePath;
    m_partSize = partSize;
    m_stopsBatch = false;
    m_failure.clear();
    m_written.clear();

    // The folder first: when it cannot be made, no file of the batch can be split.
    if (const int error = CFileTools::MakeFolder(outputFolder); error != 0) {
        m_stopsBatch = true;
        m_failure = std::string(BatchTexts::FolderNotCreated) + "(" + CFileTools::FolderErrorText(error) + ")";
        sink.Report({ BatchTexts::FolderNotCreated, BatchTexts::CaptionFailed, BatchIcon::Error, false,
                      BatchFailure::Folder, outputFolder, error });
        return false;
    }
    const std::string folder = CFileTools::WithSeparator(outputFolder);

    CFileHandle source;
    struct stat st {};
    if (!source.OpenRead(sourcePath) || ::fstat(source.Fd(), &st) != 0) {
        const int error = source.IsOpen() ? errno : source.Error();
        return Fail(sink, BatchTexts::SplitSourceError, BatchIcon::Error, BatchFailure::SourceOpen, sourcePath, error,
                    Reason(BatchTexts::SourceOpenFailed, error));
    }
    // A file without a single frame (empty, or not MP3) would give parts without audio.
    if (!CMp3FileInfo::HasFrames(source))
        return Fail(sink, BatchTexts::SourceNoAudio, BatchIcon::Error, BatchFailure::NoAudio, sourcePath, 0,
                    BatchTexts::SourceNoAudio);

    const std::string name = partName.empty() ? CFileTools::FileName(sourcePath) : partName;
    const uint64_t size = uint64_t(st.st_size);
    const uint64_t full = FullPartBytes(partSize);

    // Refuse the file before writing anything when one of its parts would replace the source or
    // a file that the batch still has to read.
    const uint64_t parts = PartCount(size, partSize);
    for (uint64_t n = 1; n <= parts; ++n) {
        const std::string part = PartPath(folder, name, n);
        struct stat ps {};
        if (::stat(part.c_str(), &ps) != 0)
            continue;
        bool clash = ps.st_dev == st.st_dev && ps.st_ino == st.st_ino;
        for (size_t i = 0; !clash && i < stillToRead.size(); ++i)
            clash = CFileTools::SameFile(part, stillToRead[i]);
        if (clash) {
            const std::string text = std::string(BatchTexts::SplitOverSource) + "\n" + sourcePath + "\n" + part;
            return Fail(sink, text, BatchIcon::Error, BatchFailure::None, {}, 0,
                        std::string(BatchTexts::SplitOverSource) + " " + part);
        }
    }

    // Read and write errors end the whole batch: the messages say the operation stopped.
    const auto readFailed = [&](int error) {
        m_stopsBatch = true;
        return Fail(sink, BatchTexts::ReadError, BatchIcon::Error, BatchFailure::Read, sourcePath, error,
                    Reason(BatchTexts::ReadError, error));
    };
    // The source got shorter while it was read: the part being written would be short.
    const auto shrank = [&]() {
        return Fail(sink, BatchTexts::SourceShrank, BatchIcon::Error, BatchFailure::Read, sourcePath, 0,
                    BatchTexts::SourceShrank);
    };

    std::vector<char> buffer(kIoBuffer);
    const auto readUpTo = [&](uint64_t left) {
        return source.Read(buffer.data(), size_t(std::min<uint64_t>(left, buffer.size())));
    };
    uint64_t done = 0;
    for (uint64_t n = 1;; ++n) {
        // A part is made only once there are bytes for it.
        int64_t got = readUpTo(full);
        if (got < 0)
            return readFailed(errno);
        if (got == 0)
            return done >= size ? true : shrank();
        CFileHandle out;
        const std::string partPath = PartPath(folder, name, n);
        if (!out.Create(partPath))
            return PartNotCreated(sink, folder.substr(0, folder.size() - 1), partPath, out.Error());
        uint64_t left = full;
        bool atEnd = false;
        for (;;) {
            if (!out.Write(buffer.data(), size_t(got))) {
                const int error = errno;
                out.Close(); // the unfinished part is removed
                m_stopsBatch = true;
                return Fail(sink, BatchTexts::WriteError, BatchIcon::Error, BatchFailure::Write, partPath, error,
                            Reason(BatchTexts::WriteError, error));
            }
            left -= uint64_t(got);
            done += uint64_t(got);
            sink.FileProgress(done, size);
            if (sink.StopRequested()) {
                out.Close(); // the unfinished part is removed
                m_stopsBatch = true;
                return false;
            }
            if (left == 0)
                break;
            got = readUpTo(left);
            if (got < 0) {
                const int error = errno;
                out.Close(); // the unfinished part is removed
                return readFailed(error);
            }
            if (got == 0) {
                atEnd = true;
                break;
            }
        }
        if (atEnd && done < size) {
            out.Close(); // the unfinished part is removed
            return shrank();
        }
        if (!out.Commit()) {
            m_stopsBatch = true;
            return Fail(sink, BatchTexts::WriteError, BatchIcon::Error, BatchFailure::Write, partPath,
                        out.Error(), Reason(BatchTexts::WriteError, out.Error()));
        }
        m_written.push_back(partPath);
        sink.FileWritten(partPath);
        if (atEnd)
            return true;
    }
}
