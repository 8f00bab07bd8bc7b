// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layout of one Layer III frame read from its first bytes: header fields, CRC, side-info
// size, where the data area starts, main_data_begin (the bit reservoir back-pointer) and the
// frame length. It reads only the bytes it is given and owns none of them.

#include <cstddef>
#include <cstdint>
#include <vector>

class CSideInfo final {
public:
    // Bytes to read from a frame's start to know its whole layout (header, CRC, 32 B side info).
    static constexpr int kReadBytes = 4 + 2 + 32;

    // Reads the frame that starts at `bytes` (`size` bytes available). False when the bytes do
    // not hold a Layer III header with a known bit rate and sample rate (free format, Layer I or
    // II, reserved values) or stop before the end of the side info.
    bool Read(const uint8_t *bytes, size_t size);

    int Version() const { return m_version; } // MpegTables::Version
    int BitrateIndex() const { return m_bitrateIndex; }
    int SampleRateIndex() const { return m_sampleRateIndex; }
    int SampleRate() const { return m_sampleRate; }
    int ChannelMode() const { return m_channelMode; }
    bool HasCrc() const { return m_hasCrc; }
    int SideInfoBytes() const { return m_sideInfoBytes; }
    int DataOffset() const { return m_dataOffset; } // header + CRC + side info
    int Length() const { return m_length; }         // from the header's bit rate and padding
    int DataBytes() const { return m_length - m_dataOffset; }
    int MainDataBegin() const { return m_mainDataBegin; }
    // Bits of main data the frame reads (part2_3_length over its granules and channels).
    int MainDataBits() const { return m_mainDataBits; }
    int SamplesPerFrame() const { return m_version == 3 ? 1152 : 576; }
    // All side-info bytes are zero: the frame decodes as silence and takes no reservoir bytes.
    bool SideInfoIsZero() const { return m_sideInfoZero; }

    // Frame length of a Layer III header with these codes (0 for invalid codes).
    static int FrameLength(int version, int bitrateIndex, int sampleRateIndex, int padding);
    // Bytes of a header frame's tag offset (header + side info), the same with or without CRC.
    static int TagOffset(int version, int channelMode);

    // Makes the frame in `frame` (length bytes, already read) decode as silence: every side-info
    // bit after main_data_begin becomes zero, main_data_begin stays (mpg123 follows the chain of
    // back-pointers), and a CRC-protected frame gets its CRC recomputed. Needs a Read() of it.
    void Silence(uint8_t *frame) const;

    // A frame that decodes as silence and carries `reservoir` at the end of its data area for
    // the next frame's main_data_begin: the header `header` without CRC or padding, at the
    // bit rate `preferred` when its data area is large enough, else the smallest that is.
    static std::vector<uint8_t>
    MakeSilentFrame(const uint8_t header[4], const std::vector<uint8_t> &reservoir, int preferred);

private:
    int m_version = 0;
    int m_bitrateIndex = 0;
    int m_sampleRateIndex = 0;
    int m_sampleRate = 0;
    int m_channelMode = 0;
    bool m_hasCrc = false;
    int m_sideInfoBytes = 0;
    int m_dataOffset = 0;
    int m_length = 0;
    int m_mainDataBegin = 0;
    int m_mainDataBits = 0;
    bool m_sideInfoZero = false;
};
