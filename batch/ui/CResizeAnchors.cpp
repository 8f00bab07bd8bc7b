// SPDX-License-Identifier: GPL-3.0-or-later
#include "CResizeAnchors.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>

void CResizeAnchors::Add(QWidget *control, int flags)
{
    // The geometry at this moment is taken as the default-size place, and Apply always starts from
    // it, so controls must be added before any growth is applied.
    m_entries.push_back({ control, control->geometry(), flags });
}

void CResizeAnchors::AddAround(QWidget *page, QWidget *grower)
{
    const QRect area = grower->geometry();
    for (QWidget *w : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == grower) {
            Add(w, GrowW | GrowH);
            continue;
        }
        const QRect r = w->geometry();
        int flags = 0;
        // A control moves only when its edge lies at or beyond the grower's far edge; a control
        // that is neither right of it nor below it gets no flags and is not recorded.
        if (r.left() >= area.right())
            flags |= MoveX;
        if (r.top() >= area.bottom()) {
            flags |= MoveY;
            const bool wide = qobject_cast<QLineEdit *>(w) || qobject_cast<QProgressBar *>(w)
                || qobject_cast<QGroupBox *>(w);
            if (wide && !(flags & MoveX))
                flags |= GrowW;
        }
        if (flags)
            Add(w, flags);
    }
}

void CResizeAnchors::Apply(const QSize &growth)
{
    // Negative growth counts as zero, so a window smaller than the default leaves every control at
    // its base place.
    const int dx = std::max(0, growth.width());
    const int dy = std::max(0, growth.height());
    for (const Entry &e : m_entries) {
        // A control destroyed since it was added is skipped through its QPointer.
        if (!e.control)
            continue;
        QRect r = e.base;
        if (e.flags & MoveX)
            r.translate(dx, 0);
        if (e.flags & MoveY)
            r.translate(0, dy);
        if (e.flags & GrowW)
            r.setWidth(r.width() + dx);
        if (e.flags & GrowH)
            r.setHeight(r.height() + dy);
        e.control->setGeometry(r);
    }
}
