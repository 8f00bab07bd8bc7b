// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playing time of one scanned MP3 file as the frame-accurate mode counts it: the file's
// player timeline (CTimeline) seen through its audio frames only, numbered from 0 behind the
// Xing/Info/VBRI header frame; frames reaching into a trailing tag or past the end of the file
// are left out. Times are on the player's clock (encoder delay skipped, padding dropped), in
// ticks of 1/14112000 s. It reads the file only while built.

#include "CTimeline.h"

#include <cstdint>

class CMp3File;

class CFrameTimeline final {
public:
    static constexpr int64_t kTicksPerSecond = CTimeline::kTicksPerSecond;
    static constexpr int64_t kTicksPerHundredth = CTimeline::kTicksPerHundredth;

    // `file` must be open and scanned; it must outlive the timeline.
    explicit CFrameTimeline(const CMp3File &file);

    const CMp3File &File() const { return m_timeline.File(); }
    const CTimeline &Timeline() const { return m_timeline; }
    int Count() const { return m_timeline.AudioFrames(); }
    bool Empty() const { return Count() <= 0; }
    // A free-format stream: frames from the own scan, not from the file's index.
    bool FreeFormat() const { return m_timeline.FreeFormat(); }
    // Index frames in front of frame 0 (1 when the index starts with a header frame).
    int HeaderFrames() const { return m_timeline.HeaderFrames(); }
    // Number of frame i in the file's index (for a stream the index holds).
    int IndexOf(int i) const { return HeaderFrames() + i; }

    int64_t Offset(int i) const { return m_timeline.Offset(IndexOf(i)); }
    int Length(int i) const { return m_timeline.Length(IndexOf(i)); }
    int SampleRate(int i) const { return m_timeline.SampleRate(IndexOf(i)); }
    int SamplesPerFrame(int i) const { return m_timeline.SamplesPerFrame(IndexOf(i)); }

    // Where frame i's first sample plays; Count() gives the playing length.
    int64_t StartTicks(int i) const { return m_timeline.StartTicks(IndexOf(i)); }
    int64_t TotalTicks() const { return m_timeline.PlayingTicks(); }
    // Every frame's samples summed, delay and padding included (the decoder's length).
    int64_t DecodedTicks() const { return m_timeline.RawTicks(m_timeline.Count()); }
    // The frame boundary in [0, Count()] nearest `ticks` (the earliest on a tie).
    int NearestFrame(int64_t ticks) const;
    // The frame that plays at `ticks` (negative counts as 0); Count() at or after the end.
    int FrameAt(int64_t ticks) const;

private:
    int Audio(int p) const;

    CTimeline m_timeline;
};
