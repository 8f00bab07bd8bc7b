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

// Byte 1 of an acceptable header: the three sync bits and the low layer bit set (Layer III or
// Layer I) and not 0xFF (an MPEG-1 Layer I header without CRC is not taken).
inline bool AcceptsByte1(uint8_t b1) { return (b1 & 0xE2) == 0xE2 && b1 != 0xFF; }

} // namespace MpegTables
