#include "CFreeFormatScan.h"

#include "CMp3File.h"
#include "MpegTables.h"

#include <algorithm>

namespace {

// Positioned reads through one window of the file.
class Reader {
public:
    Reader(const CMp3File &file, int64_t limit) : m_file(file), m_limit(limit) {}

    bool At(int64_t pos, uint8_t &byte)
    {
        if (pos < 0 || pos >= m_limit)
            return false;
        if (pos < m_start || pos >= m_start + m_fill) {
            m_start = pos;
            const int want = static_cast<int>(std::min<int64_t>(kWindow, m_limit - pos));
            m_fill = m_file.ReadAt(pos, m_data.data(), want);
            if (m_fill <= 0) {
                m_fill = 0;
                return false;
            }
        }
        byte = m_data[static_cast<size_t>(pos - m_start)];
        return true;
    }

    bool Header(int64_t pos, uint8_t h[4])
    {
        for (int i = 0; i < 4; ++i) {
            if (!At(pos + i, h[i]))
                return false;
        }
        return true;
    }

private:
    static constexpr int kWindow = 64 * 1024;
    const CMp3File &m_file;
    int64_t m_limit;
    std::vector<uint8_t> m_data = std::vector<uint8_t>(kWindow);
    int64_t m_start = 0;
    int m_fill = 0;
};

// Any valid MPEG audio header (bit rate index 0 allowed).
bool IsHeader(const uint8_t h[4])
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    const int version = (h[1] >> 3) & 3;
    const int layer = (h[1] >> 1) & 3;
    const int bitrate = h[2] >> 4;
    const int rate = (h[2] >> 2) & 3;
    return version != MpegTables::kReservedVersion && layer != MpegTables::kReservedLayer
        && bitrate != 15 && rate != 3 && (h[3] & 3) != 2;
}

// A header of the same stream: equal but for padding, private and mode-extension bits.
bool SameStream(const uint8_t a[4], const uint8_t b[4])
{
    return b[0] == 0xFF && a[1] == b[1] && (a[2] & 0xFC) == (b[2] & 0xFC)
        && (a[3] & 0xCF) == (b[3] & 0xCF);
}

int PaddingBytes(const uint8_t h[4])
{
    const int layer = (h[1] >> 1) & 3;
    return ((h[2] >> 1) & 1) * (layer == MpegTables::kLayer1 ? 4 : 1);
}

// The next header of the stream `ref` at or after `from` and before `to`; -1 when none.
int64_t FindSame(Reader &reader, const uint8_t ref[4], int64_t from, int64_t to)
{
    uint8_t h[4];
    for (int64_t p = from; p < to; ++p) {
        uint8_t b = 0;
        if (!reader.At(p, b))
            return -1;
        if (b == 0xFF && reader.Header(p, h) && SameStream(ref, h))
            return p;
    }
    return -1;
}

} // namespace

bool CFreeFormatScan::Scan(const CMp3File &file, int64_t firstIndexed, int64_t limit,
                           std::vector<Frame> &frames, uint8_t header[4])
{
    frames.clear();
    if (file.Fd() < 0)
        return false;
    Reader reader(file, limit);
    const int64_t start = file.AudioStart();
    int64_t searchEnd = std::min(limit, start + kSearchWindow);
    if (firstIndexed >= 0)
        searchEnd = std::min(searchEnd, firstIndexed + 1);

    for (int64_t p0 = start; p0 < searchEnd; ++p0) {
        uint8_t h0[4];
        uint8_t b = 0;
        if (!reader.At(p0, b))
            return false;
        if (b != 0xFF || !reader.Header(p0, h0) || !IsHeader(h0))
            continue;
        if ((h0[2] >> 4) != 0) {
            // A fixed-rate header comes first: the index's stream, unless it is a stray.
            if (firstIndexed >= 0 && p0 >= firstIndexed)
                return false;
            continue;
        }
        // Two more headers of the same stream, one frame size apart, confirm it.
        const int64_t p1 = FindSame(reader, h0, p0 + 4, p0 + kMaxFrameBytes);
        if (p1 < 0)
            continue;
        const int64_t base = p1 - p0 - PaddingBytes(h0);
        uint8_t h1[4];
        if (base < 16 || !reader.Header(p1, h1))
            continue;
        const int64_t p2 = p1 + base + PaddingBytes(h1);
        uint8_t h2[4];
        const bool confirmed = p2 == limit || (reader.Header(p2, h2) && SameStream(h0, h2));
        if (!confirmed)
            continue;

        std::copy(h0, h0 + 4, header);
        int64_t p = p0;
        uint8_t h[4];
        while (reader.Header(p, h) && SameStream(h0, h)) {
            const int64_t length = base + PaddingBytes(h);
            if (p + length > limit)
                break;
            frames.push_back({p, static_cast<int32_t>(length)});
            p += length;
            uint8_t next[4];
            if (p < limit && !(reader.Header(p, next) && SameStream(h0, next))) {
                // Something else lies between frames: go on at the next header of the stream.
                p = FindSame(reader, h0, p + 1, limit);
                if (p < 0)
                    break;
            }
        }
        return !frames.empty();
    }
    return false;
}
