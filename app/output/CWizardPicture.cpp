// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWizardPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QPixmap CWizardPicture::Make()
{
    QPixmap picture(kWidth, kHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // The vertical gradient runs from dark blue at the top to light blue at the bottom.
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(18, 52, 112));
    sky.setColorAt(0.6, QColor(40, 104, 180));
    sky.setColorAt(1.0, QColor(126, 182, 232));
    painter.fillRect(picture.rect(), sky);

    // A waveform running down the strip, in three pieces split by two cut lines.
    const int top = 70;
    const int bottom = kHeight - 40;
    // With kHeight 390, bottom is 350, so the span is 280. The cuts fall at 70 + 93 = 163 and 70 +
    // 186 = 256.
    const int cuts[] = {top + (bottom - top) / 3, top + 2 * (bottom - top) / 3};
    const QColor pieceColors[] = {QColor(255, 214, 102), QColor(144, 238, 170),
                                  QColor(255, 160, 140)};
    for (int piece = 0; piece < 3; ++piece) {
        // A 4-pixel gap on each side of a cut keeps the dashed line clear. The pieces cover
        // 70–159, 167–252 and 260–350.
        const int from = piece == 0 ? top : cuts[piece - 1] + 4;
        const int to = piece == 2 ? bottom : cuts[piece] - 4;
        painter.setPen(QPen(pieceColors[piece], 1.4));
        for (int y = from; y <= to; y += 2) {
            // The envelope stays between 0.45 and 1, and the second factor between 0.1 and 1, so
            // the half-width is at most 34. Around the centre 60, a line spans at most 26 to 94 of
            // the 120-pixel width.
            const double envelope = 0.45 + 0.55 * std::fabs(std::sin(y * 0.045));
            const double amplitude = 34 * envelope * (0.55 + 0.45 * std::sin(y * 0.71));
            painter.drawLine(QPointF(kWidth / 2.0 - amplitude, y),
                             QPointF(kWidth / 2.0 + amplitude, y));
        }
    }
    painter.setPen(QPen(Qt::white, 2, Qt::DashLine));
    for (int y : cuts)
        painter.drawLine(8, y, kWidth - 8, y);

    // A note sign at the top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(38, 38, 16, 12));
    painter.drawEllipse(QRectF(66, 32, 16, 12));
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(QPointF(52, 44), QPointF(52, 14));
    painter.drawLine(QPointF(80, 38), QPointF(80, 8));
    painter.drawLine(QPointF(52, 14), QPointF(80, 8));
    painter.drawLine(QPointF(52, 20), QPointF(80, 14));
    // Painting ends before the pixmap is returned, so the painter no longer holds it.
    painter.end();
    return picture;
}
