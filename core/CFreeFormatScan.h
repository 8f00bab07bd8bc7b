// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Free-format streams (bit rate index 0), whose headers do not give the frame size: the first
// header fixes the stream, the distance to the next header of the same stream gives the frame
// size, and each frame is then that size plus its padding slot. The frame search (CFrameSync)
// measures free-format frames with these rules, so the index, the stream reader and Tamsor's
// timeline all see the same frames; decoders are told the size the same way (CMp3Decoder).

#include <cstdint>
#include <vector>

class CMp3File;

class CFreeFormatScan final {
public:
    struct Frame {
        int64_t offset;
        int32_t length;
    };

    // The free-format stream at the audio start of `file` (opened): its first frame must be the
    // file's first frame and lie at or before `firstIndexed` (the offset of the index's first
    // frame, or -1 without one). Frames that would reach past `limit` (the end of the audio,
    // before a trailing tag) are left out. True when found.
    static bool Scan(const CMp3File &file, int64_t firstIndexed, int64_t limit,
                     std::vector<Frame> &frames, uint8_t header[4]);

    // Bit rate index 0.
    static bool IsFreeFormat(uint32_t header) { return ((header >> 12) & 15) == 0; }
    // A header of the same free-format stream: equal but for padding, private and
    // mode-extension bits.
    static bool SameStream(uint32_t a, uint32_t b)
    {
        return (a & kStreamMask) == (b & kStreamMask);
    }
    // Bytes the padding bit adds (4 for Layer I).
    static int PaddingBytes(uint32_t header);
    // Frame size without padding of a free-format frame whose bytes (the frame whole, or
    // several frames back to back) start at `data`: the distance to the next header of its
    // stream in them, or else all `size` bytes. 0 when `data` does not start with a free-format
    // header or the size is out of range.
    static int BaseLengthIn(const uint8_t *data, int size);

    // The smallest and largest free-format frame looked for (Layer III reaches 2881 bytes at
    // 640 kbit/s, MPEG-2.5 more).
    static constexpr int kMinFrameBytes = 16;
    static constexpr int kMaxFrameBytes = 8192;

private:
    // Byte 2 without padding and private bits, byte 3 without the mode extension.
    static constexpr uint32_t kStreamMask = 0xFFFFFCCFu;
};
