// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Places controls by the dialog units of Tamsor's dialog templates: one unit is 1.5 pixels in the
// 9-point dialogs (main dialog and pages) and 1.75 x 1.625 pixels in the 10-point ones, so the
// welcome picture of 520 x 390 pixels fills its 297 x 240 unit dialog. Also names each control
// by its number.

#include <QRect>
#include <QString>

class QWidget;

class CDialogUnits final
{
public:
    static QRect Rect(int x, int y, int w, int h);
    static QRect Rect10(int x, int y, int w, int h);
    static QSize Size(int w, int h) { return Rect(0, 0, w, h).size(); }
    static QSize Size10(int w, int h) { return Rect10(0, 0, w, h).size(); }

    // Sets the control's number as its objectName and places it.
    static void Place(QWidget *control, int id, int x, int y, int w, int h);
    // A static text at a unit position, sized to its text.
    static QWidget *Static(QWidget *parent, const QString &text, int x, int y);
};
