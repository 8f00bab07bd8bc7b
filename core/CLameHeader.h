// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Xing/Info header frame with its LAME extension: reads the fields of a source's first frame
// (Xing or Info tag, VBRI detected only) and builds a new header frame for a piece or a join
// (frames, bytes, 100-entry TOC, LAME fields with this output's delay and padding, both CRCs).
// It holds the field values only; it never reads or writes files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CLameHeader final {
public:
    static constexpr int kLameBytes = 36;  // the LAME extension after the Xing fields
    static constexpr int kXingBytes = 120; // tag, flags, frames, bytes, TOC, quality
    static constexpr int kMaxDelay = 4095; // 12-bit fields
    static constexpr int kMaxPadding = 4095;

    // Reads a header frame from its bytes (`size` available; a frame is at most 1441 bytes; a
    // free-format frame, whose header gives no length, is taken to be `size` bytes long).
    // True when the frame is a Xing, Info or VBRI header frame; the fields present are kept.
    bool Read(const uint8_t *frame, size_t size);

    bool IsVbri() const { return m_vbri; }
    bool IsInfo() const { return m_info; }    // "Info" (CBR) rather than "Xing"
    int Frames() const { return m_frames; }   // -1 when absent
    int64_t Bytes() const { return m_bytes; } // -1 when absent
    // A LAME extension whose encoder string is not empty: mpg123 takes delay and padding from it.
    bool HasGapless() const { return m_hasLame && m_lame[0] != 0; }
    int Delay() const;
    int Padding() const;
    std::string Encoder() const; // up to 9 characters, trailing zeros dropped
    // The LAME extension's CRC-16/ARC of the audio frames the header was written for.
    bool HasMusicCrc() const { return m_hasLame; }
    uint16_t MusicCrc() const;

    // --- building a header frame -------------------------------------------------------------
    // Header-frame bit rate index for the audio frame header `audioHeader`: `preferred` when a
    // frame at that rate holds the tag, else the smallest rate that does; 0 when none does.
    static int ChooseBitrateIndex(const uint8_t audioHeader[4], int preferred);
    // Length of the header frame built from `audioHeader` at `bitrateIndex`.
    static int FrameLength(const uint8_t audioHeader[4], int bitrateIndex);

    // Values of a new header: the source's LAME extension is kept (whole-file ReplayGain and
    // peak cleared) when `source` has one, else a minimal one whose encoder string ffmpeg and
    // mpg123 accept for the gapless fields.
    void Prepare(const CLameHeader *source, bool info, int frames, int64_t bytes, int delay,
                 int padding, const std::array<uint8_t, 100> &toc);
    // Writes the header frame into `frame` (FrameLength bytes) with the music CRC given; the tag
    // CRC is computed here. `audioHeader` gives version, rate, mode and flags.
    void Serialize(const uint8_t audioHeader[4], int bitrateIndex, uint16_t musicCrc,
                   std::vector<uint8_t> &frame) const;

    // TOC entry i from the byte offsets of the audio frames (from the header frame's first
    // byte): 256 * offset(frame floor(i * N / 100)) / bytes, capped at 255.
    static std::array<uint8_t, 100> MakeToc(const std::vector<int64_t> &frameOffsets,
                                            int64_t bytes);

private:
    bool m_vbri = false;
    bool m_info = false;
    bool m_hasLame = false;
    int m_frames = -1;
    int64_t m_bytes = -1;
    int m_quality = 0;
    int m_delay = 0;
    int m_padding = 0;
    std::array<uint8_t, 100> m_toc{};
    std::array<uint8_t, kLameBytes> m_lame{};
};
