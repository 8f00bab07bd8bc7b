// SPDX-License-Identifier: GPL-3.0-or-later
#include "CEnterSwallower.h"

#include <QKeyEvent>
#include <QWidget>

void CEnterSwallower::Install(QObject *owner, std::initializer_list<QWidget *> boxes)
{
    // One filter object, a child of owner and deleted with it, serves all the boxes.
    auto *swallower = new CEnterSwallower(owner);
    for (QWidget *box : boxes)
        box->installEventFilter(swallower);
}

bool CEnterSwallower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true consumes the key press; every other event passes on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
