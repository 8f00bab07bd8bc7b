// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canonical 44-byte RIFF/WAVE header of a 16-bit PCM file. It holds the header's values and
// writes them little-endian; it knows nothing of the PCM behind it.

#include <cstdint>
#include <cstdio>

class CWavHeader final {
public:
    static constexpr int kSize = 44;

    CWavHeader() = default;

    void SetChannels(int channels) { m_channels = static_cast<uint16_t>(channels); }
    void SetSampleRate(int rate) { m_sampleRate = static_cast<uint32_t>(rate); }
    // RIFF size = total - 8. A total beyond what the 32-bit fields hold is clamped to their
    // largest value, the usual mark of an oversized stream.
    void SetFileSize(int64_t total);
    // Sets the derived fields (block align, byte rate, ids, format 1, data size = RIFF size - 36)
    // and puts the 44 bytes into `out`; returns 44.
    int Serialize(uint8_t out[kSize]);
    // Serialize() and write the bytes to `output`; returns 44, or 0 when the write failed.
    int Write(std::FILE *output);

    uint16_t Channels() const { return m_channels; }
    uint32_t SampleRate() const { return m_sampleRate; }
    uint32_t RiffSize() const { return m_riffSize; }
    uint32_t DataSize() const { return m_dataSize; }
    uint32_t ByteRate() const { return m_byteRate; }
    uint16_t BlockAlign() const { return m_blockAlign; }
    uint16_t BitsPerSample() const { return m_bitsPerSample; }

private:
    uint32_t m_riffSize = 0;
    uint16_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_byteRate = 0;
    uint16_t m_blockAlign = 0;
    uint16_t m_bitsPerSample = 16;
    uint32_t m_dataSize = 0;
};
