// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLameHeader.h"

#include "CSideInfo.h"
#include "Crc16.h"
#include "MpegTables.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Be32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutBe32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Offsets inside the LAME extension.
constexpr int kRevisionMethod = 9;
constexpr int kPeak = 11; // 4 B peak, 2 B radio and 2 B audiophile ReplayGain
constexpr int kReplayGainEnd = 19;
constexpr int kDelayPadding = 21;
constexpr int kMusicLength = 28;
constexpr int kMusicCrc = 32;
constexpr int kTagCrc = 34;

} // namespace

bool CLameHeader::Read(const uint8_t *frame, size_t size)
{
    *this = CLameHeader();
    CSideInfo layout;
    size_t end = 0;
    size_t x = 0;
    // For a frame with a table length, the end is the smaller of that length and `size`. The tag
    // is looked for right after the side information.
    if (layout.Read(frame, size)) {
        end = std::min(size, static_cast<size_t>(layout.Length()));
        x = static_cast<size_t>(CSideInfo::TagOffset(layout.Version(), layout.ChannelMode()));
    } else if (size >= 4 && frame[0] == 0xFF && (frame[1] & 0xE0) == 0xE0
               && ((frame[1] >> 1) & 3) == MpegTables::kLayer3
               && ((frame[1] >> 3) & 3) != MpegTables::kReservedVersion && (frame[2] >> 4) == 0) {
        // Free format: the header gives no length, the caller hands over the frame whole.
        end = size;
        // This branch accepts Layer III with sync bits set, a version that is not reserved and bit
        // rate index 0. The tag offset then comes from the version and channel mode bits of the
        // header.
        x = static_cast<size_t>(CSideInfo::TagOffset((frame[1] >> 3) & 3, frame[3] >> 6));
    } else {
        return false;
    }
    // Both the four-byte tag name and the flags word must lie inside the frame.
    const bool xing = x + 8 <= end && std::memcmp(frame + x, "Xing", 4) == 0;
    const bool info = x + 8 <= end && std::memcmp(frame + x, "Info", 4) == 0;
    if (!xing && !info) {
        // VBRI (Fraunhofer) sits at a fixed place; only its presence matters here.
        m_vbri = end >= 40 && std::memcmp(frame + 36, "VBRI", 4) == 0;
        return m_vbri;
    }
    m_info = info;
    // The flag bits 1, 2, 4 and 8 mark frames, bytes, TOC and quality. These follow one another in
    // that order, each present only when its bit is set.
    const uint32_t flags = Be32(frame + x + 4);
    size_t at = x + 8;
    if (flags & 1) {
        // A frame cut short still returns true. It keeps the fields read so far, and the rest keep
        // their reset values (-1 for frames and bytes).
        if (at + 4 > end)
            return true;
        // Counts above the largest int are capped at 0x7FFFFFFF.
        m_frames = static_cast<int>(std::min<uint32_t>(Be32(frame + at), 0x7FFFFFFF));
        at += 4;
    }
    if (flags & 2) {
        if (at + 4 > end)
            return true;
        m_bytes = Be32(frame + at);
        at += 4;
    }
    if (flags & 4) {
        if (at + 100 > end)
            return true;
        std::memcpy(m_toc.data(), frame + at, 100);
        at += 100;
    }
    if (flags & 8) {
        if (at + 4 > end)
            return true;
        m_quality = static_cast<int>(Be32(frame + at) & 0x7FFFFFFF);
        at += 4;
    }
    // The LAME extension is taken only when all 36 bytes fit inside the frame after the Xing
    // fields.
    if (at + kLameBytes <= end) {
        m_hasLame = true;
        std::memcpy(m_lame.data(), frame + at, kLameBytes);
        const uint8_t *dp = m_lame.data() + kDelayPadding;
        // Delay and padding are 12 bits each packed into three bytes. For example, 0x24 0x02 0x40
        // gives delay 0x240 = 576 and padding 0x240 = 576.
        m_delay = (dp[0] << 4) | (dp[1] >> 4);
        m_padding = ((dp[1] & 0x0F) << 8) | dp[2];
    }
    return true;
}

int CLameHeader::Delay() const
{
    return m_delay;
}
int CLameHeader::Padding() const
{
    return m_padding;
}

uint16_t CLameHeader::MusicCrc() const
{
    // The value comes from bytes 32-33 of the extension, so it is 0 when no extension was read.
    return static_cast<uint16_t>((m_lame[kMusicCrc] << 8) | m_lame[kMusicCrc + 1]);
}

std::string CLameHeader::Encoder() const
{
    if (!m_hasLame)
        return {};
    const char *p = reinterpret_cast<const char *>(m_lame.data());
    // At most 9 bytes are taken, stopping at the first zero byte.
    return std::string(p, strnlen(p, 9));
}

int CLameHeader::FrameLength(const uint8_t audioHeader[4], int bitrateIndex)
{
    const int version = (audioHeader[1] >> 3) & 3;
    const int rateIndex = (audioHeader[2] >> 2) & 3;
    // The length is computed with padding 0, which matches the cleared padding bit in Serialize.
    return CSideInfo::FrameLength(version, bitrateIndex, rateIndex, 0);
}

int CLameHeader::ChooseBitrateIndex(const uint8_t audioHeader[4], int preferred)
{
    const int version = (audioHeader[1] >> 3) & 3;
    // The frame must hold the side information, the 120 Xing bytes and the 36 LAME bytes.
    const int need = CSideInfo::TagOffset(version, audioHeader[3] >> 6) + kXingBytes + kLameBytes;
    if (preferred > 0 && preferred < 15 && FrameLength(audioHeader, preferred) >= need)
        return preferred;
    // Index 0 (free format) and index 15 are never chosen. The lowest index that fits wins.
    for (int i = 1; i < 15; ++i)
        if (FrameLength(audioHeader, i) >= need)
            return i;
    return 0;
}

void CLameHeader::Prepare(const CLameHeader *source, bool info, int frames, int64_t bytes,
                          int delay, int padding, const std::array<uint8_t, 100> &toc)
{
    m_vbri = false;
    m_info = info;
    m_frames = frames;
    m_bytes = bytes;
    m_toc = toc;
    // Values are clamped to the 12-bit fields. For example, a delay of 5000 is stored as 4095 and
    // a negative one as 0.
    m_delay = std::clamp(delay, 0, kMaxDelay);
    m_padding = std::clamp(padding, 0, kMaxPadding);
    m_hasLame = true;
    if (source && source->m_hasLame && !source->m_vbri) {
        m_lame = source->m_lame;
        m_quality = source->m_quality;
        // ffmpeg takes delay and padding only after these encoder names.
        const bool known = std::memcmp(m_lame.data(), "LAME", 4) == 0
            || std::memcmp(m_lame.data(), "Lavf", 4) == 0
            || std::memcmp(m_lame.data(), "Lavc", 4) == 0;
        // Other encoder names are replaced by "LAME3.100", while the rest of the source's
        // extension bytes are kept.
        if (!known)
            std::memcpy(m_lame.data(), "LAME3.100", 9);
    } else {
        m_lame.fill(0);
        m_quality = source ? source->m_quality : 0;
        std::memcpy(m_lame.data(), "LAME3.100", 9);
        m_lame[kRevisionMethod] = info ? 1 : 0; // revision 0; CBR, or VBR method unknown
    }
    // The file's ReplayGain and peak describe the whole source, not this output.
    std::fill(m_lame.begin() + kPeak, m_lame.begin() + kReplayGainEnd, uint8_t(0));
    uint8_t *dp = m_lame.data() + kDelayPadding;
    // This is the inverse of the unpacking in Read: delay takes the top 12 bits, padding the low
    // 12.
    dp[0] = static_cast<uint8_t>(m_delay >> 4);
    dp[1] = static_cast<uint8_t>(((m_delay & 0x0F) << 4) | (m_padding >> 8));
    dp[2] = static_cast<uint8_t>(m_padding);
    // The music length field holds `bytes` cut to 32 bits.
    PutBe32(m_lame.data() + kMusicLength, static_cast<uint32_t>(bytes));
}

void CLameHeader::Serialize(const uint8_t audioHeader[4], int bitrateIndex, uint16_t musicCrc,
                            std::vector<uint8_t> &frame) const
{
    const int length = FrameLength(audioHeader, bitrateIndex);
    // The frame starts zero-filled. An invalid length leaves `frame` empty.
    frame.assign(static_cast<size_t>(std::max(length, 0)), 0);
    if (length <= 0)
        return;
    const int version = (audioHeader[1] >> 3) & 3;
    const int mode = audioHeader[3] >> 6;
    frame[0] = 0xFF;
    // Setting bit 0 of byte 1 marks the frame as having no CRC, so no CRC bytes move the tag
    // offset.
    frame[1] = static_cast<uint8_t>(audioHeader[1] | 1);                            // no CRC
    // The 0x0D mask keeps the sample rate and private bits and clears the padding bit.
    frame[2] = static_cast<uint8_t>((bitrateIndex << 4) | (audioHeader[2] & 0x0D)); // no padding
    frame[3] = static_cast<uint8_t>((mode << 6) | (audioHeader[3] & 0x0F)); // mode extension 0
    const int x = CSideInfo::TagOffset(version, mode);
    // When the frame cannot hold the tag, only the four header bytes are written.
    if (x + kXingBytes + kLameBytes > length)
        return;
    uint8_t *p = frame.data() + x;
    std::memcpy(p, m_info ? "Info" : "Xing", 4);
    // The flags 0x0F mean frames, bytes, TOC and quality are always written.
    PutBe32(p + 4, 0x0F);
    PutBe32(p + 8, static_cast<uint32_t>(m_frames));
    PutBe32(p + 12, static_cast<uint32_t>(m_bytes));
    std::memcpy(p + 16, m_toc.data(), 100);
    PutBe32(p + 116, static_cast<uint32_t>(m_quality));
    uint8_t *lame = p + kXingBytes;
    std::memcpy(lame, m_lame.data(), kLameBytes);
    lame[kMusicCrc] = static_cast<uint8_t>(musicCrc >> 8);
    lame[kMusicCrc + 1] = static_cast<uint8_t>(musicCrc);
    // The tag CRC covers the frame from its first byte up to the tag CRC field. The music CRC is
    // written before it because it falls inside that range.
    const int tagEnd = x + kXingBytes + kTagCrc;
    const uint16_t tagCrc = Crc16::Arc(0, frame.data(), static_cast<size_t>(tagEnd));
    lame[kTagCrc] = static_cast<uint8_t>(tagCrc >> 8);
    lame[kTagCrc + 1] = static_cast<uint8_t>(tagCrc);
}

std::array<uint8_t, 100> CLameHeader::MakeToc(const std::vector<int64_t> &frameOffsets,
                                              int64_t bytes)
{
    std::array<uint8_t, 100> toc{};
    const size_t n = frameOffsets.size();
    if (n == 0 || bytes <= 0)
        return toc;
    for (size_t i = 0; i < 100; ++i) {
        // The entry for percent i takes frame i * N / 100. For example, with N = 50 and i = 99
        // this is frame 49. An offset halfway through `bytes` gives the value 128.
        const size_t k = i * n / 100;
        const int64_t v = 256 * frameOffsets[k] / bytes;
        toc[i] = static_cast<uint8_t>(std::min<int64_t>(v, 255));
    }
    // The first entry is forced to 0 whatever the first offset is.
    toc[0] = 0;
    return toc;
}
