// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a frame that reaches back into the bit reservoir across the start of its input (its
// main_data_begin points before the input's first data byte) continues the stream that ends
// there, so that the bytes in front of it in a joined stream are its own reservoir bytes: a
// piece cut on a frame boundary behind the piece before it. Then its main data begins where
// the main data before it ends, less than a byte later (the encoder packs main data tightly),
// or behind the reservoir fill LAME writes between them. Bytes that only happen to be there
// (the fill at the end of an unrelated stream) do not count: decoding from them gives noise.
// Works on bytes it is given; reads no file.

#include <cstdint>
#include <vector>

class CReservoirJunction final {
public:
    // `tail`: the data-area bytes of the stream before the junction, from where its last
    // frame's main data begins to the end of that frame's data area (its main_data_begin plus
    // its data bytes); `lastBits`: that frame's main-data bits.
    CReservoirJunction(std::vector<uint8_t> tail, int lastBits);

    // True when the stream before ends with its main data or with fill (not a broken tail).
    bool Valid() const { return m_valid; }
    // The bytes behind the last main data are fill to the very end: the stream before ends
    // there as an encoder ends a stream, and nothing continues it.
    bool EndsWithFill() const { return m_endsWithFill; }

    // Bit positions count from the junction (the first data bit of the input behind it);
    // negative ones lie in the tail. End of the main data read so far: -(fill bits at first).
    int64_t MainDataEnd() const { return m_end; }
    // A frame of the input whose main data begins at bit `begin` (< 0) and reads `bits` bits
    // continues the stream: the bits between MainDataEnd() and `begin` are fewer than 8 or
    // LAME's fill, and `begin` is inside the tail. Moves MainDataEnd() behind that frame's
    // main data when it does.
    bool Continue(int64_t begin, int bits);

    // The bits [from, from + count) of `bytes` (from 0 = the first byte's high bit) are one or
    // two of LAME's ancillary fills back to back: "LAME" as far as it fits, its version when 32
    // bits or more are left, then alternating bits. LAME writes them where its reservoir
    // overflows and behind a stream's last frame.
    static bool IsFill(const std::vector<uint8_t> &bytes, int64_t from, int64_t count);

private:
    static bool IsOneFill(const std::vector<uint8_t> &bytes, int64_t from, int64_t count);

    std::vector<uint8_t> m_tail;
    bool m_valid = false;
    bool m_endsWithFill = false;
    int64_t m_end = 0;
};
