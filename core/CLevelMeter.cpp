// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLevelMeter.h"

#include <algorithm>
#include <cstring>

#include "CFreeFormatScan.h"
#include "CMp3Decoder.h"
#include "CMp3File.h"
#include "MpegTables.h"

// How a frame's true peak is rebuilt without decoding the file from its start:
// - Synthesis history: the output of frame k depends on the IMDCT overlap and the polyphase
//   filter state left by the frames before it. For MPEG-1 Layer III both come from frame k-1
//   alone (its two granules cover the 512-sample filter), as for Layer II (1152 samples, no
//   overlap); MPEG-2/2.5 Layer III (one granule per frame) and Layer I (384 samples) reach two
//   frames back. These history frames are decoded in full, whatever state the decoder had
//   before.
// - Bit reservoir: the first history frame may take up to 511 (MPEG-1) or 255 bytes of main
//   data from earlier frames. Those bytes are handed over in a "carrier": a frame of the same
//   format with empty side information (it decodes to silence at once) whose body ends with
//   exactly the main data bytes that precede the history frame. The decoder takes a frame's
//   reservoir from the end of the frame before it, so the history frame then decodes as in a
//   sequential run.
// Where no carrier can be built (Layers I and II, the start of the file, damaged frames), the
// decoder is reset and fed from PrimeStart() instead. Frames closely following the last measured
// one simply continue the sequential decode. Both ways were checked to give bit-identical output.

namespace {
int Peak(const uint8_t *pcm, int bytes)
{
    int peak = 0;
    for (int i = 0; i + 1 < bytes; i += 2) {
        int16_t s;
        std::memcpy(&s, pcm + i, sizeof s);
        peak = std::max(peak, s < 0 ? -int(s) : int(s));
    }
    return peak;
}

// Bytes before a Layer III frame's main data: header, CRC, side information.
int MainDataOffset(const CMp3Frame &f)
{
    return 4 + (f.Protection() ? 0 : 2) + MpegTables::SideInfoBytes(f.Version(), f.ChannelMode());
}

int MainDataBytes(const CMp3Frame &f) { return std::max(f.StoredLength() - MainDataOffset(f), 0); }

int HistoryFrames(const CMp3Frame &f)
{
    return MpegTables::SamplesPerFrame(f.Version(), f.Layer()) >= 1152 ? 1 : 2;
}
} // namespace

CLevelMeter::CLevelMeter(const CMp3File &file, CMp3Decoder &decoder)
    : m_file(file), m_decoder(decoder), m_pcm(CMp3Decoder::kMaxFrameBytes)
{
}

int CLevelMeter::PrimeStart(int index) const
{
    const CMp3Frame *target = m_file.Frame(index);
    if (!target)
        return index;
    int start = std::max(0, index - HistoryFrames(*target));
    if (target->Layer() != MpegTables::kLayer3)
        return start;
    const int reservoir = MpegTables::ReservoirBytes(target->Version());
    int covered = 0;
    while (start > 0 && covered < reservoir)
        covered += MainDataBytes(*m_file.Frame(--start));
    return start;
}

int CLevelMeter::Measure(int index)
{
    int level = 0;
    MeasureList(&index, 1, [&level](int, int l) { level = l; });
    return level;
}

void CLevelMeter::MeasureList(const int *indices, int count,
                              const std::function<void(int, int)> &store,
                              const std::function<bool(int)> &before)
{
    // The decoder may have been used by others since the last call, and the index rebuilt:
    // start from a clean state and read the frames afresh.
    m_clean = false;
    m_exactUpTo = -1;
    m_loadedLast = -1;
    for (int n = 0; n < count; ++n) {
        const int index = indices[n];
        if (before && !before(index))
            return;
        const int level = m_file.Frame(index) ? MeasureNext(index) : 0;
        if (store)
            store(index, level);
    }
}

int CLevelMeter::MeasureNext(int index)
{
    const CMp3Frame &target = *m_file.Frame(index);
    // A free-format stream's frame size goes to the decoder before anything is fed; a new size
    // resets it.
    if (CFreeFormatScan::IsFreeFormat(target.HeaderWord()) && target.StoredLength() > 0
        && m_decoder.SetFreeFormatSize(target.StoredLength()
                                       - CFreeFormatScan::PaddingBytes(target.HeaderWord()))) {
        m_clean = false;
        m_exactUpTo = -1;
    }
    const int history = HistoryFrames(target);
    // Close behind the last exact frame: decoding on is cheapest.
    if (m_clean && m_exactUpTo >= 0 && m_exactUpTo < index
        && index - m_exactUpTo - 1 <= history + 1) {
        if (!Load(m_exactUpTo + 1, index))
            return 0;
        return DecodeRun(m_exactUpTo + 1, index);
    }
    const int start = PrimeStart(index);
    if (!Load(start, index))
        return 0;
    const int first = index - history;
    if (m_clean && first > start && BuildCarrier(first, start)) {
        if (!m_carrier.empty()) {
            int produced = 0;
            if (m_decoder.Feed(m_carrier.data(), static_cast<int>(m_carrier.size()), m_pcm.data(),
                               static_cast<int>(m_pcm.size()), &produced)
                != CMp3Decoder::Ok) {
                m_decoder.Reset();
                m_clean = false;
                m_exactUpTo = -1;
                return 0;
            }
        }
        return DecodeRun(first, index);
    }
    m_decoder.Reset();
    return DecodeRun(start, index);
}

// Reads frames first..last, with one positioned read when they lie close together (or none
// when they are already loaded). False when a frame is not complete in the file.
bool CLevelMeter::Load(int first, int last)
{
    if (first >= m_loadedFirst && last <= m_loadedLast)
        return true;
    m_loadedLast = -1;
    m_offsets.clear();
    const int64_t start = m_file.Frame(first)->FrameStart();
    const CMp3Frame &b = *m_file.Frame(last);
    const int64_t end = b.FrameStart() + std::max(b.StoredLength(), 0);
    constexpr int64_t kMaxSpan = 64 * 1024;
    if (end >= start && end - start <= kMaxSpan) {
        m_bytes.resize(static_cast<size_t>(end - start));
        if (m_file.ReadAt(start, m_bytes.data(), static_cast<int>(end - start)) != end - start)
            return false; // the last frame is cut short by the end of the file, or unreadable
        for (int i = first; i <= last; ++i)
            m_offsets.push_back(static_cast<size_t>(m_file.Frame(i)->FrameStart() - start));
    } else {
        // Much garbage between the frames: read them one by one.
        m_bytes.clear();
        for (int i = first; i <= last; ++i) {
            const CMp3Frame &f = *m_file.Frame(i);
            const int length = std::max(f.StoredLength(), 0);
            m_offsets.push_back(m_bytes.size());
            m_bytes.resize(m_bytes.size() + static_cast<size_t>(length));
            if (m_file.ReadAt(f.FrameStart(), m_bytes.data() + m_offsets.back(), length) != length)
                return false;
        }
    }
    m_loadedFirst = first;
    m_loadedLast = last;
    return true;
}

const uint8_t *CLevelMeter::BytesOf(int i) const
{
    return m_bytes.data() + m_offsets[static_cast<size_t>(i - m_loadedFirst)];
}

// Builds in m_carrier the frame that hands the history frame its bit reservoir (empty when it
// needs none). False when no carrier can be made.
bool CLevelMeter::BuildCarrier(int history, int first)
{
    const CMp3Frame &h = *m_file.Frame(history);
    const int version = h.Version();
    if (h.Layer() != MpegTables::kLayer3 || h.StoredLength() <= MainDataOffset(h)
        || h.SampleRate() == 0)
        return false;
    const uint8_t *side = BytesOf(history) + (h.Protection() ? 4 : 6);
    const int need = version == MpegTables::kMpeg1 ? (side[0] << 1) | (side[1] >> 7) : side[0];
    m_carrier.clear();
    if (need == 0)
        return true;

    const int sideInfo = MpegTables::SideInfoBytes(version, h.ChannelMode());
    int length = 0;
    int bitrateIndex = 1;
    for (; bitrateIndex < 15; ++bitrateIndex) {
        const int bitrate = MpegTables::Bitrate(version, MpegTables::kLayer3, bitrateIndex);
        length = MpegTables::FrameLength(version, MpegTables::kLayer3, bitrate, h.SampleRate(), 0);
        // Four zero bytes after the side information keep it from looking like a Xing frame.
        if (length - 4 - sideInfo - 4 >= need)
            break;
    }
    if (bitrateIndex == 15)
        return false;
    m_carrier.assign(static_cast<size_t>(length), 0);
    m_carrier[0] = 0xFF;
    m_carrier[1] = static_cast<uint8_t>(0xE0 | (version << 3) | (MpegTables::kLayer3 << 1) | 1);
    m_carrier[2] = static_cast<uint8_t>((bitrateIndex << 4) | (h.SampleRateIndex() << 2));
    m_carrier[3] = static_cast<uint8_t>(h.ChannelMode() << 6);
    // The last `need` bytes of main data before the history frame, gathered backwards.
    int missing = need;
    for (int j = history - 1; j >= first && missing > 0; --j) {
        const CMp3Frame &f = *m_file.Frame(j);
        if (f.Layer() != MpegTables::kLayer3)
            return false;
        const int n = std::min(MainDataBytes(f), missing);
        if (n <= 0)
            continue;
        std::memcpy(m_carrier.data() + (missing - n) + (length - need),
                    BytesOf(j) + f.StoredLength() - n, static_cast<size_t>(n));
        missing -= n;
    }
    return missing == 0;
}

// Feeds frames from..index (loaded) and returns the peak of frame `index`.
int CLevelMeter::DecodeRun(int from, int index)
{
    m_exactUpTo = -1;
    m_clean = true;
    int level = 0;
    for (int i = from; i <= index; ++i) {
        const CMp3Frame &f = *m_file.Frame(i);
        const int length = std::max(f.StoredLength(), 0);
        int produced = 0;
        const CMp3Decoder::Result r = m_decoder.Feed(length ? BytesOf(i) : nullptr, length,
                                                     m_pcm.data(), static_cast<int>(m_pcm.size()),
                                                     &produced);
        if (r == CMp3Decoder::Error) {
            m_decoder.Reset();
            m_clean = false;
            return 0;
        }
        m_clean = r == CMp3Decoder::Ok;
        if (i == index && r == CMp3Decoder::Ok) {
            level = Peak(m_pcm.data(), produced);
            m_exactUpTo = index;
        }
    }
    return level;
}
