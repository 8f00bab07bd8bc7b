// SPDX-License-Identifier: GPL-3.0-or-later
#include "Crc16.h"

#include <array>
#include <mutex>
#include <unordered_map>

namespace Crc16 {

namespace {

// Slicing tables: kTables[k][n] is the CRC of byte n followed by k zero bytes.
struct ArcTables {
    // Row 0 is the ordinary bytewise table of the reflected polynomial. Each further row feeds one
    // more zero byte.
    std::array<std::array<uint16_t, 256>, 8> t{};
    ArcTables()
    {
        for (int n = 0; n < 256; ++n) {
            uint16_t c = static_cast<uint16_t>(n);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(c >> 1);
            t[0][static_cast<size_t>(n)] = c;
        }
        for (size_t k = 1; k < 8; ++k)
            for (size_t n = 0; n < 256; ++n) {
                const uint16_t prev = t[k - 1][n];
                // Feeding a zero byte into a CRC c is (c >> 8) ^ t[0][c & 0xFF], so row k follows
                // from row k - 1.
                t[k][n] = static_cast<uint16_t>((prev >> 8) ^ t[0][prev & 0xFF]);
            }
    }
};

const ArcTables &Tables()
{
    // A function-local static is built once on first use, and C++ makes that initialisation
    // thread-safe.
    static const ArcTables tables;
    return tables;
}

// The linear map "feed n zero bytes" as 16 columns (column j: the image of bit j).
using Operator = std::array<uint16_t, 16>;

// The map is linear over GF(2), so v's image is the XOR of the columns of its set bits. For
// example, v = 0b101 gives op[0] ^ op[2].
uint16_t Apply(const Operator &op, uint16_t v)
{
    uint16_t r = 0;
    for (int j = 0; v; ++j, v >>= 1)
        if (v & 1)
            r ^= op[static_cast<size_t>(j)];
    return r;
}

// The result applies `first`, then `second`.
Operator Compose(const Operator &second, const Operator &first)
{
    Operator r{};
    for (size_t j = 0; j < 16; ++j)
        r[j] = Apply(second, first[j]);
    return r;
}

Operator ZeroBytes(int64_t n)
{
    Operator one{};
    for (size_t j = 0; j < 16; ++j) {
        // Column j is the result of feeding one zero byte into a CRC holding bit j alone.
        const uint16_t c = static_cast<uint16_t>(1u << j);
        one[j] = static_cast<uint16_t>((c >> 8) ^ Tables().t[0][c & 0xFF]);
    }
    Operator result{};
    for (size_t j = 0; j < 16; ++j)
        result[j] = static_cast<uint16_t>(1u << j);
    // Square-and-multiply over the bits of n. For n = 5 (binary 101) the result is one^1 composed
    // with one^4. All factors are powers of one operator, so their order does not matter. n <= 0
    // leaves the identity.
    for (; n > 0; n >>= 1) {
        if (n & 1)
            result = Compose(one, result);
        one = Compose(one, one);
    }
    return result;
}

} // namespace

uint16_t ArcCombine(uint16_t crcA, uint16_t crcB, int64_t lengthB)
{
    // Frames come in a few lengths only: their operators are kept.
    static std::mutex mutex;
    static std::unordered_map<int64_t, Operator> cache;
    Operator op;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(lengthB);
        if (it == cache.end()) {
            // Clearing bounds the cache's memory; later lengths are simply recomputed.
            if (cache.size() > 4096)
                cache.clear();
            it = cache.emplace(lengthB, ZeroBytes(lengthB)).first;
        }
        // The operator is copied out, so it is applied after the lock is released.
        op = it->second;
    }
    // ARC starts at 0 and has no final XOR, so the CRC of A followed by B is A's CRC carried over
    // B's length, XORed with B's CRC.
    return static_cast<uint16_t>(Apply(op, crcA) ^ crcB);
}

uint16_t Arc(uint16_t crc, const uint8_t *data, size_t size)
{
    const auto &t = Tables().t;
    while (size >= 8) {
        // A 16-bit CRC overlaps the first two bytes. These two lie farthest from the end, so they
        // go through tables 7 and 6.
        const uint16_t x = static_cast<uint16_t>(crc ^ (data[0] | (data[1] << 8)));
        crc = static_cast<uint16_t>(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][data[2]] ^ t[4][data[3]]
                                    ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]]
                                    ^ t[0][data[7]]);
        data += 8;
        size -= 8;
    }
    // The 0-7 bytes left over are fed one at a time.
    while (size--)
        crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF]);
    return crc;
}

uint16_t Layer3Frame(const uint8_t *frame, int sideInfoBytes)
{
    uint16_t crc = 0xFFFF;
    auto feed = [&crc](uint8_t byte) {
        // Bits are fed most significant first, with no reflection.
        for (int b = 7; b >= 0; --b) {
            const bool top = (crc & 0x8000) != 0;
            const bool bit = ((byte >> b) & 1) != 0;
            crc = static_cast<uint16_t>(crc << 1);
            if (top != bit)
                crc ^= 0x8005;
        }
    };
    feed(frame[2]);
    feed(frame[3]);
    // Bytes 4-5 hold the frame's stored CRC, so they are skipped.
    for (int i = 0; i < sideInfoBytes; ++i)
        feed(frame[6 + i]);
    return crc;
}

} // namespace Crc16
