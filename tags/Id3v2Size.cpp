// SPDX-License-Identifier: GPL-3.0-or-later
#include "Id3v2Size.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Example: size bytes 00 00 02 01 give a body of (2 << 7) | 1 = 257 and a total of 267, or 277
// when a version-4 header sets flag 0x10 for a footer.
int64_t Id3v2Size::TagSize(const uint8_t h[kHeaderSize])
{
    if (std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF)
        return 0;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80)
        return 0; // not a syncsafe size
    const int64_t body =
        (int64_t(h[6]) << 21) | (int64_t(h[7]) << 14) | (int64_t(h[8]) << 7) | h[9];
    const bool footer = h[3] >= 4 && (h[5] & 0x10);
    return kHeaderSize + body + (footer ? kHeaderSize : 0);
}

// Each stacked tag is stepped over in turn; the walk stops at bytes that are not a header or at a
// tag running past `size`, and a null pointer gives 0.
int64_t Id3v2Size::Leading(const uint8_t *data, int64_t size)
{
    int64_t at = 0;
    while (data && size - at >= kHeaderSize) {
        const int64_t tag = TagSize(data + at);
        if (tag <= 0 || tag > size - at)
            break;
        at += tag;
    }
    return at;
}

// Headers are read with pread at absolute offsets; non-regular files give 0, and a short read ends
// the walk at the last complete tag.
int64_t Id3v2Size::Leading(int fd)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    const int64_t size = st.st_size;
    int64_t at = 0;
    while (size - at >= kHeaderSize) {
        uint8_t h[kHeaderSize];
        ssize_t got;
        do {
            got = pread(fd, h, kHeaderSize, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        if (got != kHeaderSize)
            break;
        const int64_t tag = TagSize(h);
        if (tag <= 0 || tag > size - at)
            break;
        at += tag;
    }
    return at;
}

int64_t Id3v2Size::Leading(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a pipe must not block
    if (fd < 0)
        return 0;
    const int64_t n = Leading(fd);
    close(fd);
    return n;
}
