#pragma once
// Where the waveform panel puts each frame: five frames per pixel column from a scroll position,
// the stretch of frames a panel of a given width shows (pulled back at the end of the file), the
// frame under the pointer, the click and reach thresholds and the shape of one level bar.
// Plain arithmetic only; it reads no file and paints nothing.

#include <vector>

class CWaveGeometry final {
public:
    static constexpr int kFramesPerColumn = 5;
    static constexpr int kTitleHeight = 20; // time ruler at the top of the panel
    static constexpr int kReach = 15; // a cut point within 15 frames is under the pointer
    static constexpr int kClickLimit = 5; // a release less than 5 px right of the press clicks
    static constexpr int kMarkStep = 100; // short ruler mark every 100 frames
    static constexpr int kLabelStep = 500; // labelled mark and grid line every 500 frames
    static constexpr double kSmoothing = 0.2; // share of a level change shown per column
    static constexpr int kFullScale = 32767;

    // A vertical bar from `top` to `bottom` inclusive; empty when top > bottom.
    struct Bar {
        int top;
        int bottom;
    };

    // No file: an empty stretch (0, 0).
    CWaveGeometry() = default;
    // The stretch a panel `width` pixels wide shows at scroll position `scrollPosition` of a file
    // of `frameCount` frames. When the stretch would run past the last frame it is pulled back so
    // that it ends there; a file shorter than the panel starts at the left edge.
    CWaveGeometry(int frameCount, int width, int scrollPosition);

    int FrameCount() const { return m_frameCount; }
    int First() const { return m_first; }
    int Last() const { return m_last; }

    // Frame shown in column x: First() + 5x (may lie past the last frame).
    int FrameOfColumn(int x) const { return m_first + kFramesPerColumn * x; }
    // Column of a frame, truncated toward zero (negative left of the panel; far-off frames are
    // kept within the int range).
    int ColumnOf(int frame) const;
    // Frame under the pointer at x: the column's frame, or the last frame's column start when
    // that lies past the end of the file.
    int FrameUnderPointer(int x) const { return FrameUnderPointer(x, m_first, m_frameCount); }
    // The same for a picture starting at frame `first` of a file of `frameCount` frames.
    static int FrameUnderPointer(int x, int first, int frameCount);

    // Largest scroll position for a file: N / 5 (the scroll bar has no page size).
    static int ScrollMaximum(int frameCount);
    // A button release at releaseX after a press at pressX is a click (signed difference < 5).
    static bool IsClick(int pressX, int releaseX);
    // True when the frames differ by at most kReach.
    static bool IsWithinReach(int frame, int point);
    // Position of the first point (in list order) within reach of `frame`, or -1.
    static int FindPointNear(const std::vector<int> &points, int frame);

    // One smoothing step: prev + (level - prev) * 0.2, the change truncated toward zero.
    static int Smooth(int previous, int level);
    // The level bar of a smoothed level in a panel `height` pixels high: centred in the area
    // under the title strip and kept inside it.
    static Bar LevelBar(int shown, int height);

private:
    int m_frameCount = 0;
    int m_first = 0;
    int m_last = 0;
};
