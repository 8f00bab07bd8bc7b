// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSliderJumpStyle.h"

int CSliderJumpStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                QStyleHintReturn *returnData) const
{
    // A left click sets the value at the clicked point, and no button pages, so a click on the
    // groove never steps by a page.
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton;
    if (hint == QStyle::SH_Slider_PageSetButtons)
        return Qt::NoButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
