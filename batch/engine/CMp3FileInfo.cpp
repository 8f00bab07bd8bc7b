// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMp3FileInfo.h"

#include "CFileHandle.h"
#include "CSyncReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// ISO/IEC 11172-3 (MPEG-1) and 13818-3 (MPEG-2 and 2.5) bitrates in kbit/s, index 15 as -1.
constexpr int kMpeg1Layer1[16] = { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1 };
constexpr int kMpeg1Layer2[16] = { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1 };
constexpr int kMpeg1Layer3[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1 };
constexpr int kMpeg2Layer1[16] = { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1 };
constexpr int kMpeg2Layer23[16] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1 };

constexpr uint32_t kSyncMask = 0xFFE00000u;

} // namespace

int CMp3FileInfo::BitrateKbps(int version, int layer, int index)
{
    if (index < 0 || index > 15 || layer == LayerReserved)
        return 0;
    if (version == Mpeg1) {
        if (layer == Layer1)
            return kMpeg1Layer1[index];
        return layer == Layer2 ? kMpeg1Layer2[index] : kMpeg1Layer3[index];
    }
    return layer == Layer1 ? kMpeg2Layer1[index] : kMpeg2Layer23[index];
}

int CMp3FileInfo::SampleRateHz(int version, int index)
{
    static constexpr int kRates[3] = { 44100, 48000, 32000 };
    if (index < 0 || index > 2)
        return 0;
    switch (version) {
    case Mpeg1:
        return kRates[index];
    case Mpeg2:
        return kRates[index] / 2;
    case Mpeg25:
        return kRates[index] / 4;
    default:
        return 0;
    }
}

int64_t CMp3FileInfo::FrameLength(int version, int layer, int bitrate, int sampleRate, int padding)
{
    if (sampleRate <= 0)
        return 0;
    const int64_t br = bitrate;
    if (layer == Layer1)
        return (12000 * br / sampleRate + padding) * 4;
    if (layer == Layer3 && version != Mpeg1)
        return 72000 * br / sampleRate + padding;
    return 144000 * br / sampleRate + padding;
}

int64_t CMp3FileInfo::LeadingTagSize(CSyncReader &reader)
{
    // Consecutive tags are skipped as one; a tag that claims more bytes than the file holds is
    // taken as damaged and the search then starts where that tag starts.
    int64_t start = 0;
    for (;;) {
        uint8_t h[10];
        if (reader.Bytes(start, h, sizeof h) < sizeof h)
            return start;
        if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF
            || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
            return start;
        const int64_t body = (int64_t(h[6]) << 21) | (int64_t(h[7]) << 14) | (int64_t(h[8]) << 7) | h[9];
        const int64_t end = start + 10 + body + ((h[5] & 0x10) ? 10 : 0);
        uint8_t last;
        if (reader.Bytes(end - 1, &last, 1) < 1)
            return start;
        start = end;
    }
}

void CMp3FileInfo::Reset()
{
    *this = CMp3FileInfo();
}

bool CMp3FileInfo::FindSync(CSyncReader &reader, int64_t &position, int64_t distance, uint32_t &word)
{
    // The word at the start and after each of up to kMaxSyncSteps one-byte steps is examined;
    // a short read ends the search. On success the position stands behind the header.
    if (distance > 0)
        position += distance;
    for (int step = 0;; ++step) {
        if (!reader.Word(position, word))
            return false;
        if ((word & kSyncMask) == kSyncMask) {
            position += 4;
            return true;
        }
        if (step == kMaxSyncSteps)
            return false;
        ++position;
    }
}

void CMp3FileInfo::Walk(CSyncReader &reader)
{
    // A large ID3v2 tag (cover pictures) would put the first frame beyond the search limit, so
    // the search starts behind the leading tags.
    m_searchStart = LeadingTagSize(reader);
    int64_t position = 0;
    uint32_t h = 0;
    bool found = FindSync(reader, position, m_searchStart, h);
    bool first = true;
    while (found) {
        // Later headers are read with the first header's version and layer.
        if (first) {
            m_version = int((h >> 19) & 3);
            m_layer = int((h >> 17) & 3);
            first = false;
        }
        if (m_layer != LayerReserved)
            m_bitrate = BitrateKbps(m_version, m_layer, int((h >> 12) & 15));
        if (m_headers == 0 && m_layer != LayerReserved && ((h >> 12) & 15) == 0)
            m_freeFormat = true;
        m_sampleRate = SampleRateHz(m_version, int((h >> 10) & 3));
        if (m_sampleRate == 0)
            break;
        const int padding = int((h >> 9) & 1);
        const int64_t length = FrameLength(m_version, m_layer, m_bitrate, m_sampleRate, padding);
        ++m_headers;
        // Free format (0) and the invalid index 15 (-1) add no time.
        if (m_bitrate > 0)
            m_seconds += double(length) * 8.0 / (double(m_bitrate) * 1000.0);
        found = FindSync(reader, position, length - 4, h);
    }
    if (m_headers > 0) {
        const double hundredths = std::trunc(m_seconds * 100.0);
        m_duration = hundredths >= double(std::numeric_limits<uint32_t>::max())
            ? std::numeric_limits<uint32_t>::max()
            : uint32_t(hundredths);
    }
}

void CMp3FileInfo::Scan(const std::string &path)
{
    Reset();
    CFileHandle file;
    if (!file.OpenRead(path)) {
        m_openError = file.Error();
        return;
    }
    CSyncReader reader(file);
    Walk(reader);
}

bool CMp3FileInfo::HeaderIn(const CFileHandle &file, int64_t from, int64_t to)
{
    CSyncReader reader(file);
    from = std::max(from, LeadingTagSize(reader));
    uint32_t h = 0;
    for (int64_t at = from; at + 4 <= to && reader.Word(at, h); ++at) {
        if ((h & kSyncMask) != kSyncMask)
            continue;
        const int version = int((h >> 19) & 3);
        const int layer = int((h >> 17) & 3);
        if (version != VersionReserved && layer != LayerReserved && ((h >> 12) & 15) != 15
            && ((h >> 10) & 3) != 3)
            return true;
    }
    return false;
}

void CMp3FileInfo::ScanBytes(const uint8_t *data, size_t size)
{
    Reset();
    CSyncReader reader(data, size);
    Walk(reader);
}
