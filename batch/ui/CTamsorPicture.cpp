// SPDX-License-Identifier: GPL-3.0-or-later
#include "CTamsorPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Builds a font with a fallback list of CJK families, so the Chinese texts can find glyphs. The
// size is in pixels, matching the fixed-size pixmap.
QFont PictureFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({ QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("SimHei") });
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A waveform band between x0 and x1 around the middle line y, height h; the part between the
// two cut marks is drawn in the highlight colour.
void DrawWave(QPainter &p, int x0, int x1, int y, int h, int cutA, int cutB)
{
    // Draws one 2-px stroke every 3 px. t runs from 0 at x0 towards 1 at x1 and shapes an envelope
    // between 0.35 and 1.
    for (int x = x0; x < x1; x += 3) {
        const double t = double(x - x0) / double(x1 - x0);
        const double env = 0.35 + 0.65 * std::fabs(std::sin(t * 9.0)) * (0.6 + 0.4 * std::sin(t * 37.0));
        // The half height also varies with x itself, so neighbouring strokes differ. a never
        // exceeds h / 2.
        const int a = int(h / 2 * env * (0.75 + 0.25 * std::sin(x * 1.7)));
        // Strokes at or between the cut marks get the highlight colour.
        const bool inside = x >= cutA && x <= cutB;
        p.setPen(QPen(inside ? QColor(255, 196, 64) : QColor(120, 190, 255), 2));
        p.drawLine(x, y - a, x, y + a);
    }
    // Each mark is a red line reaching 14 px beyond the band, topped by a triangle pointing down
    // at it.
    for (int c : { cutA, cutB }) {
        p.setPen(QPen(QColor(240, 70, 60), 3));
        p.drawLine(c, y - h / 2 - 14, c, y + h / 2 + 14);
        p.setBrush(QColor(240, 70, 60));
        p.setPen(Qt::NoPen);
        QPainterPath tri;
        tri.moveTo(c - 8, y - h / 2 - 22);
        tri.lineTo(c + 8, y - h / 2 - 22);
        tri.lineTo(c, y - h / 2 - 12);
        tri.closeSubpath();
        p.drawPath(tri);
    }
}

} // namespace

QPixmap CTamsorPicture::Welcome()
{
    QPixmap pixmap(kWidth, kHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(18, 36, 74));
    sky.setColorAt(0.6, QColor(28, 70, 128));
    sky.setColorAt(1.0, QColor(12, 24, 52));
    p.fillRect(pixmap.rect(), sky);

    // Title and subtitle
    p.setPen(Qt::white);
    p.setFont(PictureFont(54, true));
    p.drawText(QRect(0, 22, kWidth, 70), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Tamsor"));
    p.setPen(QColor(200, 222, 255));
    p.setFont(PictureFont(18, false));
    p.drawText(QRect(0, 92, kWidth, 28), Qt::AlignCenter, QStringLiteral("MP3 批量切割 · 分割 · 合并"));

    // The waveform with a cut range
    p.fillRect(QRect(40, 136, kWidth - 80, 96), QColor(8, 18, 40, 150));
    // The band runs from 50 to 470 around y 184 and is 70 high. The marks at 190 and 330 span 135
    // to 233 and their triangles start at 127, so they stand just past the dark box (136 to 231).
    DrawWave(p, 50, kWidth - 50, 184, 70, 190, 330);

    // Footer (the welcome buttons stand at y 255 to 278)
    p.setPen(QColor(170, 196, 235));
    p.setFont(PictureFont(13, false));
    p.drawText(QRect(0, 300, kWidth, 22), Qt::AlignCenter,
               QStringLiteral("不重新编码 · 原样复制字节 · 音质无损"));
    p.drawText(QRect(0, 324, kWidth, 22), Qt::AlignCenter,
               QStringLiteral("按时间截取 · 按大小或时长分割 · 合并多个文件"));
    p.setPen(QColor(120, 150, 200));
    p.setFont(PictureFont(11, false));
    p.drawText(QRect(0, 356, kWidth, 20), Qt::AlignCenter, QStringLiteral("免费软件 · Version 2.51"));
    // Ending the painter before returning releases the pixmap.
    p.end();
    return pixmap;
}

QIcon CTamsorPicture::ProgramIcon()
{
    QIcon icon;
    // Four sizes are drawn from one 64-px design, so the icon can offer a sharp pixmap for each
    // use.
    for (int size : { 16, 32, 48, 64 }) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(28, 70, 128));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        // s scales the 64-px coordinates. At 16 px, s is 0.25, and bar 3 sits at (8 + 20.4) *
        // 0.25, about 7.1.
        const double s = size / 64.0;
        // Pen widths have floors (1 and 1.5 px) so the strokes still show at 16 px.
        p.setPen(QPen(QColor(120, 190, 255), std::max(1.0, 3 * s)));
        const int heights[] = { 10, 22, 16, 30, 20, 12, 26, 14 };
        for (int i = 0; i < 8; ++i) {
            const double x = (8 + i * 6.8) * s;
            p.drawLine(QPointF(x, 32 * s - heights[i] * s), QPointF(x, 32 * s + heights[i] * s));
        }
        p.setPen(QPen(QColor(240, 70, 60), std::max(1.5, 4 * s)));
        p.drawLine(QPointF(34 * s, 4 * s), QPointF(34 * s, 60 * s));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
