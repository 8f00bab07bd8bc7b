#include "CWavePanel.h"

#include "CMp3File.h"
#include "CSettingsStore.h"
#include "CWaveGeometry.h"
#include "CWavePalette.h"
#include "CWavePlayer.h"
#include "resource.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Items of the context menu (menu 142) in display order; 0 is a separator.
struct MenuItem {
    int id;
    const char *text;
};
const MenuItem kContextItems[] = {
    { ID_SET_CUTPOINT, "插入标记(&I)\tCtrl+X" },
    { ID_DELETE_CUTPOINT, "删除标记(&D)" },
    { ID_EDIT_CUTPOINTS, "编辑标记(&N) ..." },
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
}

CWavePanel::~CWavePanel() = default;

void CWavePanel::SetFile(CMp3File *file)
{
    m_file = file;
    if (file) {
        m_player.reset();
        SetPlayer(new CWavePlayer(file, 0));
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
    m_player->Seek(m_cursorFrame);
    m_player->Play();
}

void CWavePanel::Stop()
{
    if (m_player)
        m_player->Stop();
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
    return ScrollPosition() * CWaveGeometry::kFramesPerColumn;
}

void CWavePanel::ScrollToFrame(int frame)
{
    SetScrollPosition(frame / CWaveGeometry::kFramesPerColumn);
}

int CWavePanel::FrameUnderPointer(int x) const
{
    if (!m_file)
        return -1;
    return CWaveGeometry::FrameUnderPointer(x, m_first, m_file->Count());
}

void CWavePanel::OnFramePlayed(int frame)
{
    if (!m_file || frame < 0 || frame >= m_file->Count())
        return;
    m_cursorFrame = frame;
    RepaintNow();
}

void CWavePanel::UpdateScrollBar()
{
    QScrollBar *bar = horizontalScrollBar();
    if (!m_file) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return;
    }
    bar->setRange(0, CWaveGeometry::ScrollMaximum(m_file->Count()));
    bar->setPageStep(std::max(viewport()->width(), 1));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    horizontalScrollBar()->setPageStep(std::max(viewport()->width(), 1));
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

    const CWaveGeometry geometry(m_file->Count(), w, ScrollPosition());
    m_first = geometry.First();
    m_last = geometry.Last();
    emit VisibleFramesChanged(m_first, m_last, m_cursorFrame);

    p.drawImage(0, 0, m_layer.Render(geometry, viewport()->size(), m_file, palette, font()));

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
    m_dragIndex
        = m_file ? CWaveGeometry::FindPointNear(m_points.Points(), FrameUnderPointer(x)) : -1;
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
    const int near = CWaveGeometry::FindPointNear(m_points.Points(), f);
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
    const int f = m_first + CWaveGeometry::kFramesPerColumn * event->position().toPoint().x();
    if (f < m_file->Count())
        ReportFull(m_points.Insert(f));
}

void CWavePanel::contextMenuEvent(QContextMenuEvent *event)
{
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
    } else {
        emit CommandRequested(id);
    }
}

void CWavePanel::wheelEvent(QWheelEvent *event)
{
    // The panel has no vertical bar: the wheel moves through the file.
    QCoreApplication::sendEvent(horizontalScrollBar(), event);
}
