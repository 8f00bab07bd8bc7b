// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileAccess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileAccess {

int OpenForRead(const std::string &path, int *error)
{
    int reason = 0;
    // O_NONBLOCK keeps open() from waiting on a named pipe that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = errno;
    } else {
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            reason = errno;
        } else if (S_ISDIR(st.st_mode)) {
            reason = EISDIR;
        } else if (!S_ISREG(st.st_mode)) {
            reason = kNotRegularFile;
        } else {
            // Regular files never block; clear the flag so later reads behave as usual.
            const int flags = fcntl(fd, F_GETFL);
            // If F_GETFL fails the flag stays set; for a regular file that changes nothing.
            if (flags >= 0)
                fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            // `error` may be null; when it is given, it is set on every path.
            if (error)
                *error = 0;
            return fd;
        }
        ::close(fd);
    }
    if (error)
        *error = reason;
    return -1;
}

std::FILE *OpenStreamForRead(const std::string &path, int *error)
{
    const int fd = OpenForRead(path, error);
    if (fd < 0)
        return nullptr;
    std::FILE *stream = fdopen(fd, "rb");
    // On failure the descriptor is closed here. On success the stream owns it, and fclose closes
    // it.
    if (!stream) {
        if (error)
            *error = errno;
        ::close(fd);
    }
    return stream;
}

std::string ErrorText(int error)
{
    switch (error) {
    case 0:
        // No error gives an empty text.
        return {};
    case ENOSPC:
    case EDQUOT:
        return "磁盘空间不足";
    case EROFS:
        return "文件系统为只读";
    case EACCES:
    case EPERM:
        return "没有访问权限";
    case ENOENT:
        return "文件或文件夹不存在";
    case EISDIR:
        return "这是一个文件夹，不是文件";
    case EFBIG:
        return "文件太大";
    case ENXIO:
        return "命名管道没有读取方";
    case kNotRegularFile:
        return "不是普通文件（例如命名管道或设备）";
    case kDeviceFile:
        return "这是一个设备，不是普通文件";
    // Any code not listed gets the C library's text.
    default:
        return std::strerror(error);
    }
}

} // namespace FileAccess
