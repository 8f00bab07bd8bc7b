// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameTimeline.h"

#include "CFreeFormatScan.h"
#include "CLameHeader.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "MpegTables.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the audio ends: before a trailing ID3v1 block ("TAG", 128 bytes), else at the file end.
int64_t AudioLimit(const CMp3File &file)
{
    const int64_t size = file.FileSize();
    uint8_t tag[3] = {0, 0, 0};
    if (size >= 128 + file.AudioStart() && file.ReadAt(size - 128, tag, 3) == 3
        && std::memcmp(tag, "TAG", 3) == 0)
        return size - 128;
    return size;
}

// A Xing or Info tag behind the side information of a Layer III frame (as LAME writes one in
// front of a free-format stream, where the tag reader of the exact writers does not look).
bool HasXingTag(const std::vector<uint8_t> &frame)
{
    if (frame.size() < 4 || ((frame[1] >> 1) & 3) != MpegTables::kLayer3)
        return false;
    const size_t at = 4 + ((frame[1] & 1) ? 0 : 2)
        + size_t(MpegTables::SideInfoBytes((frame[1] >> 3) & 3, frame[3] >> 6));
    return frame.size() >= at + 4
        && (std::memcmp(&frame[at], "Xing", 4) == 0 || std::memcmp(&frame[at], "Info", 4) == 0);
}

} // namespace

CFrameTimeline::CFrameTimeline(const CMp3File &file) : m_file(file)
{
    if (file.Fd() < 0)
        return;
    const int64_t limit = AudioLimit(file);
    const CMp3Frame *first = file.Frame(0);

    std::vector<CFreeFormatScan::Frame> free;
    uint8_t header[4];
    if (CFreeFormatScan::Scan(file, first ? first->FrameStart() : -1, limit, free, header)) {
        m_freeFormat = true;
        const int version = (header[1] >> 3) & 3;
        const int layer = (header[1] >> 1) & 3;
        const int rate = MpegTables::SampleRate(version, (header[2] >> 2) & 3);
        const int spf = MpegTables::SamplesPerFrame(version, layer);
        m_freeOffsets.reserve(free.size());
        m_freeLengths.reserve(free.size());
        // An Info/Xing frame in front (LAME writes one) holds no audio.
        std::vector<uint8_t> bytes(static_cast<size_t>(free.front().length));
        const int got = file.ReadAt(free.front().offset, bytes.data(), free.front().length);
        const bool tagged = got == free.front().length && HasXingTag(bytes);
        for (const CFreeFormatScan::Frame &f : free) {
            if (tagged && &f == &free.front())
                continue;
            m_freeOffsets.push_back(f.offset);
            m_freeLengths.push_back(f.length);
            Append(rate, spf);
        }
        return;
    }
    if (!first)
        return;

    // A Xing, Info or VBRI frame describes the stream and decodes to no audio.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(first->StoredLength(), 0)));
    const int got = file.ReadAt(first->FrameStart(), bytes.data(), static_cast<int>(bytes.size()));
    CLameHeader tag;
    if (got > 0 && tag.Read(bytes.data(), static_cast<size_t>(got)))
        m_headerFrames = 1;

    // Whole frames of the audio only: the frames from one reaching into a trailing tag or past
    // the end of the file on are left out.
    int end = file.Count();
    while (end > m_headerFrames) {
        const CMp3Frame *f = file.Frame(end - 1);
        if (f->StoredLength() > 0 && f->FrameStart() + f->StoredLength() <= limit)
            break;
        --end;
    }
    for (int i = m_headerFrames; i < end; ++i) {
        const CMp3Frame *f = file.Frame(i);
        Append(f->SampleRate(), MpegTables::SamplesPerFrame(f->Version(), f->Layer()));
    }
}

void CFrameTimeline::Append(int rate, int spf)
{
    const int64_t ticks = rate > 0 ? int64_t(spf) * (kTicksPerSecond / rate) : 0;
    if (m_runs.empty() || m_runs.back().ticksPerFrame != ticks || m_runs.back().rate != rate)
        m_runs.push_back({m_count, m_totalTicks, ticks, rate, spf});
    ++m_count;
    m_totalTicks += ticks;
}

const CFrameTimeline::Run &CFrameTimeline::RunOf(int i) const
{
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), i,
                               [](int frame, const Run &r) { return frame < r.first; });
    return *(it - 1);
}

int64_t CFrameTimeline::Offset(int i) const
{
    return m_freeFormat ? m_freeOffsets[size_t(i)] : m_file.Frame(IndexOf(i))->FrameStart();
}

int CFrameTimeline::Length(int i) const
{
    return m_freeFormat ? m_freeLengths[size_t(i)] : m_file.Frame(IndexOf(i))->StoredLength();
}

int CFrameTimeline::SampleRate(int i) const { return RunOf(i).rate; }

int CFrameTimeline::SamplesPerFrame(int i) const { return RunOf(i).spf; }

int64_t CFrameTimeline::StartTicks(int i) const
{
    if (i <= 0 || m_runs.empty())
        return 0;
    if (i >= m_count)
        return m_totalTicks;
    const Run &r = RunOf(i);
    return r.startTicks + int64_t(i - r.first) * r.ticksPerFrame;
}

int CFrameTimeline::FrameAt(int64_t ticks) const
{
    if (ticks >= m_totalTicks)
        return m_count;
    ticks = std::max<int64_t>(ticks, 0);
    // The last run starting at or before `ticks`; a run without duration shares its start with
    // the next one, which is then taken.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), ticks,
                               [](int64_t t, const Run &r) { return t < r.startTicks; });
    const Run &r = *(it - 1);
    if (r.ticksPerFrame == 0)
        return r.first;
    return r.first + static_cast<int>((ticks - r.startTicks) / r.ticksPerFrame);
}
