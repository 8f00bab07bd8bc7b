// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playing time of one scanned MP3 file, frame by frame: which byte ranges are its audio
// frames (the Xing/Info/VBRI header frame, leading and trailing tags and a frame cut short by the
// end of the file left out; free-format streams found by a scan of their own), and when each
// frame starts. Times are exact: ticks of 1/14112000 s, a whole number for every frame of every
// MPEG sample rate, summed per run of frames of one duration. It reads the file only while built.

#include <cstdint>
#include <string>
#include <vector>

class CMp3File;

class CFrameTimeline final {
public:
    // The least common multiple of all MPEG sample rates: a frame lasts spf * (this / rate) ticks.
    static constexpr int64_t kTicksPerSecond = 14112000;
    static constexpr int64_t kTicksPerHundredth = kTicksPerSecond / 100;

    // `file` must be open and scanned; it must outlive the timeline.
    explicit CFrameTimeline(const CMp3File &file);

    const CMp3File &File() const { return m_file; }
    int Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // A free-format stream: frames from the own scan, not from the file's index.
    bool FreeFormat() const { return m_freeFormat; }
    // Index frames in front of frame 0 (1 when the index starts with a header frame).
    int HeaderFrames() const { return m_headerFrames; }
    // Number of frame i in the file's index (for a stream the index holds).
    int IndexOf(int i) const { return m_headerFrames + i; }

    int64_t Offset(int i) const;
    int Length(int i) const;
    int SampleRate(int i) const;
    int SamplesPerFrame(int i) const;

    // Start of frame i in ticks; Count() gives the file's length.
    int64_t StartTicks(int i) const;
    int64_t TotalTicks() const { return m_totalTicks; }
    // Length in hundredths of a second, rounded down.
    int64_t DurationHundredths() const { return m_totalTicks / kTicksPerHundredth; }
    double Seconds() const { return double(m_totalTicks) / double(kTicksPerSecond); }
    // The frame whose time span holds `ticks` (negative counts as 0); Count() at or after the end.
    int FrameAt(int64_t ticks) const;
    // Runs of frames of one duration (1 for a stream of one version and rate).
    int Runs() const { return static_cast<int>(m_runs.size()); }

private:
    struct Run {
        int first;             // first frame of the run
        int64_t startTicks;    // its start
        int64_t ticksPerFrame; // 0 for frames without a sample rate
        int rate;
        int spf;
    };
    void Append(int rate, int spf);
    const Run &RunOf(int i) const;

    const CMp3File &m_file;
    int m_count = 0;
    int m_headerFrames = 0;
    bool m_freeFormat = false;
    int64_t m_totalTicks = 0;
    std::vector<Run> m_runs;
    std::vector<int64_t> m_freeOffsets; // free format only
    std::vector<int32_t> m_freeLengths;
};
