// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The style of the preview slider: a left click on the groove puts the handle there at once (and
// starts a drag) instead of moving it one page. Everything else is the application's style.

#include <QProxyStyle>

class CSliderJumpStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
