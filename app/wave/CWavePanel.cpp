// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWavePanel.h"

#include "CFrameGrid.h"
#include "CLevelFiller.h"
#include "CMp3File.h"
#include "CPlayRange.h"
#include "CSettingsStore.h"
#include "CWaveGeometry.h"
#include "CWavePalette.h"
#include "CWavePlayer.h"
#include "CZoomGeometry.h"
#include "resource.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace {

// Items of the context menu (menu 142) in display order; 0 is a separator.
struct MenuItem {
    int id;
    const char *text;
};
const MenuItem kContextItems[] = {
    { ID_SET_CUTPOINT, "插入分割点(&I)" },
    { ID_DELETE_CUTPOINT, "删除分割点(&D)" },
    { ID_EDIT_CUTPOINTS, "编辑分割点(&N) ..." },
    { 0, nullptr },
    { ID_PLAY, "播放(&P)\tCtrl+P" },
    { ID_STOP, "停止(&S)\tCtrl+U" },
    { 0, nullptr },
    { ID_FILE_OPEN_MP3, "打开(&O) ..." },
};

} // namespace

CWavePanel::CWavePanel(CSettingsStore *settings, QWidget *parent)
    : QAbstractScrollArea(parent), m_settings(settings)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The whole panel is painted from the picture; nothing is erased beforehand.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);

    QScrollBar *bar = horizontalScrollBar();
    bar->setSingleStep(1);
    bar->setRange(0, 0);
    // The thumb moves the panel on release; while it is dragged, only without quick loading.
    bar->setTracking(false);
    connect(bar, &QScrollBar::sliderMoved, this, &CWavePanel::OnThumbMoved);

    if (m_settings) {
        m_perColumn = std::max(m_settings->FramesPerColumn(), 1);
        m_follow = m_settings->FollowPlayback();
    }
    // Levels measured in the background: the picture is drawn anew with them.
    connect(&m_arrivals, &CLevelArrivals::Arrived, this, [this](int first, int last) {
        if (m_file && last >= m_first && first <= m_last) {
            m_layer.MarkStale();
            viewport()->update();
        }
        emit LevelsArrived(first, last);
    });
}

CWavePanel::~CWavePanel() = default;

CLevelFiller *CWavePanel::Levels() const
{
    return m_file ? &m_file->Levels() : nullptr;
}

void CWavePanel::SetFile(CMp3File *file)
{
    // Arrivals of the previous file no longer reach the panel.
    m_arrivals.Watch(file ? &file->Levels() : nullptr);
    m_file = file;
    m_stopAt = -1;
    if (file) {
        m_player.reset();
        SetPlayer(new CWavePlayer(file, 0));
        // The remembered zoom, as far as this file allows.
        const int wanted = m_settings ? m_settings->FramesPerColumn() : m_perColumn;
        m_perColumn = CZoomGeometry::Clamp(wanted, file->Count(), VisibleColumns());
    }
    m_layer.MarkStale();
    UpdateScrollBar();
    // A new file is shown from its first frame, whatever the previous one was scrolled to.
    if (file)
        horizontalScrollBar()->setValue(0);
    RepaintNow();
}

void CWavePanel::Reset()
{
    m_points.Clear();
    m_first = 0;
    m_last = 0;
    m_cursorFrame = 0;
    m_layer.Drop();
    emit CutPointsChanged();
}

void CWavePanel::RedrawWave()
{
    m_layer.MarkStale();
    RepaintNow();
}

void CWavePanel::RepaintNow()
{
    viewport()->repaint();
}

void CWavePanel::SetPlayer(CWavePlayer *player)
{
    m_player.reset(player);
    if (player)
        connect(player, &CWavePlayer::FramePlayed, this, &CWavePanel::OnFramePlayed);
}

void CWavePanel::Play()
{
    if (!m_player)
        return;
    m_stopAt = -1;
    m_player->Seek(m_cursorFrame);
    m_player->Play();
}

void CWavePanel::Stop()
{
    m_stopAt = -1;
    if (m_player)
        m_player->Stop();
}

bool CWavePanel::PlayRange(int first, int end)
{
    if (!m_player || !m_file || first >= end)
        return false;
    m_player->Stop();
    m_player->Seek(first);
    m_cursorFrame = first;
    m_stopAt = end;
    m_player->Play();
    MoveCursorTo(first);
    return true;
}

bool CWavePanel::PlaySegment()
{
    const CPlayRange::Range r
        = CPlayRange::Segment(m_points.Points(), m_cursorFrame, FrameCount());
    return PlayRange(r.first, r.second);
}

bool CWavePanel::PrelistenCut()
{
    const int n = FrameCount();
    const int point = CPlayRange::NearestPoint(m_points.Points(), m_cursorFrame, n);
    if (point < 0 || !m_file)
        return false;
    // Lengths in time, turned into frames on this file's grid.
    const CFrameGrid grid = CFrameGrid::Of(*m_file);
    const int64_t at = grid.MicrosecondsOf(point);
    const int64_t before = m_settings ? m_settings->PrelistenBeforeMs() : 2000;
    const int64_t after = m_settings ? m_settings->PrelistenAfterMs() : 2000;
    const int64_t first = grid.FrameOfMicroseconds(std::max<int64_t>(at - before * 1000, 0));
    const int64_t end = grid.FrameOfMicroseconds(at + after * 1000);
    const CPlayRange::Range r = CPlayRange::Around(point, static_cast<int>(point - first),
        static_cast<int>(std::min<int64_t>(end - point, n)), n);
    return PlayRange(r.first, r.second);
}

void CWavePanel::SeekPlayback(int frame)
{
    if (!m_player || !m_file)
        return;
    m_stopAt = -1;
    m_player->Stop();
    m_player->Seek(frame);
    m_cursorFrame = frame;
    m_player->Play();
    RepaintNow();
}

int CWavePanel::FrameCount() const
{
    return m_file ? m_file->Count() : 0;
}

int CWavePanel::VisibleColumns() const
{
    return std::max(viewport()->width(), 1);
}

int CWavePanel::MaxFramesPerColumn() const
{
    return CZoomGeometry::MaxLevel(FrameCount(), VisibleColumns());
}

int CWavePanel::AnchorColumn() const
{
    // The cursor when it is in view, else the middle of the panel.
    const int w = VisibleColumns();
    if (CZoomGeometry::IsInView(m_cursorFrame, m_first, w, m_perColumn))
        return (m_cursorFrame - m_first) / m_perColumn;
    return w / 2;
}

void CWavePanel::SetFramesPerColumn(int framesPerColumn, int anchorX)
{
    const int k = m_file ? CZoomGeometry::Clamp(framesPerColumn, FrameCount(), VisibleColumns())
                         : std::max(framesPerColumn, 1);
    if (anchorX < 0)
        anchorX = AnchorColumn();
    const int anchorFrame = m_file ? m_first + m_perColumn * anchorX : 0;
    const bool changed = k != m_perColumn;
    m_perColumn = k;
    if (m_settings)
        m_settings->SetFramesPerColumn(k);
    if (!m_file) {
        if (changed)
            emit ZoomChanged(k);
        return;
    }
    m_layer.MarkStale();
    {
        // One repaint at the new zoom and position, not one per step of the scroll bar.
        const QSignalBlocker block(horizontalScrollBar());
        UpdateScrollBar();
        horizontalScrollBar()->setValue(CZoomGeometry::AnchorScroll(anchorFrame, anchorX, k));
    }
    RepaintNow();
    if (changed)
        emit ZoomChanged(k);
}

void CWavePanel::ZoomIn(int anchorX)
{
    SetFramesPerColumn(CZoomGeometry::ZoomIn(m_perColumn), anchorX);
}

void CWavePanel::ZoomOut(int anchorX)
{
    SetFramesPerColumn(CZoomGeometry::ZoomOut(m_perColumn, MaxFramesPerColumn()), anchorX);
}

void CWavePanel::ZoomToFit()
{
    SetFramesPerColumn(CZoomGeometry::FitLevel(FrameCount(), VisibleColumns()), 0);
    SetScrollPosition(0);
}

void CWavePanel::ZoomToSegment()
{
    if (!m_file)
        return;
    const CPlayRange::Range r
        = CPlayRange::Segment(m_points.Points(), m_cursorFrame, FrameCount());
    const int k = CZoomGeometry::LevelFor(r.first, r.second, VisibleColumns(), FrameCount());
    SetFramesPerColumn(k, 0);
    SetScrollPosition(r.first / m_perColumn);
}

void CWavePanel::SetFollowPlayback(bool on)
{
    m_follow = on;
    if (m_settings)
        m_settings->SetFollowPlayback(on);
}

void CWavePanel::MoveCursorTo(int frame)
{
    const int n = FrameCount();
    if (n <= 0)
        return;
    m_cursorFrame = std::clamp(frame, 0, n - 1);
    const int w = VisibleColumns();
    if (!CZoomGeometry::IsInView(m_cursorFrame, m_first, w, m_perColumn))
        SetScrollPosition(CZoomGeometry::CentreScroll(m_cursorFrame, w, m_perColumn));
    else
        RepaintNow();
}

void CWavePanel::MoveByScreens(int screens)
{
    const int n = FrameCount();
    if (n <= 0)
        return;
    const long long shift = static_cast<long long>(screens) * VisibleColumns();
    const long long cursor = m_cursorFrame + shift * m_perColumn;
    m_cursorFrame = static_cast<int>(std::clamp<long long>(cursor, 0, n - 1));
    const long long position = ScrollPosition() + shift;
    SetScrollPosition(static_cast<int>(std::clamp<long long>(position, 0, INT_MAX / 2)));
    // At either end of the file the view stops; keep the cursor in it.
    if (!CZoomGeometry::IsInView(m_cursorFrame, m_first, VisibleColumns(), m_perColumn))
        MoveCursorTo(m_cursorFrame);
}

bool CWavePanel::IsPlaying() const
{
    return m_player && m_player->IsPlaying();
}

void CWavePanel::CloseDevice()
{
    if (m_player)
        m_player->CloseDevice();
}

bool CWavePanel::ReportFull(bool inserted)
{
    if (!inserted)
        QMessageBox::critical(this, QStringLiteral("错误"), CCutPointList::FullMessage());
    else
        emit CutPointsChanged();
    return inserted;
}

bool CWavePanel::InsertCutPoint(int frame)
{
    return ReportFull(m_points.Insert(frame, m_cursorFrame));
}

bool CWavePanel::InsertEqualParts(int parts)
{
    return ReportFull(m_points.InsertEqualParts(parts, m_file ? m_file->Count() : 0));
}

void CWavePanel::ClearCutPoints()
{
    m_points.Clear();
    emit CutPointsChanged();
}

int CWavePanel::RemoveCutPointsAt(int frame)
{
    const int removed = m_points.RemoveAtFrame(frame);
    if (removed > 0)
        emit CutPointsChanged();
    return removed;
}

bool CWavePanel::RemoveCutPointAt(int position)
{
    const bool removed = m_points.RemoveAtPosition(position);
    if (removed)
        emit CutPointsChanged();
    return removed;
}

void CWavePanel::SetMarks(std::vector<std::pair<int, int>> marks)
{
    m_marks = std::move(marks);
    RepaintNow();
}

std::vector<std::pair<int, int>> CWavePanel::BuildBlockList() const
{
    return m_points.Blocks(m_file ? m_file->Count() : 0);
}

int CWavePanel::ScrollPosition() const
{
    return horizontalScrollBar()->value();
}

void CWavePanel::SetScrollPosition(int position)
{
    QScrollBar *bar = horizontalScrollBar();
    const int clamped = std::clamp(position, bar->minimum(), bar->maximum());
    if (clamped != bar->value())
        bar->setValue(clamped); // repaints through scrollContentsBy
    else
        RepaintNow();
}

int CWavePanel::FirstVisibleFrame() const
{
    return ScrollPosition() * m_perColumn;
}

void CWavePanel::ScrollToFrame(int frame)
{
    SetScrollPosition(frame / m_perColumn);
}

int CWavePanel::FrameUnderPointer(int x) const
{
    if (!m_file)
        return -1;
    return CWaveGeometry::FrameUnderPointer(x, m_first, m_file->Count(), m_perColumn);
}

void CWavePanel::OnFramePlayed(int frame)
{
    if (!m_file || frame < 0 || frame >= m_file->Count())
        return;
    if (m_stopAt >= 0 && frame >= m_stopAt) {
        // The end of a played range: stop there and leave the cursor at its end.
        m_player->Stop();
        frame = m_stopAt - 1;
        m_stopAt = -1;
    }
    m_cursorFrame = frame;
    const int page = m_follow
        ? CZoomGeometry::FollowScroll(frame, m_first, VisibleColumns(), m_perColumn)
        : -1;
    if (page >= 0)
        SetScrollPosition(page);
    else
        RepaintNow();
}

void CWavePanel::UpdateScrollBar()
{
    QScrollBar *bar = horizontalScrollBar();
    // Called on every resize: the policy is set only when it changes (setting it lays out the
    // panel again).
    const Qt::ScrollBarPolicy policy = m_file ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != policy)
        setHorizontalScrollBarPolicy(policy);
    if (!m_file)
        return;
    // The page is the panel's width in columns, so the thumb shows the share of the file in
    // view; the last position shows the last frame in the last column. A file that fits has
    // nothing to scroll: the thumb fills the bar.
    bar->setRange(
        0, CWaveGeometry::ScrollMaximum(m_file->Count(), VisibleColumns(), m_perColumn));
    bar->setPageStep(VisibleColumns());
    bar->update();
}

void CWavePanel::OnThumbMoved(int position)
{
    // Quick loading computes levels on first use; the panel then follows only a released thumb.
    const bool quickLoad = m_settings && m_settings->QuickLoad();
    if (!quickLoad)
        horizontalScrollBar()->setValue(position);
}

void CWavePanel::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
    if (!m_file)
        horizontalScrollBar()->setPageStep(VisibleColumns());
}

void CWavePanel::scrollContentsBy(int, int)
{
    RepaintNow();
}

void CWavePanel::paintEvent(QPaintEvent *)
{
    // The position control learns the points and the cursor and repaints.
    emit PointsHandedOver(&m_points, m_cursorFrame);

    QPainter p(viewport());
    const int w = viewport()->width();
    const int h = viewport()->height();
    const CWavePalette palette = CWavePalette::FromSettings(m_settings);
    if (!m_file) {
        p.fillRect(0, 0, w, h, palette.background);
        return;
    }

    const CWaveGeometry geometry(m_file->Count(), w, ScrollPosition(), m_perColumn);
    m_first = geometry.First();
    m_last = geometry.Last();
    emit VisibleFramesChanged(m_first, m_last, m_cursorFrame);

    const int drawn = m_layer.DrawCount();
    CLevelFiller &levels = m_file->Levels();
    p.drawImage(
        0, 0, m_layer.Render(geometry, viewport()->size(), m_file, palette, font(), &levels));
    // A picture drawn anew asks for the levels it lacked (they replace earlier wishes).
    if (m_layer.DrawCount() != drawn)
        levels.Request(m_layer.Missing());

    // Marked stretches: translucent amber, so the waveform stays readable underneath.
    for (const auto &[first, end] : m_marks) {
        const int x0 = std::max(geometry.ColumnOf(first), 0);
        const int x1 = std::min(geometry.ColumnOf(end), w);
        if (x1 >= 0 && x0 <= w)
            p.fillRect(x0, 0, std::max(x1 - x0, 1), h, QColor(255, 170, 0, 90));
    }

    p.setPen(QPen(palette.cutPointer, 2));
    for (int point : m_points.Points()) {
        const int x = geometry.ColumnOf(point);
        if (x >= -1 && x <= w + 1)
            p.drawLine(x, 0, x, h);
    }
    p.setPen(QPen(palette.selectedLine, 1, Qt::DashLine));
    const int x = geometry.ColumnOf(m_cursorFrame);
    p.drawLine(x, 0, x, h);
}

void CWavePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    m_buttonDown = true;
    m_dragIndex = m_file
        ? CWaveGeometry::FindPointNear(m_points.Points(), FrameUnderPointer(x), m_perColumn)
        : -1;
    m_pressX = x;
}

void CWavePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_file)
        return;
    const int f = FrameUnderPointer(event->position().toPoint().x());
    if (m_buttonDown && m_dragIndex != -1) {
        // Dragging: the point follows the pointer; the list is sorted on release.
        m_points.SetAt(m_dragIndex, f);
        RepaintNow();
    }
    const int near = CWaveGeometry::FindPointNear(m_points.Points(), f, m_perColumn);
    m_nearPoint = near >= 0;
    if (m_nearPoint)
        m_nearFrame = m_points.At(near);
    viewport()->setCursor(m_nearPoint ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void CWavePanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    if (CWaveGeometry::IsClick(m_pressX, x) && m_file && m_dragIndex == -1) {
        m_cursorFrame = std::max(FrameUnderPointer(x), 0);
        // A click while playing moves the playback there.
        if (IsPlaying())
            SeekPlayback(m_cursorFrame);
        else
            RepaintNow();
    }
    const bool dragged = m_dragIndex != -1;
    m_buttonDown = false;
    m_dragIndex = -1;
    m_points.Sort();
    if (dragged)
        emit CutPointsChanged();
}

void CWavePanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Handled instead of a second press: the release that follows repaints the panel.
    if (event->button() != Qt::LeftButton || !m_file)
        return;
    const int f = m_first + m_perColumn * event->position().toPoint().x();
    if (f < m_file->Count())
        ReportFull(m_points.Insert(f));
}

void CWavePanel::contextMenuEvent(QContextMenuEvent *event)
{
    // 插入分割点 puts the point where the menu was opened, not at the cursor.
    m_menuFrame = event->reason() == QContextMenuEvent::Mouse ? FrameUnderPointer(event->pos().x())
                                                               : -1;
    QMenu menu(this);
    menu.setObjectName(QString::number(IDR_WAVE_CONTEXT));
    for (const MenuItem &item : kContextItems) {
        if (!item.id) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(QString::fromUtf8(item.text));
        action->setObjectName(QString::number(item.id));
        action->setData(item.id);
        if (item.id == ID_DELETE_CUTPOINT)
            action->setEnabled(m_nearPoint);
        else if (item.id != ID_FILE_OPEN_MP3)
            action->setEnabled(m_file != nullptr);
    }
    const QAction *chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    const int id = chosen->data().toInt();
    if (id == ID_DELETE_CUTPOINT) {
        RemoveCutPointsAt(m_nearFrame);
        RepaintNow();
    } else if (id == ID_SET_CUTPOINT && m_menuFrame >= 0) {
        InsertCutPoint(m_menuFrame);
        RepaintNow();
    } else {
        emit CommandRequested(id);
    }
}

void CWavePanel::wheelEvent(QWheelEvent *event)
{
    // Ctrl+wheel zooms around the pointer, one step per notch.
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        const int x = std::clamp(
            static_cast<int>(event->position().x()), 0, VisibleColumns() - 1);
        if (delta > 0)
            ZoomIn(x);
        else if (delta < 0)
            ZoomOut(x);
        event->accept();
        return;
    }
    // The panel has no vertical bar: the wheel moves through the file, a tenth of the view per
    // notch (wheel towards the user: forward). Fine-grained wheels add up to whole notches.
    const QPoint angle = event->angleDelta();
    m_wheelDelta += angle.y() != 0 ? angle.y() : angle.x();
    const int notches = m_wheelDelta / QWheelEvent::DefaultDeltasPerStep;
    m_wheelDelta %= QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0 && m_file) {
        const long long step = std::max(VisibleColumns() / 10, 1);
        const long long position = ScrollPosition() - notches * step;
        SetScrollPosition(static_cast<int>(std::clamp<long long>(position, 0, INT_MAX / 2)));
    }
    event->accept();
}
