// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame grid of one MP3 file as exact sample counts: sample rate, samples per frame and
// frame count. It maps outside times (CUE frames, seconds in microseconds) to the frame that
// contains them and frames back to times, in integer arithmetic only. On the player's clock
// (CTimeline) a frame starts where a gapless player plays its first sample: the header frame
// and the encoder delay take no time, the padding is dropped. Otherwise frame n starts at
// n frames' samples, counted from the first frame.

#include <atomic>
#include <cstdint>

class CMp3File;

class CFrameGrid final {
public:
    CFrameGrid() = default;
    CFrameGrid(int sampleRate, int samplesPerFrame, int frameCount);
    // The player's clock: `headerFrames` frames in front of the audio, `skip` samples skipped at
    // its start, `playing` samples played in all.
    CFrameGrid(int sampleRate, int samplesPerFrame, int frameCount, int headerFrames,
               int64_t skip, int64_t playing);
    // From the first frame of the index; on the player's clock when PlayerClock() is set.
    static CFrameGrid Of(const CMp3File &file);
    // Which clock Of() uses, for the whole program (the setting "按播放器计时"); off at start.
    static void SetPlayerClock(bool on) { s_playerClock.store(on); }
    static bool PlayerClock() { return s_playerClock.load(); }
    bool OnPlayerClock() const { return m_playerClock; }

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

    // Cut points (the last frame of a piece, the next piece starting behind it) of outside
    // times: on the player's clock the cut whose next piece starts at the frame boundary nearest
    // the time (FrameCount() when that is the end), else FrameOf*. The way back gives the time
    // the next piece starts (nearest CUE frame, microseconds rounded up), else *Of.
    int64_t CutOfCueFrames(int64_t cueFrames) const;
    int64_t CutOfMicroseconds(int64_t microseconds) const;
    int64_t CueFramesOfCut(int cut) const;
    int64_t MicrosecondsOfCut(int cut) const;
    // The length in microseconds (rounded up): where a piece running to the end ends.
    int64_t EndMicroseconds() const { return MicrosecondsOf(m_frameCount); }

private:
    // Samples before frame boundary n on this grid's clock.
    int64_t SamplesBefore(int64_t n) const;
    // The frame boundary nearest `samples` (the earliest on a tie) on the player's clock.
    int64_t NearestBoundary(int64_t samples) const;
    int64_t CutOfSamples(int64_t samples) const;

    static std::atomic<bool> s_playerClock;
    bool m_playerClock = false;
    int m_headerFrames = 0;
    int64_t m_skip = 0;
    int64_t m_playing = 0;
    int m_sampleRate = 0;
    int m_samplesPerFrame = 0;
    int m_frameCount = 0;
};
