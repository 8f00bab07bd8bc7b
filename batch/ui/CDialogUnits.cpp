// SPDX-License-Identifier: GPL-3.0-or-later
#include "CDialogUnits.h"

#include <QLabel>
#include <cmath>

namespace {

int Px(int units, double scale)
{
    return int(std::lround(units * scale));
}

} // namespace

QRect CDialogUnits::Rect(int x, int y, int w, int h)
{
    return QRect(Px(x, 1.5), Px(y, 1.5), Px(w, 1.5), Px(h, 1.5));
}

QRect CDialogUnits::Rect10(int x, int y, int w, int h)
{
    return QRect(Px(x, 1.75), Px(y, 1.625), Px(w, 1.75), Px(h, 1.625));
}

void CDialogUnits::Place(QWidget *control, int id, int x, int y, int w, int h)
{
    if (id > 0)
        control->setObjectName(QString::number(id));
    control->setGeometry(Rect(x, y, w, h));
}

QWidget *CDialogUnits::Static(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->adjustSize();
    // Static texts are placed by their top; the template's y is a little above the text line.
    label->move(Rect(x, y, 0, 0).topLeft() - QPoint(0, 2));
    return label;
}
