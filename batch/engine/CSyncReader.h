// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads big-endian 32-bit words at any offset of a file (through a window filled by positioned
// reads) or of bytes in memory. The frame scan asks for one word per header or per search step;
// the window turns those small reads into a few large ones. It does not own the file.

#include <cstddef>
#include <cstdint>
#include <vector>

class CFileHandle;

class CSyncReader final
{
public:
    explicit CSyncReader(const CFileHandle &file);
    CSyncReader(const uint8_t *data, size_t size);

    // The word of the 4 bytes at `offset`; false when fewer than 4 bytes can be read there.
    bool Word(int64_t offset, uint32_t &word);
    // Up to `size` bytes at `offset`; returns how many were read.
    size_t Bytes(int64_t offset, uint8_t *out, size_t size);

private:
    bool Fill(int64_t offset);

    static constexpr size_t kWindow = 64 * 1024;
    const CFileHandle *m_file = nullptr;
    const uint8_t *m_data = nullptr;
    size_t m_dataSize = 0;
    std::vector<uint8_t> m_window;
    int64_t m_windowStart = 0;
    size_t m_windowSize = 0;
};
