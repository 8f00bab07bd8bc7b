// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the waveform panel puts each frame: k frames per pixel column (five unless zoomed) from a
// scroll position, the stretch of frames a panel of a given width shows (pulled back at the end
// of the file), the frame under the pointer, the click and reach thresholds, the ruler's tick
// spacing and the shape of one level bar. Plain arithmetic only; it reads no file and paints
// nothing.

#include <algorithm>
#include <vector>

class CWaveGeometry final {
public:
    static constexpr int kFramesPerColumn = 5;
    static constexpr int kTitleHeight = 20; // time ruler at the top of the panel
    static constexpr int kReach = 15; // a cut point within 15 frames is under the pointer (at 5)
    static constexpr int kReachColumns = 3; // ... that is, within three columns at any zoom
    static constexpr int kClickLimit = 5; // a release less than 5 px right of the press clicks
    static constexpr int kMarkStep = 100; // short ruler mark every 100 frames
    static constexpr int kLabelStep = 500; // labelled mark and grid line every 500 frames (at 5)
    static constexpr int kLabelRoom = 100; // pixels at least between two labelled marks
    static constexpr double kSmoothing = 0.2; // share of a level change shown per column
    static constexpr int kFullScale = 32767;

    // A vertical bar from `top` to `bottom` inclusive; empty when top > bottom.
    struct Bar {
        int top;
        int bottom;
    };

    // Ruler spacing in frames: a short mark every `mark` frames, a label and grid line every
    // `label` frames.
    struct Ticks {
        int mark;
        int label;
    };

    // No file: an empty stretch (0, 0).
    CWaveGeometry() = default;
    // The stretch a panel `width` pixels wide shows at scroll position `scrollPosition` of a file
    // of `frameCount` frames at `framesPerColumn` frames per column: columns 0 ... width - 1
    // from First(); Last() = First() + k * width is where the next column would start. When the
    // last column would start past the last frame the stretch is pulled back so that the last
    // column holds it (keeping the first frame a multiple of the zoom); a file shorter than the
    // panel starts at the left edge.
    CWaveGeometry(int frameCount, int width, int scrollPosition,
        int framesPerColumn = kFramesPerColumn);

    int FrameCount() const { return m_frameCount; }
    int First() const { return m_first; }
    int Last() const { return m_last; }
    // Column x covers the frames [FrameOfColumn(x), FrameOfColumn(x) + FramesPerColumn()).
    int FramesPerColumn() const { return m_perColumn; }

    // Frame shown in column x: First() + kx (may lie past the last frame).
    int FrameOfColumn(int x) const { return m_first + m_perColumn * x; }
    // Column of a frame, truncated toward zero (negative left of the panel; far-off frames are
    // kept within the int range).
    int ColumnOf(int frame) const;
    // Frame under the pointer at x: the column's frame, or the last frame's column start when
    // that lies past the end of the file.
    int FrameUnderPointer(int x) const
    {
        return FrameUnderPointer(x, m_first, m_frameCount, m_perColumn);
    }
    // The same for a picture starting at frame `first` of a file of `frameCount` frames.
    static int FrameUnderPointer(
        int x, int first, int frameCount, int framesPerColumn = kFramesPerColumn);
    // Ruler spacing of this zoom.
    Ticks TickSpacing() const { return TickSpacing(m_perColumn); }

    // Largest scroll position for a file in a panel `width` columns wide (the scroll bar's page):
    // the position whose last column holds the last frame, (N - 1 - k * (width - 1)) / k, and 0
    // when the whole file fits. Larger positions are pulled back to it.
    static int ScrollMaximum(int frameCount, int width, int framesPerColumn = kFramesPerColumn);
    // A button release at releaseX after a press at pressX is a click (signed difference < 5).
    static bool IsClick(int pressX, int releaseX);
    // Frames within which a cut point is under the pointer: three columns (15 frames at 5).
    static int Reach(int framesPerColumn) { return kReachColumns * std::max(framesPerColumn, 1); }
    // True when the frames differ by at most Reach().
    static bool IsWithinReach(int frame, int point, int framesPerColumn = kFramesPerColumn);
    // Position of the first point (in list order) within reach of `frame`, or -1.
    static int FindPointNear(
        const std::vector<int> &points, int frame, int framesPerColumn = kFramesPerColumn);
    // Labels every 1, 2 or 5 times a power of ten frames, the first such step that leaves
    // kLabelRoom pixels between labels (500 frames at 5 per column); marks five per label.
    static Ticks TickSpacing(int framesPerColumn);

    // One smoothing step: prev + (level - prev) * 0.2, the change truncated toward zero.
    static int Smooth(int previous, int level);
    // The level bar of a smoothed level in a panel `height` pixels high: centred in the area
    // under the title strip and kept inside it.
    static Bar LevelBar(int shown, int height);

private:
    int m_frameCount = 0;
    int m_perColumn = kFramesPerColumn;
    int m_first = 0;
    int m_last = 0;
};
