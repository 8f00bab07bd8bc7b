// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameGrid.h"

#include "CMp3File.h"

CFrameGrid::CFrameGrid(int sampleRate, int samplesPerFrame, int frameCount)
    : m_sampleRate(sampleRate), m_samplesPerFrame(samplesPerFrame), m_frameCount(frameCount)
{
}

CFrameGrid CFrameGrid::Of(const CMp3File &file)
{
    return CFrameGrid(file.SampleRate(), static_cast<int>(file.SamplesBefore(1)), file.Count());
}

// Times reach a few days at most (CUE minutes are read up to 10^7), so the products below stay
// far inside 64 bits: 10^7 min * 60 * 75 * 96000 Hz < 5 * 10^18.
int64_t CFrameGrid::FrameOfCueFrames(int64_t cueFrames) const
{
    if (!IsValid() || cueFrames < 0)
        return 0;
    return cueFrames * m_sampleRate / (int64_t(75) * m_samplesPerFrame);
}

int64_t CFrameGrid::FrameOfMicroseconds(int64_t microseconds) const
{
    if (!IsValid() || microseconds < 0)
        return 0;
    // Split the product so that long times cannot overflow: whole seconds, then the rest.
    const int64_t seconds = microseconds / 1000000;
    const int64_t rest = microseconds % 1000000;
    const int64_t samples = seconds * m_sampleRate + rest * m_sampleRate / 1000000;
    return samples / m_samplesPerFrame;
}

int64_t CFrameGrid::CueFramesOf(int frame) const
{
    if (!IsValid() || frame <= 0)
        return 0;
    const int64_t samples = int64_t(frame) * m_samplesPerFrame;
    // Nearest CUE frame: (samples * 75 + rate / 2) / rate.
    int64_t cue = (samples * 75 * 2 + m_sampleRate) / (int64_t(2) * m_sampleRate);
    if (FrameOfCueFrames(cue) < frame)
        ++cue;
    return cue;
}

int64_t CFrameGrid::MicrosecondsOf(int frame) const
{
    if (!IsValid() || frame <= 0)
        return 0;
    const int64_t samples = int64_t(frame) * m_samplesPerFrame;
    const int64_t seconds = samples / m_sampleRate;
    const int64_t rest = samples % m_sampleRate;
    return seconds * 1000000 + (rest * 1000000 + m_sampleRate - 1) / m_sampleRate;
}
