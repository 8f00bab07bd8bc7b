// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPosControl.h"

#include "CCutPointList.h"
#include "CLevelFiller.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CWaveGeometry.h"
#include "CWavePalette.h"

#include <QMouseEvent>
#include <QPainter>

#include <vector>

CPosControl::CPosControl(CSettingsStore *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then arrive without a pressed button, which mouseMoveEvent uses to switch the
    // pointer shape over the window.
    setMouseTracking(true);
}

void CPosControl::SetFile(CMp3File *file)
{
    m_file = file;
    // Drops the cached peaks; the next repaint maps the new file at the current width.
    m_peaks.Map(nullptr, 0);
    update();
}

void CPosControl::OnLevelsArrived(int first, int last)
{
    m_peaks.Invalidate(first, last);
    update();
}

void CPosControl::TakePoints(const CCutPointList *points, int cursorFrame)
{
    m_points = points;
    m_cursorFrame = cursorFrame;
    PlaceWindow();
    update();
}

bool CPosControl::PlaceWindow()
{
    // Rebuilt on every call from the current frame count and width, and the two sources are asked
    // again, so resizing and zooming take effect at once.
    m_geometry = COverviewGeometry(m_file ? m_file->Count() : 0, width());
    if (!m_file || m_geometry.IsEmpty())
        return false;
    m_geometry.PlaceWindow(m_firstFrame ? m_firstFrame() : 0,
        m_zoom ? m_zoom() : CWaveGeometry::kFramesPerColumn);
    return true;
}

void CPosControl::paintEvent(QPaintEvent *)
{
    const CWavePalette palette = CWavePalette::FromSettings(m_settings);
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.fillRect(rect(), palette.background);
    p.setPen(QPen(palette.gridLine, 1));
    p.drawLine(0, h - 1, w, h - 1);
    // A file without frames has nothing to map.
    if (!PlaceWindow())
        return;
    const int left = m_geometry.WindowLeft();
    const int right = m_geometry.WindowRight();
    const auto inside = [left, right](int x) { return left <= x && x <= right; };

    // The whole file's levels: each column the largest known level of its frames.
    m_peaks.Map(m_file, w);
    std::vector<QLine> bright;
    std::vector<QLine> dim;
    bright.reserve(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const int level = LevelOfColumn(x);
        // Level scaled to the height in 64 bits; e.g. h = 50 and a level of half of kFullScale
        // give l = 25, drawn from row 12 to 36.
        const int l = level <= 0
            ? 0
            : static_cast<int>(static_cast<long long>(h) * level / CWaveGeometry::kFullScale);
        const int top = (h - l) / 2;
        // Unlike IsInsideWindow(), the inclusive test counts the window's edge columns as inside.
        if (l > 0)
            (inside(x) ? bright : dim).emplace_back(x, top, x, top + l - 1);
    }
    p.setPen(QPen(palette.frameLine, 1));
    p.drawLines(bright.data(), static_cast<int>(bright.size()));
    p.setPen(QPen(CWavePalette::Dimmed(palette.frameLine), 1));
    p.drawLines(dim.data(), static_cast<int>(dim.size()));

    // The window: bright while it is dragged.
    p.setPen(
        QPen(m_dragging ? palette.selectedLine : CWavePalette::Dimmed(palette.selectedLine), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(left, 0, right - left, h - 1);

    if (m_points) {
        for (int point : m_points->Points()) {
            const int x = m_geometry.XOfFrame(point);
            p.setPen(
                QPen(inside(x) ? palette.cutPointer : CWavePalette::Dimmed(palette.cutPointer), 1));
            p.drawLine(x, 0, x, h);
        }
    }
    const int x = m_geometry.XOfFrame(m_cursorFrame);
    p.setPen(
        QPen(inside(x) ? palette.selectedLine : CWavePalette::Dimmed(palette.selectedLine), 1));
    p.drawLine(x, 0, x, h);
}

int CPosControl::LevelOfColumn(int x)
{
    const int peak = m_peaks.Peak(x);
    if (peak >= 0)
        return peak;
    // While the background measures the file, its levels arrive by themselves; otherwise (quick
    // loading) one frame of the column is measured now, unless a worker has it already.
    const CLevelFiller *background = m_file->BackgroundLevels();
    // An unfinished background measurement leaves the column blank; OnLevelsArrived() brings it
    // back once its levels come in.
    if (background && !background->Finished())
        return -1;
    const int frame = m_peaks.FirstSample(x);
    // The column stays blank while that frame is pending elsewhere and no level for it is known
    // yet.
    if (m_file->Levels().LevelNow(frame) == 0 && m_file->Levels().IsPending(frame))
        return -1;
    // Peak() may have cached -1 for this column, so it is forced to read the frame's level again.
    m_peaks.Invalidate(frame, frame);
    return m_peaks.Peak(x);
}

void CPosControl::mousePressEvent(QMouseEvent *event)
{
    // Placing the window first makes the hit test use the current width, file and first frame.
    if (event->button() != Qt::LeftButton || !PlaceWindow())
        return;
    const int x = event->position().toPoint().x();
    if (x < m_geometry.WindowLeft() || x > m_geometry.WindowRight()) {
        // A press beside the window moves the window there, centred on the pointer; holding the
        // button then drags it on.
        emit ScrollRequested(m_geometry.CentreAt(x));
        // Placed again from the first-frame source, so the drag that follows starts from where the
        // window now is.
        PlaceWindow();
    } else if (!m_geometry.IsInsideWindow(x)) {
        return; // on its edge
    }
    m_dragX = x;
    m_dragging = true;
    // The pointer is hidden while dragging; the release puts it back in the middle of the window.
    setCursor(Qt::BlankCursor);
    update();
}

void CPosControl::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    if (m_dragging) {
        const int dx = x - m_dragX;
        m_dragX = x;
        // The waveform panel scrolls and repaints, which places the window anew.
        emit ScrollRequested(m_geometry.DragBy(dx));
        return;
    }
    // Uses the window as last placed; without a file the arrow is shown.
    setCursor(m_file && m_geometry.IsInsideWindow(x) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CPosControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    setCursor(Qt::ArrowCursor);
    if (PlaceWindow()) {
        const int left = m_geometry.WindowLeft();
        const int right = m_geometry.WindowRight();
        // The window may have stopped at the right edge while the pointer went on, so the pointer
        // is brought back onto the window's centre.
        QCursor::setPos(mapToGlobal(QPoint(left + (right - left) / 2, height() / 2)));
    }
    update();
}
