#include "CMp3Frame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "CMp3Decoder.h"
#include "CMp3File.h"
#include "MpegTables.h"

// The cursor's read-ahead: one window of the file, refilled with a positioned read whenever the
// search leaves it. The search still behaves exactly as one read per byte.
struct CMp3Frame::ScanBuffer {
    static constexpr int kSize = 64 * 1024;
    std::vector<uint8_t> data = std::vector<uint8_t>(kSize);
    int64_t start = 0;
    int fill = 0;
};

CMp3Frame::CMp3Frame(CMp3File *owner) : m_owner(owner) {}

CMp3Frame::~CMp3Frame() = default;

int CMp3Frame::Bitrate() const { return MpegTables::Bitrate(m_version, m_layer, m_bitrateIndex); }

int CMp3Frame::SampleRate() const { return MpegTables::SampleRate(m_version, m_sampleRateIndex); }

int CMp3Frame::Channels() const { return m_channelMode == 3 ? 1 : 2; }

int CMp3Frame::Length(bool recompute)
{
    if (!recompute)
        return m_length;
    const int computed =
        MpegTables::FrameLength(m_version, m_layer, Bitrate(), SampleRate(), m_padding);
    // Stores only on change, so that readers on several threads asking an index entry for its
    // (fixed) length never write to it.
    if (computed > 10) {
        if (m_length != computed)
            m_length = computed;
        if (m_firstLength == 0)
            m_firstLength = computed;
    } else if (m_length != m_firstLength) {
        m_length = m_firstLength;
    }
    return m_length;
}

int CMp3Frame::MsPerFrame()
{
    if (m_msPerFrame == 0) {
        const int bitrate = Bitrate();
        if (bitrate > 0)
            m_msPerFrame = static_cast<int>(int64_t(m_length) * 8000 / bitrate);
    }
    return m_msPerFrame;
}

void CMp3Frame::CopyFrom(const CMp3Frame &other)
{
    if (&other == this)
        return;
    m_owner = other.m_owner;
    m_index = other.m_index;
    m_readPos = other.m_readPos;
    m_frameStart = other.m_frameStart;
    m_length = other.m_length;
    m_level = other.m_level;
    m_firstLength = 0;
    m_msPerFrame = 0;
    m_version = other.m_version;
    m_layer = other.m_layer;
    m_protection = other.m_protection;
    m_bitrateIndex = other.m_bitrateIndex;
    m_sampleRateIndex = other.m_sampleRateIndex;
    m_padding = other.m_padding;
    m_private = other.m_private;
    m_channelMode = other.m_channelMode;
    m_modeExtension = other.m_modeExtension;
    m_copyright = other.m_copyright;
    m_original = other.m_original;
    m_emphasis = other.m_emphasis;
}

void CMp3Frame::SetHeader(const uint8_t b[4])
{
    m_version = (b[1] >> 3) & 3;
    m_layer = (b[1] >> 1) & 3;
    m_protection = b[1] & 1;
    m_bitrateIndex = (b[2] >> 4) & 15;
    m_sampleRateIndex = (b[2] >> 2) & 3;
    m_padding = (b[2] >> 1) & 1;
    m_private = b[2] & 1;
    m_channelMode = (b[3] >> 6) & 3;
    m_modeExtension = (b[3] >> 4) & 3;
    m_copyright = (b[3] >> 3) & 1;
    m_original = (b[3] >> 2) & 1;
    m_emphasis = b[3] & 3;
}

void CMp3Frame::SeekToStart()
{
    m_readPos = m_frameStart = m_owner ? m_owner->AudioStart() : 0;
    if (m_scan)
        m_scan->fill = 0; // the file may have changed since the last scan
}

void CMp3Frame::SeekTo(int64_t offset) { m_readPos = m_frameStart = std::max<int64_t>(offset, 0); }

bool CMp3Frame::ByteAt(int64_t pos, uint8_t &byte)
{
    if (!m_scan)
        m_scan = std::make_unique<ScanBuffer>();
    ScanBuffer &s = *m_scan;
    if (pos < s.start || pos >= s.start + s.fill) {
        s.start = pos;
        s.fill = m_owner ? m_owner->ReadAt(pos, s.data.data(), ScanBuffer::kSize) : 0;
        if (s.fill <= 0) {
            s.fill = 0;
            return false;
        }
    }
    byte = s.data[static_cast<size_t>(pos - s.start)];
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
        const ScanBuffer &s = *m_scan;
        const size_t at = static_cast<size_t>(pos - s.start);
        const void *hit = std::memchr(s.data.data() + at, 0xFF, static_cast<size_t>(s.fill) - at);
        if (hit)
            return s.start + (static_cast<const uint8_t *>(hit) - s.data.data());
        pos = s.start + s.fill;
    }
}

bool CMp3Frame::FindHeader()
{
    for (;;) {
        // Byte 0: the next 0xFF. Every byte before it is consumed.
        const int64_t at = NextFF(m_readPos);
        if (at < 0)
            return false;
        m_readPos = at + 1;
        // Byte 1: consumed even when rejected, so FF FF FB does not start a header at its
        // second byte. A header cut off by the end of the file is rejected and ends the search.
        uint8_t b[4] = {0xFF, 0, 0, 0};
        if (!ByteAt(m_readPos, b[1]))
            return false;
        ++m_readPos;
        if (!MpegTables::AcceptsByte1(b[1]))
            continue;
        if (!ByteAt(m_readPos, b[2]))
            return false;
        ++m_readPos;
        const int version = (b[1] >> 3) & 3;
        const int layer = (b[1] >> 1) & 3;
        if (MpegTables::Bitrate(version, layer, (b[2] >> 4) & 15) <= 0)
            continue; // resumes behind byte 2
        if (!ByteAt(m_readPos, b[3]))
            return false;
        ++m_readPos;
        m_frameStart = at;
        SetHeader(b);
        return true;
    }
}

bool CMp3Frame::Next()
{
    const int length = Length(true);
    m_readPos = m_frameStart + (length > 0 ? length : 1);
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

int CMp3Frame::Level()
{
    if (m_level < 0)
        m_level = m_owner ? m_owner->MeasureLevel(m_index) : 0;
    return m_level;
}
