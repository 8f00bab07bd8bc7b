// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFileHandle.h"

#include "COutputFile.h"
#include "FileAccess.h"

#include <cerrno>
#include <unistd.h>

CFileHandle::CFileHandle() = default;

CFileHandle::~CFileHandle()
{
    Close();
}

bool CFileHandle::OpenRead(const std::string &path)
{
    Close();
    // The error is set before the empty-path check, so an empty path fails as "no such file"; a
    // real open then overwrites it.
    m_error = ENOENT;
    if (path.empty())
        return false;
    // An open interrupted by a signal (EINTR) is tried again; any other failure ends the loop with
    // its errno kept in m_error.
    do {
        m_fd = FileAccess::OpenForRead(path, &m_error);
    } while (m_fd < 0 && m_error == EINTR);
    return m_fd >= 0;
}

bool CFileHandle::Create(const std::string &path)
{
    Close();
    m_error = ENOENT;
    if (path.empty())
        return false;
    // The output object stays in m_output even when Open fails, so ErrorText can still use its own
    // text for that failure.
    m_output = std::make_unique<COutputFile>();
    if (!m_output->Open(path)) {
        m_error = m_output->Error();
        return false;
    }
    m_fd = m_output->Fd();
    m_error = 0;
    return true;
}

bool CFileHandle::Commit()
{
    if (!m_output || m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    // The descriptor belongs to the output file, which closes it in Commit; clearing it first
    // keeps Close and the destructor from closing it a second time.
    m_fd = -1; // the output file closes it
    const bool ok = m_output->Commit();
    m_error = m_output->Error();
    return ok;
}

std::string CFileHandle::ErrorText() const
{
    // The output file's text is used only when its error is the one kept, that is when the last
    // failure came from Create or Commit.
    if (m_output && m_output->Error() == m_error)
        return m_output->ErrorText();
    return FileAccess::ErrorText(m_error);
}

void CFileHandle::Close()
{
    if (m_output) {
        m_output->Discard(); // closes the descriptor too
        m_output.reset();
        m_fd = -1;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Loops until `size` bytes are in or the end of the file is reached; an error after some bytes
// still returns -1 and the bytes already read are not counted.
int64_t CFileHandle::Read(void *buffer, size_t size)
{
    size_t done = 0;
    auto *bytes = static_cast<char *>(buffer);
    while (done < size) {
        const ssize_t n = ::read(m_fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t CFileHandle::ReadAt(void *buffer, size_t size, int64_t offset) const
{
    size_t done = 0;
    auto *bytes = static_cast<char *>(buffer);
    while (done < size) {
        // Each retry reads at `offset` plus what is already done, so a short pread continues where
        // it stopped without using the shared file position.
        const ssize_t n = ::pread(m_fd, bytes + done, size - done, offset + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

bool CFileHandle::Write(const void *buffer, size_t size)
{
    size_t done = 0;
    const auto *bytes = static_cast<const char *>(buffer);
    while (done < size) {
        const ssize_t n = ::write(m_fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes counts as a failure, so the loop cannot spin without making
        // progress.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
