// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table rules of MPEG audio frame headers shared by every reader of frames: bit rates,
// sample rates, frame lengths and the sizes a Layer III frame spends on side information.
// Pure functions of the 2-bit header codes; nothing here reads files.

#include <cstdint>

namespace MpegTables {

// Version codes (header bits 4-3 of byte 1) and layer codes (bits 2-1).
enum Version { kMpeg25 = 0, kReservedVersion = 1, kMpeg2 = 2, kMpeg1 = 3 };
enum Layer { kReservedLayer = 0, kLayer3 = 1, kLayer2 = 2, kLayer1 = 3 };

// Bit rate in bit/s; 0 for bitrate index 0 (free format), 15, the reserved version or layer.
int Bitrate(int version, int layer, int bitrateIndex);
// Sample rate in Hz; 0 for sample-rate index 3 and the reserved version.
int SampleRate(int version, int sampleRateIndex);
// Frame length in bytes from the header values (integer arithmetic); 0 when the sample rate or
// the bit rate is 0. MPEG-2 and MPEG-2.5 Layer III frames use the 72 coefficient.
int FrameLength(int version, int layer, int bitrate, int sampleRate, int padding);
// PCM samples per channel that one frame decodes to (1152, 576 or 384); 0 when unknown.
int SamplesPerFrame(int version, int layer);
// Bytes of Layer III side information after the header (and CRC).
int SideInfoBytes(int version, int channelMode);
// How far back (in bytes) a Layer III frame's main data may begin: the bit reservoir.
int ReservoirBytes(int version);

// Byte 1 of an acceptable header: the three sync bits set, a version other than the reserved
// one and a layer other than the reserved one (every layer, with or without CRC).
inline bool AcceptsByte1(uint8_t b1)
{
    return (b1 & 0xE0) == 0xE0 && ((b1 >> 3) & 3) != kReservedVersion
        && ((b1 >> 1) & 3) != kReservedLayer;
}
// Byte 2 of an acceptable header: a bit rate index other than 15 (0, free format, is taken) and
// a sample-rate index other than the reserved 3.
inline bool AcceptsByte2(uint8_t b2) { return (b2 >> 4) != 15 && ((b2 >> 2) & 3) != 3; }
// A whole acceptable header word (big-endian, byte 0 in the top bits).
inline bool AcceptsHeader(uint32_t header)
{
    return (header >> 24) == 0xFF && AcceptsByte1(uint8_t(header >> 16))
        && AcceptsByte2(uint8_t(header >> 8));
}

// Bit rate of a free-format frame (bit rate index 0) of `length` bytes without its padding
// slot, the inverse of FrameLength; 0 when unknown.
int FreeFormatBitrate(int version, int layer, int sampleRate, int length);

} // namespace MpegTables
