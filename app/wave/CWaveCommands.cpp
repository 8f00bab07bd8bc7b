// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWaveCommands.h"

#include "CFrameGrid.h"
#include "CGoToDlg.h"
#include "CMp3File.h"
#include "CPlayRange.h"
#include "CWaveGeometry.h"
#include "CWavePanel.h"
#include "resource.h"

#include <QMessageBox>

#include <algorithm>

namespace {

constexpr int64_t kSecond = 1000000; // microseconds

} // namespace

CWaveCommands::CWaveCommands(CWavePanel *panel, QWidget *dialogParent)
    : QObject(dialogParent), m_panel(panel), m_dialogParent(dialogParent)
{
}

// Every handled id returns true, even when the command found nothing to do.
bool CWaveCommands::Run(int id)
{
    switch (id) {
    case ID_ZOOM_IN: m_panel->ZoomIn(); break;
    case ID_ZOOM_OUT: m_panel->ZoomOut(); break;
    case ID_ZOOM_FIT: m_panel->ZoomToFit(); break;
    case ID_ZOOM_SEGMENT: m_panel->ZoomToSegment(); break;
    // Toggles following playback on or off.
    case ID_FOLLOW_PLAYBACK: m_panel->SetFollowPlayback(!m_panel->FollowPlayback()); break;
    case ID_GO_TO: GoTo(); break;
    case ID_PLAY_SEGMENT: m_panel->PlaySegment(); break;
    case ID_PRELISTEN_CUT: Prelisten(); break;
    case ID_CURSOR_PAGE_BACK: m_panel->MoveByScreens(-1); break;
    case ID_CURSOR_PAGE_FORWARD: m_panel->MoveByScreens(1); break;
    case ID_DELETE_AT_CURSOR: DeleteAtCursor(); break;
    case ID_CURSOR_PREV_FRAME:
    case ID_CURSOR_NEXT_FRAME:
    case ID_CURSOR_PREV_SECOND:
    case ID_CURSOR_NEXT_SECOND:
    case ID_CURSOR_HOME:
    case ID_CURSOR_END:
    case ID_CURSOR_PREV_CUTPOINT:
    case ID_CURSOR_NEXT_CUTPOINT: {
        const int target = CursorTarget(id);
        // -1 means there is no cut point in that direction, so the cursor stays put.
        if (target >= 0)
            MoveCursor(target);
        break;
    }
    default: return false;
    }
    return true;
}

int CWaveCommands::CursorTarget(int id) const
{
    CMp3File *file = m_panel->File();
    // No file, or one with no frames, gives no target.
    const int n = file ? file->Count() : 0;
    if (n <= 0)
        return -1;
    // Clamped first so that every step starts from a real frame.
    const int cursor = std::clamp(m_panel->CursorFrame(), 0, n - 1);
    const std::vector<int> &points = m_panel->CutPoints().Points();
    const CFrameGrid grid = CFrameGrid::Of(*file);
    int64_t target = cursor;
    switch (id) {
    case ID_CURSOR_PREV_FRAME: target = cursor - 1; break;
    case ID_CURSOR_NEXT_FRAME: target = cursor + 1; break;
    // One second in time: the frame holding the moment a second before or after the cursor.
    case ID_CURSOR_PREV_SECOND: {
        // Floored at zero: a cursor within the first second goes to the frame at time 0.
        const int64_t at = std::max<int64_t>(grid.MicrosecondsOf(cursor) - kSecond, 0);
        target = grid.FrameOfMicroseconds(at);
        break;
    }
    case ID_CURSOR_NEXT_SECOND:
        // No upper bound here; the clamp at the end keeps a time past the end on the last frame.
        target = grid.FrameOfMicroseconds(grid.MicrosecondsOf(cursor) + kSecond);
        break;
    case ID_CURSOR_HOME: target = 0; break;
    case ID_CURSOR_END: target = n - 1; break;
    // Cut point targets return directly and skip the final clamp, giving -1 when there is none.
    case ID_CURSOR_PREV_CUTPOINT: return CPlayRange::PreviousPoint(points, cursor, n);
    case ID_CURSOR_NEXT_CUTPOINT: return CPlayRange::NextPoint(points, cursor, n);
    default: return -1;
    }
    // For example, PREV_FRAME at frame 0 gives -1, which is clamped to 0; NEXT_FRAME on the last
    // frame stays there.
    return static_cast<int>(std::clamp<int64_t>(target, 0, n - 1));
}

void CWaveCommands::MoveCursor(int frame)
{
    // While playing, the playback moves with the cursor.
    if (m_panel->IsPlaying())
        m_panel->SeekPlayback(frame);
    m_panel->MoveCursorTo(frame);
}

void CWaveCommands::GoTo()
{
    CGoToDlg dialog(m_panel->File(), m_panel->CursorFrame(), m_dialogParent);
    // A cancelled dialog leaves the cursor where it was.
    if (dialog.exec() == QDialog::Accepted)
        MoveCursor(dialog.Frame());
}

void CWaveCommands::DeleteAtCursor()
{
    // The point at the cursor, or else the first one within reach of it.
    const int cursor = m_panel->CursorFrame();
    // Removes every point exactly at the cursor in one call; only when there was none is the first
    // point in list order within three columns removed.
    if (m_panel->RemoveCutPointsAt(cursor) > 0) {
        m_panel->RepaintNow();
        return;
    }
    const int near = CWaveGeometry::FindPointNear(
        m_panel->CutPoints().Points(), cursor, m_panel->FramesPerColumn());
    if (near >= 0)
        m_panel->RemoveCutPointAt(near);
    // Repainted even when nothing was removed.
    m_panel->RepaintNow();
}

void CWaveCommands::Prelisten()
{
    CMp3File *file = m_panel->File();
    const int n = file ? file->Count() : 0;
    // A negative result means there is no cut point to listen around, so the user is told instead
    // of anything playing.
    if (CPlayRange::NearestPoint(m_panel->CutPoints().Points(), m_panel->CursorFrame(), n) < 0) {
        QMessageBox::critical(m_dialogParent, QStringLiteral("错误"),
            QStringLiteral("没有可以试听的分割点：请先插入分割点。"));
        return;
    }
    m_panel->PrelistenCut();
}
