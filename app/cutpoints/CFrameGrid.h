// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame grid of one MP3 file as exact sample counts: sample rate, samples per frame and
// frame count. It maps outside times (CUE frames, seconds in microseconds) to the frame that
// contains them and frames back to times, in integer arithmetic only.

#include <cstdint>

class CMp3File;

class CFrameGrid final {
public:
    CFrameGrid() = default;
    CFrameGrid(int sampleRate, int samplesPerFrame, int frameCount);
    static CFrameGrid Of(const CMp3File &file); // from the first frame of the index

    bool IsValid() const { return m_sampleRate > 0 && m_samplesPerFrame > 0; }
    int SampleRate() const { return m_sampleRate; }
    int SamplesPerFrame() const { return m_samplesPerFrame; }
    int FrameCount() const { return m_frameCount; }

    // Frame n with SamplesBefore(n) <= t < SamplesBefore(n + 1) for t = cueFrames / 75 s
    // (or microseconds / 10^6 s); may be >= FrameCount() for times past the end.
    int64_t FrameOfCueFrames(int64_t cueFrames) const;
    int64_t FrameOfMicroseconds(int64_t microseconds) const;
    // Start of frame n in CUE frames, rounded to the nearest one whose time still lies in frame
    // n (one later when the nearest lies just before its start), so that FrameOfCueFrames gives
    // n back whenever a frame lasts longer than a CUE frame.
    int64_t CueFramesOf(int frame) const;
    // Start of frame n in microseconds, rounded up, so that FrameOfMicroseconds gives n back.
    int64_t MicrosecondsOf(int frame) const;

private:
    int m_sampleRate = 0;
    int m_samplesPerFrame = 0;
    int m_frameCount = 0;
};
