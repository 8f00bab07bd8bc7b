// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The position control: an overview of the whole file's waveform squeezed into its width (each
// column the largest known level of its frames), with the window that marks the stretch the
// waveform panel shows, the cut points and the cursor; dragging the window scrolls the waveform
// panel, and a press outside it moves the window there first. It reads the waveform panel's cut
// point list in place and owns neither it, the file nor the settings store.
#include <QWidget>

#include <functional>

#include "COverviewGeometry.h"
#include "COverviewPeaks.h"

class CCutPointList;
class CMp3File;
class CSettingsStore;

class CPosControl final : public QWidget {
    Q_OBJECT
public:
    explicit CPosControl(CSettingsStore *settings, QWidget *parent = nullptr);

    // Stores the file (nullptr = none) and repaints.
    void SetFile(CMp3File *file);
    // The waveform panel's points and cursor, handed over at each of its repaints; the control
    // places its window anew and repaints.
    void TakePoints(const CCutPointList *points, int cursorFrame);
    // Asked at every repaint for the waveform panel's first visible frame.
    void SetFirstFrameSource(std::function<int()> source) { m_firstFrame = std::move(source); }
    // Asked at every repaint for the waveform panel's frames per column (5 when not set).
    void SetZoomSource(std::function<int()> source) { m_zoom = std::move(source); }
    // Levels of frames first ... last arrived: their columns are drawn anew.
    void OnLevelsArrived(int first, int last);
    // The level column x shows, -1 for none (as of the last repaint; tests).
    int ColumnLevel(int x) { return m_peaks.Peak(x); }

    int WindowLeft() const { return m_geometry.WindowLeft(); }
    int WindowRight() const { return m_geometry.WindowRight(); }
    bool IsDragging() const { return m_dragging; }

Q_SIGNALS:
    // The dragged window asks the waveform panel to scroll to this position.
    void ScrollRequested(int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Maps the current file onto the current width and places the window; false when there is
    // nothing to map (no file or no frames).
    bool PlaceWindow();
    // Level of column x: the known peak, or, while no background measurement fills the file in,
    // one frame of the column measured now.
    int LevelOfColumn(int x);

    CMp3File *m_file = nullptr;
    CSettingsStore *m_settings;
    const CCutPointList *m_points = nullptr;
    int m_cursorFrame = 0;
    COverviewGeometry m_geometry;
    std::function<int()> m_firstFrame;
    std::function<int()> m_zoom;
    COverviewPeaks m_peaks;
    int m_dragX = 0;
    bool m_dragging = false;
};
