// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSideInfo.h"

#include "Crc16.h"
#include "MpegTables.h"

#include <algorithm>

// Each field is stored as soon as it is decoded, so a Read that returns false can still leave the
// values of the header it rejected.
bool CSideInfo::Read(const uint8_t *bytes, size_t size)
{
    // Only the 11-bit sync is tested here: 0xFF, then the top three bits of the second byte set.
    if (!bytes || size < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    m_version = (bytes[1] >> 3) & 3;
    const int layer = (bytes[1] >> 1) & 3;
    // The protection bit is inverted: 0 means a 16-bit CRC follows the header, which moves the
    // side info from byte 4 to byte 6.
    m_hasCrc = (bytes[1] & 1) == 0;
    m_bitrateIndex = bytes[2] >> 4;
    m_sampleRateIndex = (bytes[2] >> 2) & 3;
    const int padding = (bytes[2] >> 1) & 1;
    m_channelMode = bytes[3] >> 6;
    if (layer != MpegTables::kLayer3 || m_version == MpegTables::kReservedVersion)
        return false;
    m_sampleRate = MpegTables::SampleRate(m_version, m_sampleRateIndex);
    m_length = FrameLength(m_version, m_bitrateIndex, m_sampleRateIndex, padding);
    if (m_sampleRate <= 0 || m_length <= 0)
        return false;
    m_sideInfoBytes = MpegTables::SideInfoBytes(m_version, m_channelMode);
    const int siStart = 4 + (m_hasCrc ? 2 : 0);
    m_dataOffset = siStart + m_sideInfoBytes;
    // The available bytes must reach past the side info, and that end must lie inside the frame
    // the header describes.
    if (size < static_cast<size_t>(m_dataOffset) || m_dataOffset > m_length)
        return false;
    const uint8_t *si = bytes + siStart;
    // main_data_begin has 9 bits in MPEG-1 (all of byte 0 and the top bit of byte 1) and 8 bits
    // otherwise; for example si[0]=0x01 and si[1]=0x80 give 3.
    m_mainDataBegin = m_version == MpegTables::kMpeg1 ? (si[0] << 1) | (si[1] >> 7) : si[0];
    // The test covers every side-info byte, main_data_begin included, so a frame with a nonzero
    // back-pointer is not zero.
    m_sideInfoZero = true;
    for (int i = 0; i < m_sideInfoBytes; ++i)
        m_sideInfoZero = m_sideInfoZero && si[i] == 0;
    // part2_3_length (12 bits) of each granule and channel: behind main_data_begin, the
    // private bits and (MPEG-1) scfsi, one granule-channel block (59 / 63 bits) after another.
    auto bits = [si](int at, int count) {
        // Reads `count` bits most significant first, starting `at` bits into the side info.
        int value = 0;
        for (int i = at; i < at + count; ++i)
            value = (value << 1) | ((si[i >> 3] >> (7 - (i & 7))) & 1);
        return value;
    };
    const bool mono = m_channelMode == 3;
    const int channels = mono ? 1 : 2;
    const bool mpeg1 = m_version == MpegTables::kMpeg1;
    const int granules = mpeg1 ? 2 : 1;
    // The first part2_3_length is at bit 18 (MPEG-1 mono: 9 + 5 + 4), 20 (MPEG-1 stereo: 9 + 3 +
    // 8), 9 or 10 (MPEG-2/2.5 mono or stereo).
    const int first = mpeg1 ? 9 + (mono ? 5 : 3) + 4 * channels : 8 + (mono ? 1 : 2);
    const int block = mpeg1 ? 59 : 63;
    m_mainDataBits = 0;
    // Blocks run granule by granule and, inside each, channel by channel; for MPEG-1 stereo the
    // last, g=3, starts at bit 20 + 3*59 = 197.
    for (int g = 0; g < granules * channels; ++g)
        m_mainDataBits += bits(first + g * block, 12);
    return true;
}

int CSideInfo::FrameLength(int version, int bitrateIndex, int sampleRateIndex, int padding)
{
    // Index 0 (free format) and 15 give length 0, which makes Read reject the frame.
    if (bitrateIndex <= 0 || bitrateIndex >= 15)
        return 0;
    const int layer = MpegTables::kLayer3;
    return MpegTables::FrameLength(version, layer,
                                   MpegTables::Bitrate(version, layer, bitrateIndex),
                                   MpegTables::SampleRate(version, sampleRateIndex), padding);
}

int CSideInfo::TagOffset(int version, int channelMode)
{
    // The CRC is not counted.
    return 4 + MpegTables::SideInfoBytes(version, channelMode);
}

void CSideInfo::Silence(uint8_t *frame) const
{
    // Uses m_hasCrc, m_version and m_sideInfoBytes, so these must come from a Read of this same
    // frame.
    uint8_t *si = frame + 4 + (m_hasCrc ? 2 : 0);
    int from = 1; // MPEG-2/2.5: main_data_begin is the first byte
    if (m_version == MpegTables::kMpeg1) {
        // Only the low bit of main_data_begin lives in this byte; its seven private and scfsi bits
        // are cleared.
        si[1] &= 0x80; // the ninth bit of main_data_begin stays
        from = 2;
    }
    for (int i = from; i < m_sideInfoBytes; ++i)
        si[i] = 0;
    // The CRC covers the side info, so it is recomputed after the bytes change and stored at bytes
    // 4 and 5.
    if (m_hasCrc) {
        const uint16_t crc = Crc16::Layer3Frame(frame, m_sideInfoBytes);
        frame[4] = static_cast<uint8_t>(crc >> 8);
        frame[5] = static_cast<uint8_t>(crc);
    }
}

std::vector<uint8_t> CSideInfo::MakeSilentFrame(const uint8_t header[4],
                                                const std::vector<uint8_t> &reservoir,
                                                int preferred)
{
    const int version = (header[1] >> 3) & 3;
    const int rateIndex = (header[2] >> 2) & 3;
    const int mode = header[3] >> 6;
    // No CRC bytes are counted, because the frame made here never carries one.
    const int dataOffset = 4 + MpegTables::SideInfoBytes(version, mode);
    const int need = dataOffset + static_cast<int>(reservoir.size());
    int index = 0;
    // The preferred index counts only when its unpadded frame holds the side info and the whole
    // reservoir.
    if (preferred > 0 && preferred < 15 && FrameLength(version, preferred, rateIndex, 0) >= need)
        index = preferred;
    // Otherwise the lowest index from 1 up that fits; when none does, index 14 is used and only
    // the reservoir's newest bytes fit.
    for (int i = 1; i < 15 && index == 0; ++i)
        if (FrameLength(version, i, rateIndex, 0) >= need)
            index = i;
    if (index == 0)
        index = 14;
    const int length = FrameLength(version, index, rateIndex, 0);
    std::vector<uint8_t> frame(static_cast<size_t>(std::max(length, 4)), 0);
    frame[0] = 0xFF;
    // Setting the protection bit means no CRC follows.
    frame[1] = static_cast<uint8_t>(header[1] | 1); // no CRC
    frame[2]
        = static_cast<uint8_t>((index << 4) | (rateIndex << 2) | (header[2] & 1)); // no padding
    frame[3] = header[3];
    // The newest `take` reservoir bytes are placed at the very end, where the next frame's
    // main_data_begin counts back from; the side info between stays zero.
    const size_t take = std::min(reservoir.size(), frame.size() - static_cast<size_t>(dataOffset));
    std::copy(reservoir.end() - static_cast<std::ptrdiff_t>(take), reservoir.end(),
              frame.end() - static_cast<std::ptrdiff_t>(take));
    return frame;
}
