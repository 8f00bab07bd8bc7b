// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLevelProgress.h"

#include "CLevelFiller.h"

#include <algorithm>
#include <cstdint>

void CLevelProgress::Clear()
{
    m_visible = false;
    m_percent = 0;
}

void CLevelProgress::Update(bool running, int total, int done)
{
    // A running measurement with a zero total stays hidden. The share uses integer division: 150
    // of 400 frames gives 15000 / 400 = 37; the clamp keeps a done count beyond total at 100.
    m_visible = running && total > 0;
    // 64-bit: done * 100 overflows an int from about 21 million frames on.
    m_percent = total > 0
            ? static_cast<int>(std::clamp<int64_t>(int64_t(done) * 100 / total, 0, 100))
            : 0;
}

void CLevelProgress::Update(const CLevelFiller *filler)
{
    if (!filler)
        Update(false, 0, 0);
    else
        Update(!filler->Finished(), filler->Total(), filler->Done());
}

QString CLevelProgress::Text() const
{
    if (!m_visible)
        return QString();
    // Only reached while visible, so the stored percent always fills the placeholder.
    return QStringLiteral("正在测量波形电平… %1%").arg(m_percent);
}
