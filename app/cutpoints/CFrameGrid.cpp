// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameGrid.h"

#include "CMp3File.h"
#include "CTimeline.h"

#include <algorithm>
#include <cstdlib>

std::atomic<bool> CFrameGrid::s_playerClock{false};

CFrameGrid::CFrameGrid(int sampleRate, int samplesPerFrame, int frameCount)
    : m_sampleRate(sampleRate), m_samplesPerFrame(samplesPerFrame), m_frameCount(frameCount)
{
}

CFrameGrid::CFrameGrid(int sampleRate, int samplesPerFrame, int frameCount, int headerFrames,
                       int64_t skip, int64_t playing)
    : m_playerClock(true), m_headerFrames(std::max(headerFrames, 0)),
      m_skip(std::max<int64_t>(skip, 0)), m_playing(std::max<int64_t>(playing, 0)),
      m_sampleRate(sampleRate), m_samplesPerFrame(samplesPerFrame), m_frameCount(frameCount)
{
}

CFrameGrid CFrameGrid::Of(const CMp3File &file)
{
    const int rate = file.SampleRate();
    const int spf = static_cast<int>(file.SamplesBefore(1));
    if (!PlayerClock() || rate <= 0 || spf <= 0)
        return CFrameGrid(rate, spf, file.Count());
    const CTimeline timeline(file);
    const int h = timeline.HeaderFrames();
    // Samples counted at the index's first rate, as every time of the file is.
    const int64_t tps = CTimeline::kTicksPerSecond / rate;
    const int64_t skip = timeline.Gapless() ? timeline.Delay() + CTimeline::kDecoderDelay : 0;
    return CFrameGrid(rate, spf, file.Count(), h, skip, timeline.PlayingTicks() / tps);
}

int64_t CFrameGrid::SamplesBefore(int64_t n) const
{
    if (!m_playerClock)
        return n * m_samplesPerFrame;
    return std::clamp<int64_t>((n - m_headerFrames) * m_samplesPerFrame - m_skip, 0, m_playing);
}

int64_t CFrameGrid::NearestBoundary(int64_t samples) const
{
    // Boundaries lie spf apart from the first audio frame on, clamped at both ends of the
    // playing time; the earliest of those at the nearest start.
    const int64_t spf = m_samplesPerFrame;
    const int64_t k = (samples + m_skip) / spf + m_headerFrames; // start at or before
    int64_t best = std::clamp<int64_t>(k, 0, m_frameCount);
    for (int64_t c : {k + 1, k - 1, k}) {
        if (c < 0 || c > m_frameCount)
            continue;
        const int64_t d = std::abs(SamplesBefore(c) - samples);
        const int64_t b = std::abs(SamplesBefore(best) - samples);
        if (d < b || (d == b && c < best))
            best = c;
    }
    // Earlier boundaries with the same start (the header frame and the frames in the delay at
    // 0, frames of padding only at the end).
    const int64_t at = SamplesBefore(best);
    if (at == 0)
        return 0;
    while (best > 0 && SamplesBefore(best - 1) == at)
        --best;
    return best;
}

int64_t CFrameGrid::CutOfSamples(int64_t samples) const
{
    const int64_t boundary = NearestBoundary(samples);
    if (boundary >= m_frameCount)
        return m_frameCount;
    return std::max<int64_t>(boundary - 1, 0);
}

// Times reach a few days at most (CUE minutes are read up to 10^7), so the products below stay
// far inside 64 bits: 10^7 min * 60 * 75 * 96000 Hz < 5 * 10^18.
int64_t CFrameGrid::FrameOfCueFrames(int64_t cueFrames) const
{
    if (!IsValid() || cueFrames < 0)
        return 0;
    if (m_playerClock) {
        const int64_t samples = cueFrames * m_sampleRate / 75;
        if (samples >= m_playing)
            return m_frameCount;
        return std::min<int64_t>((samples + m_skip) / m_samplesPerFrame + m_headerFrames,
                                 m_frameCount);
    }
    return cueFrames * m_sampleRate / (int64_t(75) * m_samplesPerFrame);
}

namespace {

int64_t SamplesOfMicroseconds(int64_t microseconds, int rate)
{
    // Split the product so that long times cannot overflow: whole seconds, then the rest.
    const int64_t seconds = microseconds / 1000000;
    const int64_t rest = microseconds % 1000000;
    return seconds * rate + rest * rate / 1000000;
}

int64_t MicrosecondsOfSamples(int64_t samples, int rate)
{
    const int64_t seconds = samples / rate;
    const int64_t rest = samples % rate;
    return seconds * 1000000 + (rest * 1000000 + rate - 1) / rate;
}

} // namespace

int64_t CFrameGrid::FrameOfMicroseconds(int64_t microseconds) const
{
    if (!IsValid() || microseconds < 0)
        return 0;
    const int64_t samples = SamplesOfMicroseconds(microseconds, m_sampleRate);
    if (m_playerClock) {
        if (samples >= m_playing)
            return m_frameCount;
        return std::min<int64_t>((samples + m_skip) / m_samplesPerFrame + m_headerFrames,
                                 m_frameCount);
    }
    return samples / m_samplesPerFrame;
}

int64_t CFrameGrid::CueFramesOf(int frame) const
{
    if (!IsValid() || frame <= 0)
        return 0;
    const int64_t samples = SamplesBefore(frame);
    // Nearest CUE frame: (samples * 75 + rate / 2) / rate.
    int64_t cue = (samples * 75 * 2 + m_sampleRate) / (int64_t(2) * m_sampleRate);
    if (!m_playerClock && FrameOfCueFrames(cue) < frame)
        ++cue;
    return cue;
}

int64_t CFrameGrid::MicrosecondsOf(int frame) const
{
    if (!IsValid() || frame <= 0)
        return 0;
    return MicrosecondsOfSamples(SamplesBefore(frame), m_sampleRate);
}

int64_t CFrameGrid::CutOfCueFrames(int64_t cueFrames) const
{
    if (!m_playerClock || !IsValid())
        return FrameOfCueFrames(cueFrames);
    return CutOfSamples(std::max<int64_t>(cueFrames, 0) * m_sampleRate / 75);
}

int64_t CFrameGrid::CutOfMicroseconds(int64_t microseconds) const
{
    if (!m_playerClock || !IsValid())
        return FrameOfMicroseconds(microseconds);
    return CutOfSamples(SamplesOfMicroseconds(std::max<int64_t>(microseconds, 0), m_sampleRate));
}

int64_t CFrameGrid::CueFramesOfCut(int cut) const
{
    if (!m_playerClock || !IsValid())
        return CueFramesOf(cut);
    const int64_t samples = SamplesBefore(int64_t(cut) + 1);
    return (samples * 75 * 2 + m_sampleRate) / (int64_t(2) * m_sampleRate);
}

int64_t CFrameGrid::MicrosecondsOfCut(int cut) const
{
    if (!m_playerClock || !IsValid())
        return MicrosecondsOf(cut);
    return MicrosecondsOfSamples(SamplesBefore(int64_t(cut) + 1), m_sampleRate);
}
