// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameCopier.h"

#include "CMp3File.h"
#include "CMp3Frame.h"
#include "FileAccess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Ranges are written once they reach this size, so memory and latency stay small.
constexpr int64_t kGather = 1024 * 1024;
// The size of each positioned read when the kernel cannot copy, and the size of the one buffer
// reused for every range.
constexpr int64_t kBuffer = 256 * 1024;

// Chinese for the errors users meet most (disk full, read-only, no permission ...).
QString SystemError(int error)
{
    return QString::fromStdString(FileAccess::ErrorText(error));
}

} // namespace

CFrameCopier::CFrameCopier(CMp3File *file) : m_file(file) {}

CFrameCopier::~CFrameCopier() = default;

bool CFrameCopier::Create(const QString &path)
{
    // Starting a second output closes the first one, and all gathered and error state is reset so
    // nothing carries over into the new file.
    if (m_out >= 0)
        Close();
    m_output.Discard();
    m_error.clear();
    m_pendingStart = m_pendingEnd = 0;
    m_sourceBytes = 0;
    if (!m_output.Open(QFile::encodeName(path).toStdString())) {
        Fail(QStringLiteral("无法创建文件：%1").arg(QString::fromStdString(m_output.ErrorText())));
        return false;
    }
    m_out = m_output.Fd();
    return true;
}

int CFrameCopier::AppendFrame(int i)
{
    CMp3Frame *frame = m_file ? m_file->Frame(i) : nullptr;
    if (!frame || m_out < 0)
        return 0;
    const int length = frame->Length(true);
    const int64_t start = frame->FrameStart();
    // Only the bytes the file holds: the end of the file may cut the last frame short.
    const int64_t present = std::clamp<int64_t>(m_file->FileSize() - start, 0, std::max(length, 0));
    AppendRange(m_file->Fd(), start, present);
    return int(present);
}

int CFrameCopier::AppendFrames(int first, int end, int64_t maxBytes)
{
    // Without a file or an open output nothing is appended, and the result is at least `end`, so a
    // caller's loop still ends.
    if (!m_file || m_out < 0)
        return std::max(first, end);
    // Frames the index does not hold append nothing.
    const int limit = std::min(end, m_file->Count());
    const int64_t size = m_file->FileSize();
    int64_t gathered = 0;
    int i = std::max(first, 0);
    while (i < limit && gathered < maxBytes) {
        // One run: frames whose bytes follow each other in the source.
        const CMp3Frame *frame = m_file->Frame(i);
        const int64_t runStart = frame->FrameStart();
        int64_t runEnd = runStart;
        for (; i < limit; ++i) {
            frame = m_file->Frame(i);
            const int64_t start = frame->FrameStart();
            // A gap in the source ends the run; the outer loop then starts a new run at frame i,
            // which has not been counted yet.
            if (start != runEnd)
                break;
            // Only the bytes the file holds: the end of the file may cut the last frame short.
            runEnd = start + std::clamp<int64_t>(size - start, 0, frame->StoredLength());
            // The frame that reaches maxBytes is still included (++i), so each call appends at
            // least one frame whenever one is present.
            if (runEnd - runStart + gathered >= maxBytes) {
                ++i;
                break;
            }
        }
        AppendRange(m_file->Fd(), runStart, runEnd - runStart);
        gathered += runEnd - runStart;
    }
    // Once the index runs out, the result is raised to `end`, so a caller looping up to `end`
    // stops even when the index holds fewer frames.
    return i >= limit ? std::max(i, end) : i;
}

void CFrameCopier::AppendRange(int fd, int64_t offset, int64_t size)
{
    if (size <= 0 || m_out < 0)
        return;
    // The gathered range is written before a range from another descriptor, a range that does not
    // follow on directly, or once it already holds kGather bytes.
    if (m_pendingEnd > m_pendingStart
        && (fd != m_pendingFd || offset != m_pendingEnd || m_pendingEnd - m_pendingStart >= kGather))
        Flush();
    if (m_pendingEnd == m_pendingStart) {
        m_pendingFd = fd;
        m_pendingStart = m_pendingEnd = offset;
    }
    m_pendingEnd += size;
    m_sourceBytes += size;
}

void CFrameCopier::AppendBytes(const uint8_t *data, int size)
{
    // The gathered frames are flushed first so that these bytes land after them in the output,
    // which keeps the order of the calls.
    Flush();
    if (m_out >= 0 && size > 0)
        WriteAll(data, size);
}

bool CFrameCopier::Close(bool keepIncomplete)
{
    // A copier that is already closed only repeats whether it failed.
    if (m_out < 0)
        return !Failed();
    Flush();
    m_out = -1;
    // The output is dropped when it got no frame bytes, even if tag bytes were written into it.
    if (m_sourceBytes == 0) {
        Fail(QStringLiteral("没有可写入的音频帧，未创建文件"));
        m_output.Discard();
        return false;
    }
    // A failed output is committed only with keepIncomplete; otherwise it stays unnamed until
    // RemoveOutput().
    if ((!Failed() || keepIncomplete) && !m_output.Commit())
        Fail(QStringLiteral("写入文件出错：%1").arg(QString::fromStdString(m_output.ErrorText())));
    return !Failed();
}

bool CFrameCopier::RemoveOutput()
{
    m_out = -1;
    m_pendingStart = m_pendingEnd = 0;
    m_pendingFd = -1;
    return m_output.Discard();
}

void CFrameCopier::Flush()
{
    int64_t offset = m_pendingStart;
    const int64_t end = m_pendingEnd;
    if (offset < end && m_out >= 0 && !Failed()) {
        // A kernel copy that gives up returns with `offset` at the first byte it did not copy, so
        // the buffer copy goes on from there; m_kernelCopy stays false afterwards, so later
        // flushes skip straight to the buffer.
        if (!m_kernelCopy || !CopyInKernel(offset, end))
            CopyThroughBuffer(offset, end);
    }
    // The gathered range is cleared even after a failure, so it can never be written twice.
    m_pendingStart = m_pendingEnd = 0;
    m_pendingFd = -1;
}

// Copies source bytes [offset, end) to the output inside the kernel. False when the kernel
// cannot do it for these files (the rest then goes through the buffer from `offset`).
bool CFrameCopier::CopyInKernel(int64_t &offset, int64_t end)
{
#ifdef __linux__
    while (offset < end) {
        // Each call copies from the local `in`, while `offset` moves on by `done`; the null output
        // offset makes the copy write at the output's file position, the same position that
        // write() uses.
        loff_t in = offset;
        const ssize_t done = ::copy_file_range(m_pendingFd, &in, m_out, nullptr,
                                               size_t(end - offset), 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0) {
            // These errors mean the kernel cannot copy between these two descriptors, and the
            // buffer path is used instead.
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                || errno == EBADF) {
                m_kernelCopy = false;
                return false;
            }
            Fail(QStringLiteral("写入文件出错：%1").arg(SystemError(errno)));
            // True here means "handled": the error is recorded, and the buffer path must not copy
            // the range again.
            return true;
        }
        // Zero bytes copied before `end` means the source ended early.
        if (done == 0) {
            Fail(QStringLiteral("读取源文件出错：源文件比预期的短"));
            return true;
        }
        offset += done;
    }
    return true;
#else
    (void)offset;
    (void)end;
    m_kernelCopy = false;
    return false;
#endif
}

void CFrameCopier::CopyThroughBuffer(int64_t offset, int64_t end)
{
    m_buffer.resize(size_t(kBuffer));
    // The loop also stops when a write inside WriteAll has failed, so no further reads follow.
    while (offset < end && !Failed()) {
        const int wanted = int(std::min(end - offset, kBuffer));
        const ssize_t got = ::pread(m_pendingFd, m_buffer.data(), size_t(wanted), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            Fail(got < 0 ? QStringLiteral("读取源文件出错：%1").arg(SystemError(errno))
                         : QStringLiteral("读取源文件出错：源文件比预期的短"));
            return;
        }
        WriteAll(m_buffer.data(), got);
        offset += got;
    }
}

void CFrameCopier::WriteAll(const uint8_t *data, int64_t size)
{
    while (size > 0 && !Failed()) {
        const ssize_t done = ::write(m_out, data, size_t(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A write that returns 0 is reported as a full disk.
            Fail(QStringLiteral("写入文件出错：%1").arg(SystemError(done < 0 ? errno : ENOSPC)));
            return;
        }
        data += done;
        size -= done;
    }
}

void CFrameCopier::Fail(const QString &error)
{
    // Only the first error is kept, because later ones usually follow from it.
    if (m_error.isEmpty())
        m_error = error;
}
