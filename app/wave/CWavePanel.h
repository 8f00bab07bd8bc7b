// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The waveform panel: draws the open file at a zoom of 1 frame per pixel column up to the whole
// file (five by default) under a time ruler, with the cut points and the dashed cursor, scrolls
// through the file, follows playback, and edits cut points with the mouse and its context menu.
// It owns the cut point list, the cached waveform layer and the player of the current file; it
// asks the file's measuring queue for the levels a picture lacks. It does not own the file or the
// settings store.
#include <QAbstractScrollArea>

#include <memory>
#include <utility>
#include <vector>

#include "CCutPointList.h"
#include "CLevelArrivals.h"
#include "CWaveLayer.h"

class CLevelFiller;
class CMp3File;
class CSettingsStore;
class CWavePlayer;

class CWavePanel final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CWavePanel(CSettingsStore *settings, QWidget *parent = nullptr);
    ~CWavePanel() override;

    // The current file (nullptr = none). A file gets a new player starting at frame 0 and is
    // scrolled to its first frame; no file hides the scroll bar and keeps the player. The panel
    // is repainted at once.
    void SetFile(CMp3File *file);
    CMp3File *File() const { return m_file; }
    // Empties the cut point list, sets the first, last and cursor frames to 0 and forgets the
    // cached waveform picture.
    void Reset();
    // The colours changed: draw the waveform layer anew and repaint.
    void RedrawWave();
    void MarkStale() { m_layer.MarkStale(); }
    // Repaints the panel at once (no-op while hidden).
    void RepaintNow();

    // The player of the current file (nullptr before the first file).
    CWavePlayer *Player() const { return m_player.get(); }
    // Puts `player` in place of the panel's own and takes ownership of it.
    void SetPlayer(CWavePlayer *player);
    // Play from the cursor frame, stop, ask, close the device: nothing (false) without a player.
    void Play();
    void Stop();
    bool IsPlaying() const;
    void CloseDevice();
    // Plays the frames [first, end): playback stops once it reports a frame at or past `end`
    // (within the player's five-frame buffers). False without a player or an empty range.
    bool PlayRange(int first, int end);
    // Plays the segment under the cursor.
    bool PlaySegment();
    // Plays the settings' lengths before and after the cut point nearest to the cursor; false
    // without cut points.
    bool PrelistenCut();
    // Moves a running playback to `frame` (the cursor goes there too).
    void SeekPlayback(int frame);

    // Zoom: frames per pixel column, 1 ... the whole file (MaxFramesPerColumn()).
    int FramesPerColumn() const { return m_perColumn; }
    int MaxFramesPerColumn() const;
    // Sets the zoom with the frame in column `anchorX` kept in place (-1: the cursor when it is
    // in view, else the middle column). Repaints; ZoomChanged tells the new zoom.
    void SetFramesPerColumn(int framesPerColumn, int anchorX = -1);
    void ZoomIn(int anchorX = -1);
    void ZoomOut(int anchorX = -1);
    void ZoomToFit();
    // Fits the segment under the cursor into the panel.
    void ZoomToSegment();
    // The panel pages along with playback (on by default).
    bool FollowPlayback() const { return m_follow; }
    void SetFollowPlayback(bool on);
    // Moves the cursor to `frame` (kept inside the file) and brings it into view, centred when it
    // was out of view; repaints.
    void MoveCursorTo(int frame);
    // Moves the view and the cursor by whole screens (negative: back).
    void MoveByScreens(int screens);
    // Columns of the waveform picture.
    int VisibleColumns() const;
    // The current file's measuring queue, which fills in the levels the view lacks (none
    // without a file; tests, benchmarks).
    CLevelFiller *Levels() const;

    // Cut points. Main-window commands edit the list through these or directly through
    // CutPoints(); either way they repaint the panel afterwards.
    CCutPointList &CutPoints() { return m_points; }
    const CCutPointList &CutPoints() const { return m_points; }
    // Inserts a point (-1 = the cursor frame); false, changing nothing, when the list is full.
    bool InsertCutPoint(int frame);
    // Divides the file into `parts` equal parts; false when the points would not fit.
    bool InsertEqualParts(int parts);
    void ClearCutPoints();
    int RemoveCutPointsAt(int frame);
    bool RemoveCutPointAt(int position);
    void SortCutPoints() { m_points.Sort(); }
    // Stretches of frames [first, end) shaded over the waveform (pauses found by a search);
    // an empty list removes them. Repaints.
    void SetMarks(std::vector<std::pair<int, int>> marks);
    const std::vector<std::pair<int, int>> &Marks() const { return m_marks; }
    // Blocks (first, end) for saving one block; (0, N) without points.
    std::vector<std::pair<int, int>> BuildBlockList() const;

    int CursorFrame() const { return m_cursorFrame; }
    void SetCursorFrame(int frame) { m_cursorFrame = frame; }

    // Horizontal scroll position in columns (first frame = k x position before the pull-back).
    int ScrollPosition() const;
    // Sets the scroll position (clamped to 0 ... CWaveGeometry::ScrollMaximum) and repaints; the
    // overview drags this.
    void SetScrollPosition(int position);
    // The frame the overview places its window at: scroll position x k.
    int FirstVisibleFrame() const;
    // Scrolls so that `frame` lies in the first column (as far as the file allows).
    void ScrollToFrame(int frame);
    // First and last frame of the waveform picture last drawn.
    int DrawnFirstFrame() const { return m_first; }
    int DrawnLastFrame() const { return m_last; }
    // Frame under the pointer at column x of the last picture; -1 without a file.
    int FrameUnderPointer(int x) const;
    // The pointer is within reach of a cut point (as of the last pointer move), and its frame.
    bool IsNearPoint() const { return m_nearPoint; }
    int NearFrame() const { return m_nearFrame; }
    // Text boxes of the ruler labels in the last drawn waveform layer (tests).
    const std::vector<QRect> &RulerLabelRects() const { return m_layer.LabelRects(); }
    // Times the waveform layer was drawn rather than copied (benchmarks, tests).
    int LayerDrawCount() const { return m_layer.DrawCount(); }

public Q_SLOTS:
    // Playback reached `frame`: the cursor follows and the panel repaints. A report that does not
    // fit the current file (late from the player of a file closed meanwhile) is ignored.
    void OnFramePlayed(int frame);

Q_SIGNALS:
    // A context-menu item that is a main-window command (open, play, stop, edit, insert).
    void CommandRequested(int id);
    // The list changed by the mouse or the context menu (inserted, dragged, deleted).
    void CutPointsChanged();
    // At every repaint: the points and the cursor for the position control, which then repaints.
    void PointsHandedOver(const CCutPointList *points, int cursorFrame);
    // At every repaint with a file: the visible stretch and the cursor, for the information panel.
    void VisibleFramesChanged(int first, int last, int cursorFrame);
    // The zoom changed (frames per column).
    void ZoomChanged(int framesPerColumn);
    // Levels of frames first ... last (some of them) arrived from the measuring queue; told a
    // little after they came, at most every CLevelArrivals::kDelayMs.
    void LevelsArrived(int first, int last);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void UpdateScrollBar();
    void OnThumbMoved(int position);
    bool ReportFull(bool inserted);
    int AnchorColumn() const;
    int FrameCount() const;

    CMp3File *m_file = nullptr;
    int m_cursorFrame = 0;
    int m_first = 0;
    int m_last = 0;
    CCutPointList m_points;
    std::vector<std::pair<int, int>> m_marks;
    int m_pressX = 0;
    int m_dragIndex = -1;
    bool m_buttonDown = false;
    bool m_nearPoint = false;
    int m_nearFrame = -1;
    int m_perColumn = 5;
    bool m_follow = true;
    int m_stopAt = -1; // a range being played ends here; -1 = play on
    CWaveLayer m_layer;
    CLevelArrivals m_arrivals;
    int m_wheelDelta = 0; // eighths of a degree not yet scrolled
    int m_menuFrame = -1; // frame under the pointer when the context menu opened
    std::unique_ptr<CWavePlayer> m_player;
    CSettingsStore *m_settings;
};
