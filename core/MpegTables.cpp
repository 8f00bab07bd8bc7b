// SPDX-License-Identifier: GPL-3.0-or-later
#include "MpegTables.h"

namespace MpegTables {

namespace {
// kbit/s by bitrate index 0..15 (ISO/IEC 11172-3 and 13818-3); 0 marks free format and index 15.
constexpr int kMpeg1L1[16] = {0,   32,  64,  96,  128, 160, 192, 224,
                              256, 288, 320, 352, 384, 416, 448, 0};
// Bitrate indexes these tables directly, with no special case for index 0 or 15; the zeros at both
// ends are what make it return 0.
constexpr int kMpeg1L2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr int kMpeg1L3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kMpeg2L1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr int kMpeg2L23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

// Rows follow the version code, so the reserved version's row of zeros makes SampleRate return 0
// for it.
constexpr int kRates[4][3] = {
    {11025, 12000, 8000},  // MPEG-2.5
    {0, 0, 0},             // reserved
    {22050, 24000, 16000}, // MPEG-2
    {44100, 48000, 32000}, // MPEG-1
};
} // namespace

int Bitrate(int version, int layer, int bitrateIndex)
{
    if (bitrateIndex < 0 || bitrateIndex > 15 || version == kReservedVersion)
        return 0;
    if (version < 0 || version > 3)
        return 0;
    // MPEG-2 and MPEG-2.5 share tables; the reserved layer or any other layer code leaves table
    // null, which gives 0.
    const int *table = nullptr;
    if (version == kMpeg1) {
        if (layer == kLayer1)
            table = kMpeg1L1;
        else if (layer == kLayer2)
            table = kMpeg1L2;
        else if (layer == kLayer3)
            table = kMpeg1L3;
    } else {
        if (layer == kLayer1)
            table = kMpeg2L1;
        else if (layer == kLayer2 || layer == kLayer3)
            table = kMpeg2L23;
    }
    // Tables hold kbit/s: MPEG-1 Layer III index 9 gives 128 * 1000 = 128000.
    return table ? table[bitrateIndex] * 1000 : 0;
}

int SampleRate(int version, int sampleRateIndex)
{
    if (version < 0 || version > 3 || sampleRateIndex < 0 || sampleRateIndex > 2)
        return 0;
    return kRates[version][sampleRateIndex];
}

int FrameLength(int version, int layer, int bitrate, int sampleRate, int padding)
{
    if (sampleRate <= 0 || bitrate <= 0)
        return 0;
    // Widened to 64 bits so the product with 144 cannot overflow int for large bit rates.
    const int64_t br = bitrate;
    switch (layer) {
    case kLayer1:
        return static_cast<int>((br * 12 / sampleRate + padding) * 4);
    case kLayer2:
        return static_cast<int>(br * 144 / sampleRate + padding);
    case kLayer3:
        // Division truncates: MPEG-1 Layer III at 128000 bit/s and 44100 Hz gives 18432000 / 44100
        // = 417 bytes, or 418 with padding.
        return static_cast<int>(br * (version == kMpeg1 ? 144 : 72) / sampleRate + padding);
    default:
        return 0;
    }
}

int FreeFormatBitrate(int version, int layer, int sampleRate, int length)
{
    if (sampleRate <= 0 || length <= 0)
        return 0;
    const int64_t bytes = length;
    switch (layer) {
    case kLayer1:
        // Dividing by 4 first drops the remainder of a length that is not a whole number of slots.
        return static_cast<int>(bytes / 4 * sampleRate / 12);
    case kLayer2:
        return static_cast<int>(bytes * sampleRate / 144);
    case kLayer3:
        // Truncation makes this inexact: 417 bytes at 44100 Hz give 417 * 44100 / 144 = 127706,
        // not 128000.
        return static_cast<int>(bytes * sampleRate / (version == kMpeg1 ? 144 : 72));
    default:
        return 0;
    }
}

int SamplesPerFrame(int version, int layer)
{
    switch (layer) {
    case kLayer1:
        return 384;
    case kLayer2:
        return 1152;
    case kLayer3:
        return version == kMpeg1 ? 1152 : 576;
    default:
        return 0;
    }
}

int SideInfoBytes(int version, int channelMode)
{
    // Channel mode 3 counts as mono.
    const bool mono = channelMode == 3;
    if (version == kMpeg1)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

int ReservoirBytes(int version) { return version == kMpeg1 ? 511 : 255; }

} // namespace MpegTables
