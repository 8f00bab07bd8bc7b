// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The overview of the position control: the whole file squeezed into the control's width, the
// window that marks the stretch the waveform panel shows, and the scroll position a dragged
// window asks for. Plain arithmetic only; a file without frames maps nothing (IsEmpty()).

class COverviewGeometry final {
public:
    // No file.
    COverviewGeometry() = default;
    // A file of `frameCount` frames in a control `width` pixels wide.
    COverviewGeometry(int frameCount, int width);

    int FrameCount() const { return m_frameCount; }
    int Width() const { return m_width; }
    // Nothing to map: no frames or no columns.
    bool IsEmpty() const { return m_frameCount <= 0 || m_width <= 0; }

    // Column of frame f: f * W / N + 1, truncated toward zero (0 when empty).
    int XOfFrame(int frame) const;
    // Frame shown in column x: N * x / W + 1, truncated toward zero (0 when empty); may be N.
    int FrameOfColumn(int x) const;

    // Places the window for a waveform panel whose first visible frame is `firstFrame` and which
    // shows k * W frames (k frames per column, 5 unless zoomed): left = x of firstFrame, width =
    // x of kW, kept from running past the right edge. Left and right are then read with
    // WindowLeft() and WindowRight().
    void PlaceWindow(int firstFrame, int framesPerColumn = 5);
    int WindowLeft() const { return m_left; }
    int WindowRight() const { return m_right; }
    // Strictly inside the window (a press on an edge does not start a drag).
    bool IsInsideWindow(int x) const { return m_left < x && x < m_right; }
    // Moves the window by dx pixels while it is dragged and returns the scroll position of the
    // waveform panel that belongs to the new left edge: frame of that column / k.
    int DragBy(int dx);
    // The scroll position of the waveform panel that centres the window on column x: frame of
    // the window's new left column / k; 0 near the left end, a position past every file's end
    // (the panel keeps it within its range) near the right end.
    int CentreAt(int x) const;

    // A colour component dimmed for the stretch outside the window: 100 less, not below 0.
    static int DimComponent(int component);

private:
    int m_frameCount = 0;
    int m_width = 0;
    int m_left = 0;
    int m_right = 0;
    int m_perColumn = 5;
};
