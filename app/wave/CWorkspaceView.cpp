// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWorkspaceView.h"

#include "CMP3InfoPanel.h"
#include "CPosControl.h"
#include "CWavePanel.h"
#include "resource.h"

#include <algorithm>

CWorkspaceView::CWorkspaceView(CSettingsStore *settings, QWidget *parent)
    : QFrame(parent),
      m_settings(settings),
      m_info(new CMP3InfoPanel(this)),
      m_wave(new CWavePanel(settings, this)),
      m_pos(new CPosControl(settings, this))
{
    setObjectName(QString::number(AFX_IDW_PANE_FIRST));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // "Tahoma" 12 px, or the system's sans-serif face where it is missing.
    QFont panelFont(QStringLiteral("Tahoma"));
    panelFont.setStyleHint(QFont::SansSerif);
    panelFont.setPixelSize(12);
    SetPanelFont(panelFont);

    // Each repaint of the waveform panel hands the points to the position control, which asks
    // back for the first visible frame, and the visible stretch to the information panel.
    connect(m_wave, &CWavePanel::PointsHandedOver, m_pos, &CPosControl::TakePoints);
    m_pos->SetFirstFrameSource([wave = m_wave] { return wave->FirstVisibleFrame(); });
    m_pos->SetZoomSource([wave = m_wave] { return wave->FramesPerColumn(); });
    // Levels that arrive from the file's measuring queue fill in the overview too.
    connect(m_wave, &CWavePanel::LevelsArrived, m_pos, &CPosControl::OnLevelsArrived);
    connect(m_wave, &CWavePanel::VisibleFramesChanged, this,
        [info = m_info](int first, int last, int cursor) {
            info->SetFirstVisibleFrame(first);
            info->SetLastVisibleFrame(last);
            info->SetCursorFrame(cursor);
        });
    connect(m_pos, &CPosControl::ScrollRequested, m_wave, &CWavePanel::SetScrollPosition);
    connect(m_info, &CMP3InfoPanel::CommandRequested, m_wave, &CWavePanel::CommandRequested);
}

void CWorkspaceView::SetFile(CMp3File *file)
{
    m_file = file;
    m_wave->SetFile(file);
    m_info->SetFile(file);
    m_pos->SetFile(file);
}

void CWorkspaceView::SetPanelFont(const QFont &font)
{
    m_info->setFont(font);
    m_wave->setFont(font);
}

void CWorkspaceView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const QRect r = contentsRect();
    const int top = kInfoHeight + kPosHeight;
    m_info->setGeometry(r.x(), r.y(), r.width(), kInfoHeight);
    m_pos->setGeometry(r.x(), r.y() + kInfoHeight, r.width(), kPosHeight);
    m_wave->setGeometry(r.x(), r.y() + top, r.width(), std::max(r.height() - top, 0));
}
