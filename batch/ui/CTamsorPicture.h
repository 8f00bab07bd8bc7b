// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws Tamsor's own pictures at run time: the 520 x 390 welcome picture (also shown by About)
// and the program icon. Nothing is loaded from files.

#include <QIcon>
#include <QPixmap>

class CTamsorPicture final
{
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 390;

    static QPixmap Welcome();
    static QIcon ProgramIcon();
};
