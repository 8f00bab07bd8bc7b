// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameSync.h"

#include "CFileSignature.h"
#include "CFreeFormatScan.h"
#include "MpegTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Frame length by version, layer, bit rate index, sample-rate index and padding (11 bits of the
// header), so that following a stream costs no table search per frame.
struct LengthTable {
    std::array<uint16_t, 2048> length{};

    LengthTable()
    {
        for (int key = 0; key < 2048; ++key) {
            const int version = (key >> 9) & 3;
            const int layer = (key >> 7) & 3;
            const int bitrate = MpegTables::Bitrate(version, layer, (key >> 3) & 15);
            const int rate = MpegTables::SampleRate(version, (key >> 1) & 3);
            length[size_t(key)] = static_cast<uint16_t>(
                MpegTables::FrameLength(version, layer, bitrate, rate, key & 1));
        }
    }
};

const LengthTable &Lengths()
{
    static const LengthTable table;
    return table;
}

// Sync, version and layer bits, and the sample-rate index: what a stream keeps.
constexpr uint32_t kStreamMask = 0xFFFE0C00u;

} // namespace

CFrameSync::CFrameSync(Reader reader, int64_t audioStart)
    : m_read(std::move(reader)), m_audioStart(std::max<int64_t>(audioStart, 0))
{
}

int CFrameSync::TableLength(uint32_t header)
{
    // Version and layer, then bit rate index, sample-rate index and padding.
    return Lengths().length[size_t(((header >> 17) & 15) << 7 | ((header >> 9) & 0x7F))];
}

bool CFrameSync::Continues(uint32_t stream, uint32_t next)
{
    if ((next & kStreamMask) != (stream & kStreamMask) || !MpegTables::AcceptsHeader(next))
        return false;
    const bool free = CFreeFormatScan::IsFreeFormat(stream);
    if (CFreeFormatScan::IsFreeFormat(next) != free)
        return false;
    return !free || CFreeFormatScan::SameStream(stream, next);
}

const char *CFrameSync::RefusedFormat()
{
    if (!m_checked) {
        m_checked = true;
        if (m_read)
            m_refused = CFileSignature::FormatOf(
                [this](int64_t offset, uint8_t *buffer, int size) {
                    return Read(offset, buffer, size);
                },
                m_audioStart);
    }
    return m_refused;
}

// Makes `pos` a position inside the window; false when the file ends before it. Moving on, the
// window keeps the bytes from the anchor (the candidate being checked) on and reads only what
// follows them, so the reads come in file order.
bool CFrameSync::Load(int64_t pos)
{
    if (pos >= m_start && pos < m_start + m_fill)
        return true;
    if (pos < 0 || !m_read || (m_end >= 0 && pos >= m_end))
        return false;
    if (m_window.empty())
        m_window.resize(kWindow);
    // Whole 4 KiB blocks, so that a scan reads the file back to back as the kernel expects.
    int64_t keep = std::min(pos, m_anchor) & ~int64_t(4095);
    if (m_fill > 0 && pos >= m_start)
        keep = std::max(keep, m_start); // moving on never reads earlier bytes again
    if (pos - keep >= kWindow - 4096)
        keep = pos & ~int64_t(4095);
    const int64_t end = m_start + m_fill;
    int got = 0;
    if (m_fill > 0 && keep >= m_start && keep < end && pos >= end) {
        const int kept = static_cast<int>(end - keep);
        std::memmove(m_window.data(), m_window.data() + (keep - m_start), size_t(kept));
        m_start = keep;
        m_fill = kept;
        got = m_read(end, m_window.data() + kept, kWindow - kept);
        got = std::max(got, 0);
        m_fill += got;
        if (got < kWindow - kept)
            m_end = m_start + m_fill;
    } else {
        m_start = keep;
        got = std::max(m_read(keep, m_window.data(), kWindow), 0);
        m_fill = got;
        if (got < kWindow)
            m_end = m_start + m_fill;
    }
    return pos >= m_start && pos < m_start + m_fill;
}

bool CFrameSync::ByteAt(int64_t pos, uint8_t &byte)
{
    if (!Load(pos))
        return false;
    byte = m_window[size_t(pos - m_start)];
    return true;
}

bool CFrameSync::HeaderAt(int64_t pos, uint32_t &header)
{
    if (pos >= m_start && pos + 4 <= m_start + m_fill) {
        const uint8_t *p = m_window.data() + (pos - m_start);
        header = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        return true;
    }
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        if (!ByteAt(pos + i, b[i]))
            return false;
    }
    header = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
}

bool CFrameSync::BytesAre(int64_t pos, const char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        uint8_t b = 0;
        if (!ByteAt(pos + i, b) || b != uint8_t(text[i]))
            return false;
    }
    return true;
}

int64_t CFrameSync::NextFF(int64_t pos)
{
    for (;;) {
        if (!Load(pos))
            return -1;
        // Only 0xFF can start a header: the rest of the window is passed in one step.
        const size_t at = size_t(pos - m_start);
        const void *hit = std::memchr(m_window.data() + at, 0xFF, size_t(m_fill) - at);
        if (hit)
            return m_start + (static_cast<const uint8_t *>(hit) - m_window.data());
        pos = m_start + m_fill;
    }
}

int CFrameSync::Read(int64_t offset, uint8_t *buffer, int size)
{
    int done = 0;
    while (done < size && Load(offset + done)) {
        const int64_t at = offset + done - m_start;
        const int n = std::min<int>(size - done, static_cast<int>(m_fill - at));
        std::memcpy(buffer + done, m_window.data() + at, size_t(n));
        done += n;
    }
    return done;
}

// Where the audio ends: the end of the file, or a tag that only follows the audio (ID3v1 as
// the last 128 bytes, an APE or Lyrics3 tag, an appended ID3v2 tag).
bool CFrameSync::EndOfAudio(int64_t pos)
{
    uint8_t byte = 0;
    if (!ByteAt(pos, byte))
        return m_end >= 0 && pos == m_end;
    if (byte == 'T')
        return BytesAre(pos, "TAG", 3) && !ByteAt(pos + 128, byte) && m_end == pos + 128;
    return BytesAre(pos, "APETAGEX", 8) || BytesAre(pos, "LYRICSBEGIN", 11)
        || BytesAre(pos, "ID3", 3);
}

// Whether a stream starts at `pos` with `header`; its first frame's length and free-format
// size go to `length` and `freeBase`. With `orSwitch`, two frames may also be followed by the
// start of another stream (a change of version or sample rate, which decoders follow).
bool CFrameSync::StartsStream(int64_t pos, uint32_t header, bool orSwitch, int &length,
                              int &freeBase)
{
    if (!MpegTables::AcceptsHeader(header))
        return false;
    if (CFreeFormatScan::IsFreeFormat(header)) {
        freeBase = StartFreeFormat(pos, header, orSwitch);
        length = freeBase + CFreeFormatScan::PaddingBytes(header);
        return freeBase > 0;
    }
    freeBase = 0;
    length = TableLength(header);
    return length > 0 && Chains(pos, header, length, 0, orSwitch);
}

// Whether frames chain from `pos` on (`header`, a first frame of `length` bytes): kChain headers
// of one stream back to back, or fewer that end exactly at the end of the audio (or leave too
// few bytes there for another header), or two whose second frame runs into the end of the file
// or (with `orSwitch`) is followed by the start of another stream.
bool CFrameSync::Chains(int64_t pos, uint32_t header, int length, int freeBase, bool orSwitch)
{
    int64_t at = pos + length;
    for (int count = 1; count < kChain; ++count) {
        if (EndOfAudio(at))
            return true;
        uint32_t next = 0;
        if (!HeaderAt(at, next))
            return count >= 2 || (m_end >= 0 && at < m_end);
        if (!Continues(header, next)) {
            int nextLength = 0;
            int nextBase = 0;
            return count >= 2 && orSwitch && StartsStream(at, next, false, nextLength, nextBase);
        }
        const int n = CFreeFormatScan::IsFreeFormat(next)
            ? freeBase + CFreeFormatScan::PaddingBytes(next)
            : TableLength(next);
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// The frame size without padding of a free-format stream starting at `pos`: each later header
// of the same stream within reach is tried as the second frame until the chain holds; 0 when
// none does.
int CFrameSync::StartFreeFormat(int64_t pos, uint32_t header, bool orSwitch)
{
    const int padding = CFreeFormatScan::PaddingBytes(header);
    const int64_t last = pos + CFreeFormatScan::kMaxFrameBytes;
    for (int64_t at = pos + 4; at < last;) {
        const int64_t ff = NextFF(at);
        if (ff < 0 || ff >= last)
            return 0;
        at = ff + 1;
        uint32_t next = 0;
        if (!HeaderAt(ff, next))
            return 0;
        if (!CFreeFormatScan::SameStream(header, next))
            continue;
        const int base = static_cast<int>(ff - pos) - padding;
        if (base >= CFreeFormatScan::kMinFrameBytes
            && Chains(pos, header, base + padding, base, orSwitch))
            return base;
    }
    return 0;
}

bool CFrameSync::Find(int64_t from, Frame &frame)
{
    if (RefusedFormat())
        return false;
    from = std::max<int64_t>(from, 0);
    m_anchor = from;
    if (m_next >= 0 && from == m_next) {
        uint32_t header = 0;
        if (HeaderAt(from, header) && Continues(m_stream, header)) {
            const int length = CFreeFormatScan::IsFreeFormat(header)
                ? m_freeBase + CFreeFormatScan::PaddingBytes(header)
                : TableLength(header);
            frame = {from, header, length};
            m_next = from + length;
            return true;
        }
    }
    m_next = -1;
    for (int64_t pos = from;;) {
        const int64_t at = NextFF(pos);
        if (at < 0)
            return false;
        m_anchor = at;
        uint32_t header = 0;
        if (!HeaderAt(at, header))
            return false; // the file ends inside it
        pos = at + 1;
        int length = 0;
        int freeBase = 0;
        if (!StartsStream(at, header, true, length, freeBase))
            continue;
        m_stream = header;
        m_freeBase = freeBase;
        m_next = at + length;
        frame = {at, header, length};
        return true;
    }
}
