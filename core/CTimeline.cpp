// SPDX-License-Identifier: GPL-3.0-or-later
#include "CTimeline.h"

#include "CFreeFormatScan.h"
#include "CLameHeader.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "MpegTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Where the audio ends: before a trailing ID3v1 block ("TAG", 128 bytes), else at the file end.
int64_t AudioLimit(const CMp3File &file)
{
    const int64_t size = file.FileSize();
    uint8_t tag[3] = {0, 0, 0};
    // The tag is looked for only when at least 128 bytes lie beyond AudioStart.
    if (size >= 128 + file.AudioStart() && file.ReadAt(size - 128, tag, 3) == 3
        && std::memcmp(tag, "TAG", 3) == 0)
        return size - 128;
    return size;
}

std::vector<uint8_t> ReadFrame(const CMp3File &file, int64_t offset, int length)
{
    // A negative length gives an empty buffer, and a short or failed read shrinks it to the bytes
    // delivered.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(length, 0)));
    const int got = file.ReadAt(offset, bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    return bytes;
}

} // namespace

CTimeline::CTimeline(const CMp3File &file) : m_file(file)
{
    // Without an open descriptor the timeline keeps no frames.
    if (file.Fd() < 0)
        return;
    const int64_t limit = AudioLimit(file);
    const CMp3Frame *first = file.Frame(0);

    std::vector<CFreeFormatScan::Frame> free;
    uint8_t header[4];
    std::vector<uint8_t> headerFrame;
    // The scan starts at the first index frame, or gets -1 when the index is empty.
    if (CFreeFormatScan::Scan(file, first ? first->FrameStart() : -1, limit, free, header)) {
        m_freeFormat = true;
        const int version = (header[1] >> 3) & 3;
        const int layer = (header[1] >> 1) & 3;
        const int rate = MpegTables::SampleRate(version, (header[2] >> 2) & 3);
        const int spf = MpegTables::SamplesPerFrame(version, layer);
        headerFrame = ReadFrame(file, free.front().offset, free.front().length);
        CLameHeader tag;
        m_headerFrames = tag.Read(headerFrame.data(), headerFrame.size()) ? 1 : 0;
        m_freeOffsets.reserve(free.size());
        m_freeLengths.reserve(free.size());
        for (const CFreeFormatScan::Frame &f : free) {
            m_freeOffsets.push_back(f.offset);
            m_freeLengths.push_back(f.length);
            // m_count is the number of the frame being added, so frame 0 plays only when it is not
            // a header frame.
            Append(rate, spf, m_count >= m_headerFrames);
        }
        m_audioEnd = Count();
    } else if (first) {
        // A Xing, Info or VBRI frame describes the stream and decodes to no audio.
        headerFrame = ReadFrame(file, first->FrameStart(), first->StoredLength());
        CLameHeader tag;
        m_headerFrames = tag.Read(headerFrame.data(), headerFrame.size()) ? 1 : 0;
        // Whole frames of the audio only: the frames from one reaching into a trailing tag or
        // past the end of the file on play nothing.
        int end = file.Count();
        // Walks back from the last frame, dropping frames of length 0 or ending past the limit,
        // but never the header frame.
        while (end > m_headerFrames) {
            const CMp3Frame *f = file.Frame(end - 1);
            if (f->StoredLength() > 0 && f->FrameStart() + f->StoredLength() <= limit)
                break;
            --end;
        }
        m_audioEnd = end;
        // Every index frame is added, so frame numbers match the file's index, and frames behind
        // `end` get zero ticks.
        for (int p = 0; p < file.Count(); ++p) {
            const CMp3Frame *f = file.Frame(p);
            Append(f->SampleRate(), MpegTables::SamplesPerFrame(f->Version(), f->Layer()),
                   p >= m_headerFrames && p < end);
        }
    } else {
        return;
    }
    // When no frame plays, ReadHeader is skipped and the rate and gapless values keep their
    // initial values.
    if (m_audioEnd <= m_headerFrames)
        return;
    m_rate = RunOf(m_headerFrames).rate;
    ReadHeader(headerFrame, RunOf(m_headerFrames).spf);
}

void CTimeline::ReadHeader(const std::vector<uint8_t> &frame, int audioSpf)
{
    // Without usable gapless data the playing length is the raw length.
    m_playingTicks = m_rawTicks;
    CLameHeader tag;
    if (m_rate <= 0 || !m_headerFrames || !tag.Read(frame.data(), frame.size()) || tag.IsVbri()
        || !tag.HasGapless())
        return;
    m_gapless = true;
    m_delay = tag.Delay();
    m_padding = tag.Padding();
    m_promised = tag.Frames();
    // Ticks per sample at the audio rate, by integer division.
    const int64_t tps = kTicksPerSecond / m_rate;
    m_skipTicks = int64_t(m_delay + kDecoderDelay) * tps;
    // Decoders drop the padding where the promised frames end (promised * spf - padding + 529
    // samples in): a file holding fewer frames ends before, one holding more (frames appended)
    // goes on behind the dropped samples.
    if (m_promised >= 0) {
        // Cut point: with 100 promised frames, 1152 samples each and 600 samples of padding, it is
        // (115200 - 600 + kDecoderDelay) samples in, and the span cut is 600 - kDecoderDelay
        // samples, or 0 when the padding is smaller.
        m_cutTicks = (int64_t(m_promised) * audioSpf - m_padding + kDecoderDelay) * tps;
        m_cutLength = std::max<int64_t>(0, int64_t(m_padding - kDecoderDelay) * tps);
    }
    m_playingTicks = std::max<int64_t>(0, PlayerTicks(m_rawTicks));
}

int64_t CTimeline::PlayerTicks(int64_t raw) const
{
    // Before the cut only the skip is taken off; inside the cut span the result stands still, and
    // after it the full cut length is also taken off. With a cut at 1000 ticks of length 200, raw
    // 1100 loses 100 and raw 1500 loses 200, besides the skip.
    return raw - m_skipTicks - std::clamp<int64_t>(raw - m_cutTicks, 0, m_cutLength);
}

void CTimeline::Append(int rate, int spf, bool plays)
{
    // Frames that do not play, or have an unknown rate, add zero ticks.
    const int64_t ticks = plays && rate > 0 ? int64_t(spf) * (kTicksPerSecond / rate) : 0;
    const int p = Count();
    // A new run starts only when ticks per frame, rate or samples per frame change, and it records
    // the raw ticks before its first frame.
    if (m_runs.empty() || m_runs.back().ticksPerFrame != ticks || m_runs.back().rate != rate
        || m_runs.back().spf != spf)
        m_runs.push_back({p, m_rawTicks, ticks, rate, spf});
    ++m_count;
    m_rawTicks += ticks;
}

const CTimeline::Run &CTimeline::RunOf(int p) const
{
    // The first run whose first frame lies after p; the run before it holds p, which needs p >= 0
    // and at least one run.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), p,
                               [](int frame, const Run &r) { return frame < r.first; });
    return *(it - 1);
}

int64_t CTimeline::Offset(int p) const
{
    return m_freeFormat ? m_freeOffsets[size_t(p)] : m_file.Frame(p)->FrameStart();
}

int CTimeline::Length(int p) const
{
    return m_freeFormat ? m_freeLengths[size_t(p)] : m_file.Frame(p)->StoredLength();
}

int CTimeline::SampleRate(int p) const { return RunOf(p).rate; }

int CTimeline::SamplesPerFrame(int p) const { return RunOf(p).spf; }

int64_t CTimeline::RawTicks(int p) const
{
    if (p <= 0 || m_runs.empty())
        return 0;
    if (p >= Count())
        return m_rawTicks;
    const Run &r = RunOf(p);
    // For example, frame 13 in a run that starts at frame 10 at 5000 ticks starts at 5000 + 3 *
    // ticksPerFrame.
    return r.startTicks + int64_t(p - r.first) * r.ticksPerFrame;
}

int64_t CTimeline::StartTicks(int p) const
{
    // The clamp maps starts inside the skipped lead-in to 0 and starts past the end to the playing
    // length, so starts never decrease.
    return std::clamp<int64_t>(PlayerTicks(RawTicks(p)), 0, m_playingTicks);
}

int64_t CTimeline::StartSample(int p) const
{
    // Truncates to whole samples at the rate of the first audio frame.
    return m_rate > 0 ? StartTicks(p) / (kTicksPerSecond / m_rate) : 0;
}

int64_t CTimeline::PlayingSamples() const
{
    return m_rate > 0 ? m_playingTicks / (kTicksPerSecond / m_rate) : 0;
}

int64_t CTimeline::TicksOfSamples(int64_t samples) const
{
    return m_rate > 0 ? samples * (kTicksPerSecond / m_rate) : 0;
}

int CTimeline::NearestFrame(int64_t ticks) const
{
    // Starts never decrease: the first boundary at or after `ticks` and the one before it.
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (StartTicks(mid) < ticks)
            lo = mid + 1;
        else
            hi = mid;
    }
    int best = lo;
    // Of the two boundaries around `ticks`, a tie goes to the earlier one; lo can be Count(),
    // whose start is the playing length.
    if (lo > 0 && ticks - StartTicks(lo - 1) <= StartTicks(lo) - ticks)
        best = lo - 1;
    // The earliest boundary with that start.
    const int64_t start = StartTicks(best);
    // Frames with zero ticks or clamped starts share a start, so this search returns the earliest
    // frame with it.
    lo = 0;
    hi = best;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (StartTicks(mid) < start)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int CTimeline::FrameAt(int64_t ticks) const
{
    if (ticks >= m_playingTicks)
        return Count();
    // The last frame starting at or before `ticks`; frames of an empty span at that start come
    // before the one that plays, as starts never decrease.
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (StartTicks(mid) <= ticks)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo - 1 is the last frame starting at or before `ticks`; ticks before the first start give
    // frame 0.
    return std::max(lo - 1, 0);
}

bool CTimeline::HasHours() const
{
    // 360000 hundredths of a second make one hour, after rounding to the nearest hundredth.
    return (m_playingTicks + kTicksPerHundredth / 2) / kTicksPerHundredth >= 360000;
}

std::string CTimeline::Format(int64_t ticks, bool hours)
{
    // Negative ticks count as 0, and the time is rounded to hundredths: 3725.5 s gives "62:05.50",
    // or "1:02:05.50" with hours.
    const int64_t h = (std::max<int64_t>(ticks, 0) + kTicksPerHundredth / 2) / kTicksPerHundredth;
    char buffer[64];
    const long long s = h / 100;
    if (hours)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld.%02lld", s / 3600, s / 60 % 60,
                      s % 60, static_cast<long long>(h % 100));
    else
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld.%02lld", s / 60, s % 60,
                      static_cast<long long>(h % 100));
    return buffer;
}

std::string CTimeline::Seconds(int64_t ticks)
{
    ticks = std::max<int64_t>(ticks, 0);
    // Whole seconds and the remainder are scaled apart, which keeps the product from overflowing;
    // the remainder is rounded to the nearest microsecond, and a round-up to 1000000 carries into
    // the seconds.
    const int64_t micro = ticks / kTicksPerSecond * 1000000
        + (ticks % kTicksPerSecond * 1000000 + kTicksPerSecond / 2) / kTicksPerSecond;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lld.%06lld", static_cast<long long>(micro / 1000000),
                  static_cast<long long>(micro % 1000000));
    return buffer;
}
