// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMP3InfoPanel.h"

#include "CFrameTimeText.h"
#include "CMp3File.h"
#include "CWaveGeometry.h"
#include "resource.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 23;
constexpr int kTextLeft = 5;
constexpr int kTextTop = 5;
constexpr int kTextMinWidth = 245;
// Three lines of the panel font fit in the 50-pixel strip.
constexpr int kTextHeight = 43;

} // namespace

CMP3InfoPanel::CMP3InfoPanel(QWidget *parent)
    : QWidget(parent),
      m_play(new QPushButton(QStringLiteral("播放"), this)),
      m_stop(new QPushButton(QStringLiteral("暂停"), this)),
      m_text(new QLabel(QStringLiteral("<无 MP3 文件载入>"), this))
{
    m_play->setObjectName(QString::number(IDC_INFO_PLAY));
    m_stop->setObjectName(QString::number(IDC_INFO_STOP));
    m_text->setObjectName(QString::number(IDC_INFO_TEXT));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setGeometry(kTextLeft, kTextTop, kTextMinWidth, kTextHeight);
    m_play->setFocusPolicy(Qt::NoFocus);
    m_stop->setFocusPolicy(Qt::NoFocus);
    connect(m_play, &QPushButton::clicked, this, [this] { emit CommandRequested(ID_PLAY); });
    connect(m_stop, &QPushButton::clicked, this, [this] { emit CommandRequested(ID_STOP); });
}

void CMP3InfoPanel::SetFile(CMp3File *file)
{
    m_file = file;
    UpdateText();
}

void CMP3InfoPanel::SetFirstVisibleFrame(int frame)
{
    if (frame == m_firstFrame)
        return;
    m_firstFrame = frame;
    UpdateText();
}

void CMP3InfoPanel::SetLastVisibleFrame(int frame)
{
    if (frame == m_lastFrame)
        return;
    m_lastFrame = frame;
    UpdateText();
}

void CMP3InfoPanel::SetCursorFrame(int frame)
{
    if (frame == m_cursorFrame)
        return;
    m_cursorFrame = frame;
    UpdateText();
}

QString CMP3InfoPanel::Text() const
{
    return m_text->text();
}

void CMP3InfoPanel::UpdateText()
{
    if (!m_file)
        return;
    // The visible stretch ends where its last frame starts; a stretch that reaches the last
    // column of the file ends where the file ends, so that a file's end reads its full length.
    const int count = m_file->Count();
    const QString end = m_lastFrame >= count - CWaveGeometry::kFramesPerColumn
        ? CFrameTimeText::End(m_file, count - 1)
        : CFrameTimeText::Start(m_file, m_lastFrame);
    m_text->setText(QStringLiteral("帧数：%1；开始：%2\n结束：%3\n选定：%4")
                        .arg(count)
                        .arg(CFrameTimeText::Start(m_file, m_firstFrame), end,
                            CFrameTimeText::Start(m_file, m_cursorFrame)));
}

void CMP3InfoPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    m_play->setGeometry(cx - 150, 5, kButtonWidth, kButtonHeight);
    m_stop->setGeometry(cx - 80, 5, kButtonWidth, kButtonHeight);
    // The figures take the room left of the buttons, so long times are not cut off.
    m_text->resize(std::max(kTextMinWidth, cx - 150 - kTextLeft - 5), kTextHeight);
}
