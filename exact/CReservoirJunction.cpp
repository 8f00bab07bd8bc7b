// SPDX-License-Identifier: GPL-3.0-or-later
#include "CReservoirJunction.h"

#include <cstddef>
#include <utility>

namespace {

int BitAt(const std::vector<uint8_t> &bytes, int64_t bit)
{
    return (bytes[static_cast<size_t>(bit >> 3)] >> (7 - (bit & 7))) & 1;
}

int ByteAt(const std::vector<uint8_t> &bytes, int64_t bit)
{
    int value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 1) | BitAt(bytes, bit + i);
    return value;
}

// LAME's short version string: digits, dots and small letters ("3.100", "3.99r").
bool IsVersionCharacter(int c)
{
    return (c >= '0' && c <= '9') || c == '.' || (c >= 'a' && c <= 'z');
}

} // namespace

CReservoirJunction::CReservoirJunction(std::vector<uint8_t> tail, int lastBits)
    : m_tail(std::move(tail))
{
    const int64_t tailBits = static_cast<int64_t>(m_tail.size()) * 8;
    const int64_t fill = tailBits - lastBits;
    m_valid = lastBits >= 0 && fill >= 0;
    if (!m_valid)
        return;
    m_end = -fill;
    m_endsWithFill = IsFill(m_tail, lastBits, fill);
}

bool CReservoirJunction::Continue(int64_t begin, int bits)
{
    if (!m_valid || m_endsWithFill)
        return false;
    const int64_t tailBits = static_cast<int64_t>(m_tail.size()) * 8;
    const int64_t gap = begin - m_end;
    if (gap < 0 || begin < -tailBits)
        return false;
    // Inside the input the bytes are its own; only a gap in the tail must be fill.
    if (begin < 0 && gap >= 8 && !IsFill(m_tail, tailBits + m_end, gap))
        return false;
    m_end = begin + bits;
    return true;
}

bool CReservoirJunction::IsOneFill(const std::vector<uint8_t> &bytes, int64_t from, int64_t count)
{
    int64_t at = from;
    int64_t left = count;
    for (const char c : {'L', 'A', 'M', 'E'}) {
        if (left < 8)
            break;
        if (ByteAt(bytes, at) != c)
            return false;
        at += 8;
        left -= 8;
    }
    if (left >= 32) {
        for (int n = 0; n < 8 && left >= 8 && IsVersionCharacter(ByteAt(bytes, at)); ++n) {
            at += 8;
            left -= 8;
        }
    }
    for (int64_t i = 1; i < left; ++i)
        if (BitAt(bytes, at + i) == BitAt(bytes, at + i - 1))
            return false;
    return true;
}

bool CReservoirJunction::IsFill(const std::vector<uint8_t> &bytes, int64_t from, int64_t count)
{
    if (from < 0 || count < 0 || from + count > static_cast<int64_t>(bytes.size()) * 8)
        return false;
    if (IsOneFill(bytes, from, count))
        return true;
    // Two fills: the frame's own behind the one before it. A second fill of 8 bits or more
    // starts with "L"; a shorter one is a few alternating bits of another phase.
    for (int64_t split = 1; split < count; ++split) {
        const int64_t second = count - split;
        if (second >= 8 && ByteAt(bytes, from + split) != 'L')
            continue;
        if (IsOneFill(bytes, from, split) && IsOneFill(bytes, from + split, second))
            return true;
    }
    return false;
}
