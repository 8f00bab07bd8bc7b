#include "CFileHandle.h"

#include "FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CFileHandle::~CFileHandle()
{
    Close();
}

bool CFileHandle::OpenRead(const std::string &path)
{
    Close();
    m_error = ENOENT;
    if (path.empty())
        return false;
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
    do {
        // Without waiting: a named pipe with no reader is refused (ENXIO) instead of blocking.
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (m_fd < 0 && errno == EINTR);
    m_error = m_fd >= 0 ? 0 : errno;
    if (m_fd >= 0) {
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return m_fd >= 0;
}

std::string CFileHandle::ErrorText() const
{
    return FileAccess::ErrorText(m_error);
}

void CFileHandle::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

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
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
