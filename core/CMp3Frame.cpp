#include "CMp3Frame.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "CMp3Decoder.h"
#include "CMp3File.h"
#include "MpegTables.h"

static_assert(sizeof(CMp3Frame) <= 32, "an index entry takes at most 32 bytes");
static_assert(alignof(uint16_t) >= std::atomic_ref<uint16_t>::required_alignment);

// What only a cursor needs. The read-ahead is one window of the file, refilled with a
// positioned read whenever the search leaves it; the search still behaves exactly as one read
// per byte. The window is allocated on the first read, so a frame made on its own costs little.
struct CMp3Frame::CursorPart {
    static constexpr int kWindow = 128 * 1024;
    std::vector<uint8_t> data;
    int64_t start = 0;
    int fill = 0;
    int64_t readPos = 0;
    int firstLength = 0;
    int msPerFrame = 0;
    int index = -1;
};

namespace {

// The header rules as two lookup tables, so that the scan pays no table search per frame:
// frame length by version, layer, bit rate index, sample-rate index and padding (11 bits), and
// whether version, layer and bit rate index give a bit rate (8 bits).
struct HeaderTables {
    std::array<uint16_t, 2048> length{};
    std::array<bool, 256> hasBitrate{};

    HeaderTables()
    {
        for (int key = 0; key < 2048; ++key) {
            const int version = (key >> 9) & 3;
            const int layer = (key >> 7) & 3;
            const int bitrate = MpegTables::Bitrate(version, layer, (key >> 3) & 15);
            const int rate = MpegTables::SampleRate(version, (key >> 1) & 3);
            length[size_t(key)] = static_cast<uint16_t>(
                MpegTables::FrameLength(version, layer, bitrate, rate, key & 1));
        }
        for (int key = 0; key < 256; ++key)
            hasBitrate[size_t(key)] = MpegTables::Bitrate(key >> 6, (key >> 4) & 3, key & 15) > 0;
    }
};

const HeaderTables &Tables()
{
    static const HeaderTables tables;
    return tables;
}

// Bytes 1 and 2 of a header as the key of `hasBitrate`.
inline size_t BitrateKey(uint8_t b1, uint8_t b2)
{
    return size_t(((b1 >> 1) & 15) << 4 | (b2 >> 4));
}

inline uint32_t Word(const uint8_t b[4])
{
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// An index entry's length: the table length, or 0 where the tables give none that counts.
inline int EntryLength(uint32_t header)
{
    const int length = CMp3Frame::TableLength(header);
    return length > 10 ? length : 0;
}

} // namespace

int CMp3Frame::TableLength(uint32_t header)
{
    // Version and layer, then bit rate index, sample-rate index and padding.
    return Tables().length[size_t(((header >> 17) & 15) << 7 | ((header >> 9) & 0x7F))];
}

CMp3Frame::CMp3Frame(CMp3File *owner) : m_owner(owner), m_cursor(std::make_unique<CursorPart>())
{
}

CMp3Frame::CMp3Frame(CMp3File *owner, int64_t frameStart, uint32_t header, int length)
    : m_frameStart(frameStart), m_owner(owner), m_header(header),
      m_length(static_cast<uint16_t>(length))
{
}

CMp3Frame::~CMp3Frame() = default;
CMp3Frame::CMp3Frame(CMp3Frame &&) noexcept = default;
CMp3Frame &CMp3Frame::operator=(CMp3Frame &&) noexcept = default;

CMp3Frame::CursorPart &CMp3Frame::Cursor()
{
    if (!m_cursor) {
        // An index entry used as a cursor keeps its place and its fixed length.
        m_cursor = std::make_unique<CursorPart>();
        m_cursor->index = m_owner ? m_owner->IndexOf(this) : -1;
        m_cursor->readPos = m_frameStart + 4;
        m_cursor->firstLength = m_length;
    }
    return *m_cursor;
}

int CMp3Frame::Bitrate() const { return MpegTables::Bitrate(Version(), Layer(), BitrateIndex()); }

int CMp3Frame::SampleRate() const { return MpegTables::SampleRate(Version(), SampleRateIndex()); }

int CMp3Frame::Channels() const { return ChannelMode() == 3 ? 1 : 2; }

int CMp3Frame::Length(bool recompute)
{
    if (!recompute || !m_cursor)
        return m_length;
    CursorPart &c = *m_cursor;
    const int computed = TableLength(m_header);
    if (computed > 10) {
        m_length = static_cast<uint16_t>(computed);
        if (c.firstLength == 0)
            c.firstLength = computed;
    } else {
        m_length = static_cast<uint16_t>(c.firstLength);
    }
    return m_length;
}

int CMp3Frame::MsPerFrame()
{
    const auto compute = [this] {
        const int bitrate = Bitrate();
        return bitrate > 0 ? static_cast<int>(int64_t(m_length) * 8000 / bitrate) : 0;
    };
    // An index entry's length never changes: the value is the same on every call.
    if (!m_cursor)
        return compute();
    if (m_cursor->msPerFrame == 0)
        m_cursor->msPerFrame = compute();
    return m_cursor->msPerFrame;
}

void CMp3Frame::CopyFrom(const CMp3Frame &other)
{
    if (&other == this)
        return;
    m_owner = other.m_owner;
    m_frameStart = other.m_frameStart;
    m_length = other.m_length;
    SetLevel(other.HasLevel() ? std::atomic_ref<uint16_t>(other.m_level).load() : -1);
    m_header = other.m_header;
    if (m_cursor) {
        m_cursor->index = other.Index();
        m_cursor->readPos = other.ReadPosition();
        m_cursor->firstLength = 0;
        m_cursor->msPerFrame = 0;
    }
}

void CMp3Frame::SetHeader(const uint8_t b[4])
{
    m_header = Word(b);
    if (!m_cursor)
        m_length = static_cast<uint16_t>(EntryLength(m_header));
}

int CMp3Frame::Index() const
{
    if (m_cursor)
        return m_cursor->index;
    return m_owner ? m_owner->IndexOf(this) : -1;
}

int64_t CMp3Frame::ReadPosition() const
{
    // An index entry was copied from the cursor just behind its four header bytes.
    return m_cursor ? m_cursor->readPos : m_frameStart + 4;
}

void CMp3Frame::SeekToStart()
{
    CursorPart &c = Cursor();
    c.readPos = m_frameStart = m_owner ? m_owner->AudioStart() : 0;
    c.fill = 0; // the file may have changed since the last scan
}

void CMp3Frame::SeekTo(int64_t offset)
{
    Cursor().readPos = m_frameStart = std::max<int64_t>(offset, 0);
}

bool CMp3Frame::ByteAt(int64_t pos, uint8_t &byte)
{
    CursorPart &c = *m_cursor;
    if (pos < c.start || pos >= c.start + c.fill) {
        if (c.data.empty())
            c.data.resize(CursorPart::kWindow);
        // Windows start on 4 KiB boundaries: a scan then reads the file back to back, as the
        // kernel's read-ahead expects, even though each frame ends anywhere in a block.
        c.start = pos & ~int64_t(4095);
        c.fill = m_owner ? m_owner->ReadAt(c.start, c.data.data(), CursorPart::kWindow) : 0;
        if (c.fill <= pos - c.start) {
            c.fill = std::max(c.fill, 0);
            return false;
        }
    }
    byte = c.data[static_cast<size_t>(pos - c.start)];
    return true;
}

int64_t CMp3Frame::NextFF(int64_t pos)
{
    uint8_t byte = 0;
    for (;;) {
        if (!ByteAt(pos, byte))
            return -1;
        if (byte == 0xFF)
            return pos;
        // Skip the rest of the window in one step: only 0xFF can start a header.
        const CursorPart &c = *m_cursor;
        const size_t at = static_cast<size_t>(pos - c.start);
        const void *hit = std::memchr(c.data.data() + at, 0xFF, static_cast<size_t>(c.fill) - at);
        if (hit)
            return c.start + (static_cast<const uint8_t *>(hit) - c.data.data());
        pos = c.start + c.fill;
    }
}

bool CMp3Frame::FindHeader()
{
    CursorPart &c = Cursor();
    const HeaderTables &tables = Tables();
    for (;;) {
        // Byte 0: the next 0xFF. Every byte before it is consumed.
        const int64_t at = NextFF(c.readPos);
        if (at < 0)
            return false;
        c.readPos = at + 1;
        uint8_t b[4] = {0xFF, 0, 0, 0};
        const int64_t inWindow = at - c.start;
        if (inWindow + 3 < c.fill) {
            // The whole header lies in the window: the same tests, read from memory.
            const uint8_t *p = c.data.data() + inWindow;
            ++c.readPos;
            if (!MpegTables::AcceptsByte1(p[1]))
                continue;
            ++c.readPos;
            if (!tables.hasBitrate[BitrateKey(p[1], p[2])])
                continue;
            ++c.readPos;
            std::memcpy(b + 1, p + 1, 3);
        } else {
            // Byte 1: consumed even when rejected, so FF FF FB does not start a header at its
            // second byte. A header cut off by the end of the file is rejected and ends the
            // search.
            if (!ByteAt(c.readPos, b[1]))
                return false;
            ++c.readPos;
            if (!MpegTables::AcceptsByte1(b[1]))
                continue;
            if (!ByteAt(c.readPos, b[2]))
                return false;
            ++c.readPos;
            if (!tables.hasBitrate[BitrateKey(b[1], b[2])])
                continue; // resumes behind byte 2
            if (!ByteAt(c.readPos, b[3]))
                return false;
            ++c.readPos;
        }
        m_frameStart = at;
        m_header = Word(b);
        return true;
    }
}

bool CMp3Frame::Next()
{
    const int length = Length(true);
    Cursor().readPos = m_frameStart + (length > 0 ? length : 1);
    return FindHeader();
}

int CMp3Frame::ReadBytes(uint8_t *buffer)
{
    const int length = Length(true);
    if (length <= 0 || !m_owner)
        return 0;
    return m_owner->ReadAt(m_frameStart, buffer, length);
}

int CMp3Frame::Decode(CMp3Decoder &decoder, uint8_t *pcm)
{
    const int length = Length(true);
    std::vector<uint8_t> bytes(static_cast<size_t>(length > 0 ? length : 0));
    const int got = length > 0 ? ReadBytes(bytes.data()) : 0;
    int produced = -1;
    for (int feed = 0; feed < 4 && produced <= 0; ++feed) {
        if (decoder.Feed(bytes.data(), got, pcm, CMp3Decoder::kMaxFrameBytes, &produced)
            == CMp3Decoder::Error)
            break;
    }
    return produced;
}

bool CMp3Frame::HasLevel() const
{
    return std::atomic_ref<uint16_t>(m_level).load(std::memory_order_relaxed) != kNoLevel;
}

void CMp3Frame::SetLevel(int level)
{
    const uint16_t kept = level < 0 ? kNoLevel : static_cast<uint16_t>(std::min(level, 0xFFFE));
    std::atomic_ref<uint16_t>(m_level).store(kept, std::memory_order_relaxed);
}

int CMp3Frame::Level()
{
    // Another thread may measure the same frame meanwhile; both keep the same value.
    const uint16_t kept = std::atomic_ref<uint16_t>(m_level).load(std::memory_order_relaxed);
    if (kept != kNoLevel)
        return kept;
    const int level = m_owner ? m_owner->MeasureLevel(Index()) : 0;
    SetLevel(level);
    return level;
}
