// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the pictures of Quorvel's toolbar and About window into PNG files:
//   144.png  24 x 40   toolbar background tile
//   145.png 370 x 40   button images, disabled    146.png hot    147.png normal    148.png pressed
//   151.png 420 x 300  About picture
// Usage: make_pictures <output folder>. Run through make_pictures.sh next to this file.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// These sizes match kImageWidth, kImageHeight and kImageCount of the toolbar, whose loaders reject
// strips that are not 370 x 40.
constexpr int kW = 37;
constexpr int kH = 40;
constexpr int kCount = 10;

const QColor kInk(226, 234, 238);        // light strokes
const QColor kCut(236, 78, 72);          // cut point red
const QColor kWave(104, 206, 138);       // waveform green
const QColor kBlue(92, 164, 228);
const QColor kAmber(236, 180, 76);
const QColor kDisabledInk(120, 130, 136);

QFont UiFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// The toolbar's own surface: a slate gradient with a light top edge and a dark bottom edge.
void PaintSurface(QPainter &p, int width)
{
    // The same surface is used for the background tile and under every strip image, so buttons
    // blend into the tiled bar.
    QLinearGradient g(0, 0, 0, kH);
    g.setColorAt(0.0, QColor(62, 76, 86));
    g.setColorAt(0.55, QColor(44, 54, 62));
    g.setColorAt(1.0, QColor(33, 41, 47));
    p.fillRect(0, 0, width, kH, g);
    // A 1-pixel highlight goes on the first row and a 1-pixel shadow on the last row (y = 39).
    p.fillRect(0, 0, width, 1, QColor(96, 114, 126));
    p.fillRect(0, kH - 1, width, 1, QColor(20, 25, 29));
}

QPen Pen(const QColor &c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A cut marker: a red line with a small flag triangle at its top.
void Marker(QPainter &p, qreal x, qreal top, qreal bottom)
{
    p.setPen(Pen(kCut, 2));
    // The line starts 3 pixels below `top`, so the 5-pixel-tall flag covers its upper end.
    p.drawLine(QPointF(x, top + 3), QPointF(x, bottom));
    QPainterPath flag;
    flag.moveTo(x - 4, top);
    flag.lineTo(x + 4, top);
    flag.lineTo(x, top + 5);
    flag.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kCut);
    p.drawPath(flag);
    p.setBrush(Qt::NoBrush);
}

void Wave(QPainter &p, qreal left, qreal right, qreal mid, qreal amp, const QColor &c)
{
    p.setPen(Pen(c, 1.4));
    const qreal heights[] = { 0.3, 0.7, 1.0, 0.5, 0.85, 0.4, 0.95, 0.6, 0.25, 0.75, 0.45 };
    int i = 0;
    // Bars are drawn every 2 pixels, mirrored about `mid`, and their heights cycle through the 11
    // factors. For left 7 and right 30 this gives 12 bars at x = 7..29, and the twelfth reuses
    // heights[0].
    for (qreal x = left; x <= right; x += 2.0, ++i) {
        const qreal h = amp * heights[i % 11];
        p.drawLine(QPointF(x, mid - h), QPointF(x, mid + h));
    }
}

void Disk(QPainter &p, QRectF r, const QColor &c)
{
    QPainterPath body;
    // The outline of the body has its top-right corner cut off by 3 pixels.
    body.moveTo(r.left(), r.top());
    body.lineTo(r.right() - 3, r.top());
    body.lineTo(r.right(), r.top() + 3);
    body.lineTo(r.right(), r.bottom());
    body.lineTo(r.left(), r.bottom());
    body.closeSubpath();
    p.setPen(Pen(c.darker(160), 1));
    p.setBrush(c);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 240, 242));
    // A light label is drawn over the top 35% of the body and a darker shutter over the bottom
    // 38%, each inset from the sides.
    p.drawRect(QRectF(r.left() + 2.5, r.top() + 1, r.width() - 7, r.height() * 0.35));
    p.setBrush(c.darker(130));
    p.drawRect(QRectF(r.left() + 3, r.bottom() - r.height() * 0.38, r.width() - 6, r.height() * 0.38 - 1));
    p.setBrush(Qt::NoBrush);
}

using Glyph = std::function<void(QPainter &)>;

// The ten glyphs, drawn on a 37 x 40 canvas, in toolbar order.
const Glyph kGlyphs[kCount] = {
    // open: a folder
    [](QPainter &p) {
        QPainterPath back;
        back.moveTo(7, 12);
        back.lineTo(15, 12);
        back.lineTo(17, 14.5);
        back.lineTo(30, 14.5);
        back.lineTo(30, 29);
        back.lineTo(7, 29);
        back.closeSubpath();
        p.setPen(Pen(kAmber.darker(150), 1));
        p.setBrush(kAmber.darker(115));
        p.drawPath(back);
        QPainterPath front;
        front.moveTo(9.5, 18);
        front.lineTo(32, 18);
        front.lineTo(29, 29);
        front.lineTo(7, 29);
        front.closeSubpath();
        p.setBrush(kAmber);
        p.drawPath(front);
    },
    // save split files: a disk cut in two by a marker
    [](QPainter &p) {
        // The marker's x of 18.5 is the centre of the 37-pixel cell, so the disk appears split
        // down the middle.
        Disk(p, QRectF(8, 12, 21, 19), kBlue);
        Marker(p, 18.5, 7, 33);
    },
    // convert to WAV: a waveform and "WAV"
    [](QPainter &p) {
        Wave(p, 7, 30, 15, 6, kWave);
        p.setPen(kInk);
        p.setFont(UiFont(9, true));
        p.drawText(QRectF(0, 23, kW, 11), Qt::AlignCenter, QStringLiteral("WAV"));
    },
    // save cut points: a page of markers with a small disk
    [](QPainter &p) {
        p.setPen(Pen(QColor(150, 160, 166), 1));
        p.setBrush(QColor(236, 240, 242));
        p.drawRect(QRectF(8.5, 8.5, 16, 21));
        p.setPen(Pen(kCut, 1.6));
        // Four red rows are spaced 4.5 pixels apart, at y = 13, 17.5, 22 and 26.5.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(11.5, 13 + 4.5 * i), QPointF(21.5, 13 + 4.5 * i));
        Disk(p, QRectF(19, 21, 11, 11), kBlue);
    },
    // set cut point: one marker across a waveform
    [](QPainter &p) {
        Wave(p, 7, 30, 21, 7, kWave);
        Marker(p, 18.5, 7, 33);
    },
    // add cut points: a marker and a plus
    [](QPainter &p) {
        Wave(p, 6, 22, 22, 6, kWave);
        Marker(p, 14, 8, 32);
        p.setPen(Pen(kInk, 2.6));
        p.drawLine(QPointF(27, 9), QPointF(27, 19));
        p.drawLine(QPointF(22, 14), QPointF(32, 14));
    },
    // clear cut points: markers struck out
    [](QPainter &p) {
        Marker(p, 12, 8, 32);
        Marker(p, 24, 8, 32);
        p.setPen(Pen(kInk, 2.6));
        p.drawLine(QPointF(9, 15), QPointF(28, 31));
        p.drawLine(QPointF(28, 15), QPointF(9, 31));
    },
    // edit cut points: a list and a pencil
    [](QPainter &p) {
        p.setPen(Pen(kInk, 1.6));
        // The pen switches between a red dot at x = 8 and a light line from x = 11 to 22 for each
        // of the four rows, at y = 11, 16, 21 and 26.
        for (int i = 0; i < 4; ++i) {
            p.setPen(Pen(kCut, 2));
            p.drawPoint(QPointF(8, 11 + 5 * i));
            p.setPen(Pen(kInk, 1.6));
            p.drawLine(QPointF(11, 11 + 5 * i), QPointF(22, 11 + 5 * i));
        }
        p.save();
        // The pencil is drawn in a frame moved to (25, 24) and turned 45 degrees. Its body runs
        // from y = -9 to 5 and its tip from 5 to 9.5 along the turned axis. save/restore keeps the
        // turn away from any later drawing.
        p.translate(25, 24);
        p.rotate(45);
        p.setPen(Pen(kAmber.darker(160), 1));
        p.setBrush(kAmber);
        p.drawRect(QRectF(-2.5, -9, 5, 14));
        QPainterPath tip;
        tip.moveTo(-2.5, 5);
        tip.lineTo(2.5, 5);
        tip.lineTo(0, 9.5);
        tip.closeSubpath();
        p.setBrush(QColor(236, 220, 190));
        p.drawPath(tip);
        p.restore();
    },
    // settings: a gear
    [](QPainter &p) {
        const QPointF c(18.5, 20);
        QPainterPath gear;
        const int teeth = 8;
        // The 16 segments each span pi/8 and alternate between radius 11 (even i, a tooth) and 8.2
        // (a gap). Each one adds two corners, so the outline is a 32-point polygon that makes 8
        // teeth.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal a0 = (i - 0.5) * M_PI / teeth;
            const qreal a1 = (i + 0.5) * M_PI / teeth;
            const qreal r = (i % 2 == 0) ? 11 : 8.2;
            const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
            const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
            if (i == 0)
                gear.moveTo(p0);
            else
                gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, 3.6, 3.6);
        p.setPen(Pen(QColor(70, 84, 94), 1));
        p.setBrush(QColor(180, 196, 206));
        // Subtracting the 3.6-radius circle cuts a real hole through the gear, so the surface
        // shows through rather than a painted disc.
        p.drawPath(gear.subtracted(hole));
    },
    // help: a question mark in a circle
    [](QPainter &p) {
        p.setPen(Pen(kBlue.darker(140), 1));
        p.setBrush(kBlue);
        // The circle is centred in the cell with an 11.5 radius. The text box of 23 x 24 at (7, 8)
        // puts the "?" on that same centre.
        p.drawEllipse(QPointF(18.5, 20), 11.5, 11.5);
        p.setPen(Qt::white);
        p.setFont(UiFont(17, true));
        p.drawText(QRectF(7, 8, 23, 24), Qt::AlignCenter, QStringLiteral("?"));
    },
};

enum State { Normal, Hot, Pressed, Disabled };

QImage GlyphImage(int i)
{
    // Each glyph gets its own transparent canvas, so drawImage lays only its strokes over the
    // strip's surface, and Greyed can change it without touching the background.
    QImage glyph(kW, kH, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    kGlyphs[i](p);
    return glyph;
}

// Grey, faded copy of a glyph for disabled buttons.
QImage Greyed(const QImage &glyph)
{
    // Converting to non-premultiplied ARGB32 lets qGray read the real colour of partly transparent
    // edge pixels rather than values already scaled by alpha.
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int grey = qGray(line[x]);
            // Brightness is squeezed into a narrow band around 120. Grey 255 gives 120 + 25 = 145
            // and grey 0 gives 120 - 25 = 95, so every disabled glyph looks dull and flat.
            const int v = kDisabledInk.red() + (grey - 128) / 5;
            // Blue gets +10 and green +6 for a cool tint. Alpha is cut to 70%, so 255 becomes 178.
            line[x] = qRgba(v, v + 6, v + 10, qAlpha(line[x]) * 7 / 10);
        }
    }
    return out;
}

QImage Strip(State state)
{
    // The strip is opaque RGB32. Every cell has the surface under it, and the toolbar draws these
    // pixels over its tiles unchanged.
    QImage strip(kW * kCount, kH, QImage::Format_RGB32);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    PaintSurface(p, strip.width());
    for (int i = 0; i < kCount; ++i) {
        // The cell is inset 1.5 pixels on each side and 2.5 pixels at the top and bottom (34 x
        // 35), so the hot and pressed frames keep clear of the bar's edge lines.
        const QRectF cell(kW * i + 1.5, 2.5, kW - 3, kH - 5);
        if (state == Hot) {
            QLinearGradient g(cell.topLeft(), cell.bottomLeft());
            g.setColorAt(0, QColor(98, 128, 146));
            g.setColorAt(1, QColor(58, 78, 92));
            p.setPen(Pen(QColor(140, 186, 210), 1));
            p.setBrush(g);
            p.drawRoundedRect(cell, 4, 4);
        } else if (state == Pressed) {
            QLinearGradient g(cell.topLeft(), cell.bottomLeft());
            g.setColorAt(0, QColor(22, 29, 34));
            g.setColorAt(1, QColor(40, 52, 60));
            p.setPen(Pen(QColor(16, 20, 24), 1));
            p.setBrush(g);
            p.drawRoundedRect(cell, 4, 4);
        }
        QImage glyph = GlyphImage(i);
        if (state == Disabled)
            glyph = Greyed(glyph);
        // Pressed images are shifted 1 pixel right and 1 pixel down so the button looks pushed in.
        // A glyph touching its cell's right edge then bleeds 1 pixel into the next cell.
        const QPoint at(kW * i + (state == Pressed ? 1 : 0), state == Pressed ? 1 : 0);
        p.drawImage(at, glyph);
    }
    return strip;
}

QImage BackgroundTile()
{
    // The width matches kTileWidth (24), which the toolbar checks before it uses the tile.
    QImage tile(24, kH, QImage::Format_RGB32);
    QPainter p(&tile);
    PaintSurface(p, tile.width());
    return tile;
}

QImage AboutPicture()
{
    QImage img(420, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(40, 52, 60));
    sky.setColorAt(1, QColor(18, 24, 28));
    p.fillRect(img.rect(), sky);
    QRadialGradient glow(QPointF(300, 40), 260);
    glow.setColorAt(0, QColor(70, 110, 96, 120));
    glow.setColorAt(1, QColor(70, 110, 96, 0));
    p.fillRect(img.rect(), glow);

    // A waveform band with three cut points.
    const qreal mid = 168;
    for (int x = 20; x < 400; x += 3) {
        const qreal t = x / 400.0;
        // The envelope stays between 0.35 and 1. Bar half-heights therefore run from about 6 + 34
        // * 0.35 * 0.6 = 13.1 up to 6 + 34 = 40 pixels around the middle line at y = 168.
        const qreal env = 0.35 + 0.65 * std::fabs(std::sin(t * 9.0) * std::cos(t * 2.3));
        const qreal h = 6 + 34 * env * (0.6 + 0.4 * std::fabs(std::sin(x * 1.7)));
        QColor c = kWave;
        c.setAlpha(200);
        p.setPen(QPen(c, 2));
        p.drawLine(QPointF(x, mid - h), QPointF(x, mid + h));
    }
    p.setPen(QPen(QColor(38, 111, 67), 1, Qt::DotLine));
    p.drawLine(QPointF(20, mid), QPointF(398, mid));
    // Each cut marker runs from 52 pixels above the band's middle to 48 pixels below it, just past
    // the tallest bars.
    for (qreal x : { 112.0, 214.0, 318.0 })
        Marker(p, x, mid - 52, mid + 48);

    p.setPen(QColor(240, 244, 246));
    p.setFont(UiFont(40, true));
    p.drawText(QRectF(24, 22, 360, 52), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvel"));
    p.setPen(QColor(173, 222, 192));
    p.setFont(UiFont(16));
    p.drawText(QRectF(26, 74, 360, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("MP3 无损分割工具  版本 2.51"));

    p.setPen(QColor(200, 212, 218));
    p.setFont(UiFont(13));
    p.drawText(QRectF(26, 228, 270, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("按帧切割，不重新编码，音质不变"));
    p.setPen(QColor(140, 156, 164));
    p.setFont(UiFont(12));
    p.drawText(QRectF(26, 252, 270, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("© Belmora Software"));
    return img;
}

bool Save(const QImage &img, const QString &folder, int id)
{
    // The file is named after its picture number, e.g. "<folder>/147.png", and any existing file
    // of that name is overwritten.
    const QString path = QDir(folder).filePath(QStringLiteral("%1.png").arg(id));
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), img.width(), img.height());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // A QGuiApplication must exist before fonts can be used to draw the text on these images.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = Save(BackgroundTile(), out, 144);
    // Save is called before the `&&`, so every picture is still written after an earlier failure.
    // `ok` only records whether any write failed.
    ok = Save(Strip(Disabled), out, 145) && ok;
    ok = Save(Strip(Hot), out, 146) && ok;
    ok = Save(Strip(Normal), out, 147) && ok;
    ok = Save(Strip(Pressed), out, 148) && ok;
    ok = Save(AboutPicture(), out, 151) && ok;
    // Exit codes are 0 when all six files were written, 1 when any write failed, and 2 for a wrong
    // argument count.
    return ok ? 0 : 1;
}
