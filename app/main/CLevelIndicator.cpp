// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLevelIndicator.h"

#include <utility>

// Hidden until the first Poll. A one-off look with a fresh progress object decides only whether
// the timer runs, so a measurement that has already ended never starts polling.
CLevelIndicator::CLevelIndicator(Source source, QWidget *parent)
    : QLabel(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("levelIndicator"));
    setToolTip(QStringLiteral("波形已经可以使用，尚未测量的部分会陆续补上"));
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CLevelIndicator::Poll);
    hide();
}

void CLevelIndicator::Restart()
{
    m_progress.Clear();
    clear();
    hide();
    CLevelProgress now;
    m_source(now);
    if (now.Visible())
        m_timer.start();
    else
        m_timer.stop();
}

void CLevelIndicator::Poll()
{
    // Once the source reports nothing running (finished or no file), the timer stops itself and
    // the note is hidden.
    m_source(m_progress);
    if (!m_progress.Visible()) {
        m_timer.stop();
        clear();
        hide();
        return;
    }
    setText(m_progress.Text());
    show();
}
