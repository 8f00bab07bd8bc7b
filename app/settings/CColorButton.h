// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button that shows one colour as a swatch: a button frame (pressed while held down) with
// the rectangle inset by 6 pixels filled in its colour, and no text. It holds the colour only;
// choosing a new one is left to the page that owns the button.
#include <QPushButton>

#include <cstdint>

class CColorButton final : public QPushButton {
    Q_OBJECT
public:
    // Distance of the swatch from every edge of the button, in pixels.
    static constexpr int kSwatchInset = 6;

    explicit CColorButton(QWidget *parent = nullptr);

    // The colour in the settings layout 0x00BBGGRR (0 at first).
    uint32_t ColorValue() const { return m_color; }
    void SetColorValue(uint32_t value);
    QColor Color() const;
    void SetColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    uint32_t m_color = 0;
};
