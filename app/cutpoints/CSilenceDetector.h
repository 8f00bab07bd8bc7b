// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the pauses of an MP3 file: it decodes every frame (on several threads, one decoder
// each) to the frame's peak level, then finds runs of frames whose peak stays below a threshold
// for a minimum time and turns them into cut points. It reads, but does not own or change, the
// file; the frame index must stay unchanged while levels are measured.

#include <atomic>
#include <functional>
#include <vector>

#include "CFrameGrid.h"

class CMp3File;

class CSilenceDetector final {
public:
    enum class CutAt { Middle, End };
    struct Settings {
        double thresholdDb = -45.0;  // a frame is silent when its peak is below this (dBFS)
        double minPauseSeconds = 1.0;
        CutAt cutAt = CutAt::Middle;
        double leadSeconds = 0.3;     // CutAt::End: silence kept before the sound
        double minPieceSeconds = 0.0; // 0: pieces of any length
    };
    struct Pause {
        int start = 0; // first silent frame
        int end = 0;   // first frame after the pause (exclusive)
        bool operator==(const Pause &) const = default;
    };
    struct Result {
        std::vector<Pause> pauses; // every pause found, the ones at the file's ends included
        std::vector<int> cuts;     // ascending; pauses at the file's start or end give none
        double quietestDb = 0.0;   // peak of the quietest stretch of minPauseSeconds
        double suggestedDb = 0.0;  // a threshold that finds that stretch (when pauses is empty)
        bool hasSuggestion = false;
    };

    explicit CSilenceDetector(const CMp3File &file);

    // Decodes the whole file into per-frame peaks (0..32768, the true peak of each frame as a
    // sequential decode gives it). `progress(done, total)` runs on the calling thread after
    // each finished block of frames; returning false, or Cancel() from any thread, stops the
    // work. Returns true when every frame was measured.
    bool MeasureLevels(const std::function<bool(int, int)> &progress = {});
    void Cancel() { m_cancel.store(true); }
    bool IsCancelled() const { return m_cancel.load(); }
    const std::vector<int> &Levels() const { return m_levels; }
    const CFrameGrid &Grid() const { return m_grid; }

    Result Analyse(const Settings &settings) const { return Analyse(m_levels, m_grid, settings); }
    // The pure part: pauses and cuts from per-frame peaks on a frame grid.
    static Result Analyse(const std::vector<int> &levels, const CFrameGrid &grid,
                          const Settings &settings);
    // Peak level of a threshold in dBFS (full scale = 32768).
    static double ThresholdLevel(double db);
    static double LevelDb(int level); // -inf dB is returned as -120

    // Frames measured per claim of a worker thread.
    static constexpr int kBlockFrames = 2048;

private:
    const CMp3File &m_file;
    CFrameGrid m_grid;
    std::vector<int> m_levels;
    std::atomic<bool> m_cancel{false};
};
