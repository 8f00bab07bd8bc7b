// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One frame found by the sequential stream reader: its header values, its length and, when the
// reader loads data, its bytes (header included). It owns its bytes; it knows nothing of files.

#include <cstdint>
#include <vector>

class CStreamFrame final {
public:
    CStreamFrame() = default;

    int Bitrate() const { return m_bitrate; }       // bit/s (free format: from its length)
    int SampleRate() const { return m_sampleRate; } // Hz
    int Padding() const { return m_padding; }
    int Channels() const { return m_channels; }     // 1 for single channel, else 2
    // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5, 0 = the reserved version code.
    int Version() const { return m_version; }
    int Layer() const { return m_layer; } // 2-bit code: 1 = Layer III, 2 = Layer II, 3 = Layer I
    int Length() const { return m_length; }         // computed frame length in bytes
    int64_t Offset() const { return m_offset; }     // offset of the first header byte

    // The loaded bytes: empty when not loaded; fewer than Length() for a frame cut short by the
    // end of the input.
    const uint8_t *Data() const { return m_data.data(); }
    int DataSize() const { return static_cast<int>(m_data.size()); }

private:
    friend class CFrameStream;
    int m_bitrate = 0;
    int m_sampleRate = 0;
    int m_padding = 0;
    int m_channels = 0;
    int m_version = 0;
    int m_layer = 0;
    int m_length = 0;
    int64_t m_offset = 0;
    std::vector<uint8_t> m_data;
};
