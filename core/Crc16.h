// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two CRC-16 variants of MPEG audio files: CRC-16/ARC (reflected 0xA001, init 0) of the LAME
// tag's music and tag checksums, and the frame CRC of protected Layer III frames (0x8005, init
// 0xFFFF, not reflected) over header bytes 2-3 and the side information.

#include <cstddef>
#include <cstdint>

namespace Crc16 {

// Continues a CRC-16/ARC over `size` bytes (start with 0). Eight bytes per step: the music CRC
// runs over every byte a piece copies.
uint16_t Arc(uint16_t crc, const uint8_t *data, size_t size);
// The CRC-16/ARC of A followed by B from the CRCs of A and B and B's length, without B's bytes
// (the CRC is linear: A's CRC is carried over B's length of zero bytes, then B's is added).
uint16_t ArcCombine(uint16_t crcA, uint16_t crcB, int64_t lengthB);

// The frame CRC of a protected Layer III frame: header bytes 2-3, then `sideInfoBytes` bytes of
// side information starting at frame[6].
uint16_t Layer3Frame(const uint8_t *frame, int sideInfoBytes);

} // namespace Crc16
