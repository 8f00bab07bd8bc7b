// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSyncReader.h"

#include "CFileHandle.h"

#include <algorithm>
#include <cstring>

// Only this constructor allocates the 64 KiB window; the memory one leaves m_file null and m_data
// set, which selects the memory path in Bytes.
CSyncReader::CSyncReader(const CFileHandle &file) : m_file(&file), m_window(kWindow) { }

CSyncReader::CSyncReader(const uint8_t *data, size_t size) : m_data(data), m_dataSize(size) { }

bool CSyncReader::Fill(int64_t offset)
{
    const int64_t n = m_file->ReadAt(m_window.data(), m_window.size(), offset);
    // The start moves even when the read fails, with size 0, so the next request misses the window
    // and reads again.
    m_windowStart = offset;
    m_windowSize = n > 0 ? static_cast<size_t>(n) : 0;
    return n > 0;
}

size_t CSyncReader::Bytes(int64_t offset, uint8_t *out, size_t size)
{
    if (offset < 0)
        return 0;
    if (m_data) {
        if (static_cast<uint64_t>(offset) >= m_dataSize)
            return 0;
        const size_t n = std::min(size, m_dataSize - static_cast<size_t>(offset));
        std::memcpy(out, m_data + offset, n);
        return n;
    }
    // The whole request must lie in the window; a word crossing its end refills the window from
    // that offset, so no word is ever split across two reads.
    const bool inside = offset >= m_windowStart
        && static_cast<uint64_t>(offset - m_windowStart) + size <= m_windowSize;
    if (!inside && !Fill(offset))
        return 0;
    const size_t from = static_cast<size_t>(offset - m_windowStart);
    const size_t n = std::min(size, m_windowSize - from);
    std::memcpy(out, m_window.data() + from, n);
    return n;
}

bool CSyncReader::Word(int64_t offset, uint32_t &word)
{
    uint8_t b[4];
    if (Bytes(offset, b, 4) < 4)
        return false;
    // The first byte goes into the top 8 bits (big-endian).
    word = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return true;
}
