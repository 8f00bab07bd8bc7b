// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWavHeader.h"

#include <cstring>

namespace {

void Put16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

// Subtracts the 8 bytes of the "RIFF" id and size field, then clamps into the 32-bit field. A
// total of 44 gives 36, a total under 8 gives 0, and any total of 2^32 + 8 or more gives
// 0xFFFFFFFF.
void CWavHeader::SetFileSize(int64_t total)
{
    constexpr int64_t kMax = 0xFFFFFFFFll;
    const int64_t riff = total - 8;
    m_riffSize = static_cast<uint32_t>(riff < 0 ? 0 : riff > kMax ? kMax : riff);
}

int CWavHeader::Serialize(uint8_t out[kSize])
{
    // For 2 channels of 16 bits this gives 4, so at 44100 Hz the byte rate is 176400.
    m_blockAlign = static_cast<uint16_t>(m_channels * m_bitsPerSample / 8);
    m_byteRate = static_cast<uint32_t>(m_blockAlign) * m_sampleRate;
    // The RIFF size counts "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's id and size
    // (8), which adds up to 36.
    m_dataSize = m_riffSize >= 36 ? m_riffSize - 36 : 0;
    std::memcpy(out, "RIFF", 4);
    Put32(out + 4, m_riffSize);
    std::memcpy(out + 8, "WAVE", 4);
    std::memcpy(out + 12, "fmt ", 4);
    Put32(out + 16, 16);
    Put16(out + 20, 1);
    Put16(out + 22, m_channels);
    Put32(out + 24, m_sampleRate);
    Put32(out + 28, m_byteRate);
    Put16(out + 32, m_blockAlign);
    Put16(out + 34, m_bitsPerSample);
    std::memcpy(out + 36, "data", 4);
    Put32(out + 40, m_dataSize);
    return kSize;
}

int CWavHeader::Write(std::FILE *output)
{
    uint8_t bytes[kSize];
    Serialize(bytes);
    // Serialize() still runs on a null stream, so the derived fields are updated even when 0 is
    // returned.
    if (!output || std::fwrite(bytes, 1, kSize, output) != static_cast<size_t>(kSize))
        return 0;
    return kSize;
}
