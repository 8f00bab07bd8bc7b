// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An in-memory file (memfd) holding the fuzz input, reachable by a path, for the readers that
// open files by name.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class FuzzFile final {
public:
    FuzzFile(const uint8_t *data, size_t size)
    {
        m_fd = memfd_create("fuzz", MFD_CLOEXEC);
        if (m_fd < 0)
            std::abort();
        size_t done = 0;
        while (done < size) {
            const ssize_t n = write(m_fd, data + done, size - done);
            if (n <= 0)
                std::abort();
            done += size_t(n);
        }
    }
    ~FuzzFile() { close(m_fd); }
    FuzzFile(const FuzzFile &) = delete;
    FuzzFile &operator=(const FuzzFile &) = delete;
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd = -1;
};
