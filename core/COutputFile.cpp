// SPDX-License-Identifier: GPL-3.0-or-later
#include "COutputFile.h"

#include "FileAccess.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The hidden file's name is ".NAME.XXXXXXXX.part": the final name cut to this many bytes keeps
// it within the 255 bytes a file name may have.
constexpr size_t kNameBytes = 240;
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside `path` that nobody uses yet (the creation with O_EXCL decides).
std::string HiddenName(const std::string &path, std::mt19937_64 &random)
{
    std::string name = NameOf(path);
    if (name.size() > kNameBytes) {
        // Cut at a character boundary, so a name left behind still shows as text.
        size_t cut = kNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random() & 0xFFFFFFFFu));
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + "." + name + suffix + ".part";
}

// Errors of creating a file that say something about its folder rather than the file.
bool FolderError(int error)
{
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM
        || error == EROFS;
}

} // namespace

COutputFile::~COutputFile()
{
    Discard();
}

bool COutputFile::Fail(int error, bool folder)
{
    m_error = error;
    m_folderError = folder;
    return false;
}

bool COutputFile::Open(const std::string &path)
{
    Discard();
    m_path = path;
    m_error = 0;
    m_folderError = false;
    if (path.empty())
        return Fail(ENOENT, false);
    if (path.back() == '/')
        return Fail(EISDIR, false);

    // What has the final name now: only a regular file (or a link, which is replaced) may go.
    mode_t mode = 0;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail(EISDIR, false);
        if (S_ISFIFO(st.st_mode))
            return Fail(ENXIO, false);
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return Fail(FileAccess::kDeviceFile, false);
        if (S_ISREG(st.st_mode)) {
            // A file the user may not write stays as it is, as it did when it was emptied in
            // place; its permissions carry over to the file that replaces it.
            if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
                return Fail(errno, false);
            mode = st.st_mode & 0777;
        } else if (!S_ISLNK(st.st_mode)) {
            return Fail(FileAccess::kNotRegularFile, false);
        }
    } else if (errno != ENOENT) {
        return Fail(errno, FolderError(errno));
    }

    std::random_device seed;
    std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^ seed()
                           ^ static_cast<uint64_t>(::getpid()));
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string hidden = HiddenName(path, random);
        // Without waiting and never through a link; a new file only.
        const int fd = ::open(hidden.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              0666);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            return Fail(errno, FolderError(errno));
        }
        m_fd = fd;
        m_temporary = hidden;
        if (mode != 0)
            ::fchmod(fd, mode); // best effort: the file stays usable with the default mode
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return true;
    }
    return Fail(EEXIST, true);
}

bool COutputFile::Commit()
{
    if (m_temporary.empty())
        return Fail(EBADF, false);
    if (m_fd >= 0) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            const int error = errno;
            Discard();
            return Fail(error, false);
        }
    }
    if (::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        const int error = errno;
        Discard();
        return Fail(error, FolderError(error));
    }
    m_temporary.clear();
    m_error = 0;
    m_folderError = false;
    return true;
}

bool COutputFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_temporary.empty())
        return false;
    const bool removed = ::unlink(m_temporary.c_str()) == 0;
    m_temporary.clear();
    return removed;
}

std::string COutputFile::ErrorText() const
{
    if (!m_folderError)
        return FileAccess::ErrorText(m_error);
    const std::string folder = FolderOf(m_path);
    switch (m_error) {
    case ENOENT:
        return "文件夹 " + folder + " 不存在";
    case ENOTDIR:
        return "路径 " + folder + " 中有一项不是文件夹";
    case EACCES:
    case EPERM:
        return "没有在文件夹 " + folder + " 中写入的权限";
    case EROFS:
        return "文件夹 " + folder + " 所在的文件系统为只读";
    case EEXIST:
        return "无法在文件夹 " + folder + " 中创建临时文件";
    default:
        return "文件夹 " + folder + "：" + FileAccess::ErrorText(m_error);
    }
}
