// SPDX-License-Identifier: GPL-3.0-or-later
#include "CColorButton.h"

#include "CSettingsStore.h"

#include <QStyleOptionButton>
#include <QStylePainter>

CColorButton::CColorButton(QWidget *parent)
    : QPushButton(parent)
{
}

void CColorButton::SetColorValue(uint32_t value)
{
    // Keeps only the low 24 bits, so a top byte never reaches the store's 0x00BBGGRR layout; for
    // example 0xFF112233 is stored as 0x00112233.
    m_color = value & 0x00FFFFFFu;
    update();
}

QColor CColorButton::Color() const { return CSettingsStore::ToQColor(m_color); }

void CColorButton::SetColor(const QColor &color)
{
    SetColorValue(CSettingsStore::FromQColor(color));
}

QSize CColorButton::sizeHint() const { return QSize(64, 26); }

void CColorButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the frame: the swatch replaces any text or icon.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // At the preferred 64 x 26 size the swatch is 52 x 14; on a button 12 pixels wide or high or
    // smaller the rectangle is invalid and only the bevel is drawn.
    const QRect swatch = rect().adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
    if (swatch.isValid())
        painter.fillRect(swatch, Color());
}
