// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMp3Frame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "CFrameSync.h"
#include "CFreeFormatScan.h"
#include "CMp3Decoder.h"
#include "CMp3File.h"
#include "MpegTables.h"

static_assert(sizeof(CMp3Frame) <= 32, "an index entry takes at most 32 bytes");
static_assert(alignof(uint16_t) >= std::atomic_ref<uint16_t>::required_alignment);

// What only a cursor needs: the frame search over the owner's file (its read window is
// allocated on the first search, so a frame made on its own costs little), the read position,
// the frame the search found last and the lengths the cursor keeps.
struct CMp3Frame::CursorPart {
    std::unique_ptr<CFrameSync> sync;
    int64_t readPos = 0;
    int64_t foundStart = -1;
    uint32_t foundHeader = 0;
    int foundLength = 0;
    int firstLength = 0;
    int msPerFrame = 0;
    int index = -1;
};

namespace {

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

int CMp3Frame::TableLength(uint32_t header) { return CFrameSync::TableLength(header); }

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

int CMp3Frame::Bitrate() const
{
    if (BitrateIndex() != 0)
        return MpegTables::Bitrate(Version(), Layer(), BitrateIndex());
    // Free format: the rate the measured length stands for.
    if (Layer() == MpegTables::kReservedLayer || m_length == 0)
        return 0;
    return MpegTables::FreeFormatBitrate(Version(), Layer(), SampleRate(),
                                         m_length - CFreeFormatScan::PaddingBytes(m_header));
}

int CMp3Frame::SampleRate() const { return MpegTables::SampleRate(Version(), SampleRateIndex()); }

int CMp3Frame::Channels() const { return ChannelMode() == 3 ? 1 : 2; }

int CMp3Frame::Length(bool recompute)
{
    if (!recompute || !m_cursor)
        return m_length;
    CursorPart &c = *m_cursor;
    if (m_frameStart == c.foundStart && m_header == c.foundHeader) {
        // The frame the search found: its length is known (measured for free format).
        m_length = static_cast<uint16_t>(c.foundLength);
        if (c.firstLength == 0)
            c.firstLength = c.foundLength;
        return m_length;
    }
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
        m_cursor->foundStart = -1;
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
    c.sync.reset(); // the file may have changed since the last scan
}

void CMp3Frame::SeekTo(int64_t offset)
{
    Cursor().readPos = m_frameStart = std::max<int64_t>(offset, 0);
}

bool CMp3Frame::FindHeader()
{
    CursorPart &c = Cursor();
    if (!c.sync) {
        CMp3File *owner = m_owner;
        c.sync = std::make_unique<CFrameSync>(
            [owner](int64_t offset, uint8_t *buffer, int size) {
                return owner ? owner->ReadAt(offset, buffer, size) : 0;
            },
            owner ? owner->AudioStart() : 0);
    }
    CFrameSync::Frame found;
    if (!c.sync->Find(c.readPos, found))
        return false;
    m_frameStart = found.offset;
    m_header = found.header;
    m_length = static_cast<uint16_t>(found.length);
    c.foundStart = found.offset;
    c.foundHeader = found.header;
    c.foundLength = found.length;
    c.readPos = found.offset + 4;
    return true;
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
