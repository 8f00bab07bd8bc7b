// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playing time of one scanned MP3 file as a gapless player counts it, frame by frame.
// Frames are numbered as the file's index numbers them (a free-format stream by a scan of its
// own, which finds the same frames); a Xing/Info/VBRI header frame, frames reaching into a
// trailing ID3v1 block or past the end of the file play nothing. Each frame lasts its own samples
// (streams whose rate or layer changes, VBR and free format are summed frame by frame), counted
// in ticks of 1/14112000 s, a whole number for every frame of every MPEG sample rate.
// A LAME extension with an encoder string (as libmpg123 reads it) moves the clock: the first
// delay + 529 decoded samples are skipped, and the padding is dropped where the frames the header
// promises end (so a file cut short keeps its last samples). Positions are integers until shown.

#include <cstdint>
#include <string>
#include <vector>

class CMp3File;

class CTimeline final {
public:
    // The least common multiple of all MPEG sample rates: a frame lasts spf * (this / rate) ticks.
    static constexpr int64_t kTicksPerSecond = 14112000;
    static constexpr int64_t kTicksPerHundredth = kTicksPerSecond / 100;
    // Samples every decoder's synthesis adds in front of the audio (skipped with the delay).
    static constexpr int kDecoderDelay = 529;

    // `file` must be open and scanned; it must outlive the timeline. Reads the file only here.
    explicit CTimeline(const CMp3File &file);

    const CMp3File &File() const { return m_file; }
    // Frames of the timeline (the index's count, or the free-format scan's).
    int Count() const { return static_cast<int>(m_count); }
    bool FreeFormat() const { return m_freeFormat; }
    // Frames in front of the audio (1 when frame 0 is a header frame).
    int HeaderFrames() const { return m_headerFrames; }
    // Frames that play: the whole audio frames behind the header frame (from HeaderFrames() on).
    int AudioFrames() const { return m_audioEnd - m_headerFrames; }
    int64_t Offset(int p) const;
    int Length(int p) const;
    // Sample rate and samples per frame of frame p (of its stream for a header frame).
    int SampleRate(int p) const;
    int SamplesPerFrame(int p) const;
    // Rate of the first audio frame: the rate samples are counted in (0 without audio).
    int SampleRate() const { return m_rate; }

    // The LAME gapless fields are used (encoder string not empty, not VBRI).
    bool Gapless() const { return m_gapless; }
    int Delay() const { return m_delay; }
    int Padding() const { return m_padding; }
    // Frames the header frame promises (-1 without that field).
    int PromisedFrames() const { return m_promised; }

    // Start of frame p on the decoder's clock (every frame's samples counted from frame 0).
    int64_t RawTicks(int p) const;
    // Start of frame p's first sample on the player's clock: RawTicks(p) minus the skipped
    // samples, clamped to [0, PlayingTicks()]; Count() gives the playing length.
    int64_t StartTicks(int p) const;
    int64_t PlayingTicks() const { return m_playingTicks; }
    // The same in samples of SampleRate() (exact unless the stream changes its rate).
    int64_t StartSample(int p) const;
    int64_t PlayingSamples() const;
    int64_t TicksOfSamples(int64_t samples) const;

    // The frame boundary p in [0, Count()] whose StartTicks is nearest `ticks` (the earliest on
    // a tie); Count() stands for the end.
    int NearestFrame(int64_t ticks) const;
    int NearestFrameToSample(int64_t sample) const { return NearestFrame(TicksOfSamples(sample)); }
    // The frame that plays at `ticks`: the last one starting at or before it whose span is not
    // empty; Count() at or after the end.
    int FrameAt(int64_t ticks) const;

    // The playing length reaches an hour: times of this file show hours.
    bool HasHours() const;
    // "H:MM:SS.ss" with hours, "MM:SS.ss" without, rounded to the nearest hundredth.
    static std::string Format(int64_t ticks, bool hours);
    std::string Format(int64_t ticks) const { return Format(ticks, HasHours()); }
    // Seconds with six decimals, rounded ("12.345678").
    static std::string Seconds(int64_t ticks);

private:
    struct Run {
        int first;             // first frame of the run
        int64_t startTicks;    // its raw start
        int64_t ticksPerFrame; // 0 for frames that play nothing
        int rate;
        int spf;
    };
    void Append(int rate, int spf, bool plays);
    const Run &RunOf(int p) const;
    void ReadHeader(const std::vector<uint8_t> &frame, int audioSpf);
    int64_t PlayerTicks(int64_t raw) const;

    const CMp3File &m_file;
    int64_t m_count = 0;
    int m_headerFrames = 0;
    int m_audioEnd = 0;
    bool m_freeFormat = false;
    int m_rate = 0;
    bool m_gapless = false;
    int m_delay = 0;
    int m_padding = 0;
    int m_promised = -1;
    int64_t m_rawTicks = 0;
    int64_t m_skipTicks = 0;
    int64_t m_playingTicks = 0;
    int64_t m_cutTicks = 0;  // raw position of the dropped padding
    int64_t m_cutLength = 0; // and its length
    std::vector<Run> m_runs;
    std::vector<int64_t> m_freeOffsets; // free format only
    std::vector<int32_t> m_freeLengths;
};
