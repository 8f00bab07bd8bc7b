// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWaveLayer.h"

#include "CLevelFiller.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CWavePalette.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kLabelX = 3; // label text starts 3 px right of its mark
constexpr int kLabelY = 7;
constexpr int kShortMarkHeight = 5;
constexpr int kRulerPixelSize = 11; // 13 px of text fit between y = 7 and the ruler's edge
constexpr double kMaxSqueeze = 1.0; // letters drawn at most 1 px closer
constexpr int kLabelGap = 3; // free pixels at least between two labels

} // namespace

const QImage &CWaveLayer::Render(const CWaveGeometry &geometry, const QSize &size, CMp3File *file,
    const CWavePalette &palette, const QFont &font, CLevelFiller *levels)
{
    const bool same = !m_picture.isNull() && !m_stale && m_picture.size() == size
        && m_first == geometry.First() && m_last == geometry.Last()
        && m_perColumn == geometry.FramesPerColumn();
    if (!same) {
        m_first = geometry.First();
        m_last = geometry.Last();
        m_perColumn = geometry.FramesPerColumn();
        m_stale = false;
        if (m_picture.size() != size)
            m_picture = QImage(size, QImage::Format_RGB32);
        Draw(geometry, file, palette, font, levels);
    }
    return m_picture;
}

void CWaveLayer::Drop()
{
    m_picture = QImage();
    m_first = 0;
    m_last = 0;
    m_perColumn = 0;
    m_stale = true;
    m_missing.clear();
}

QFont CWaveLayer::RulerFont(const QFont &panelFont, const QString &widestLabel, int labelRoom)
{
    QFont f(panelFont);
    f.setPixelSize(kRulerPixelSize);
    const int room = labelRoom - kLabelX;
    const int width = QFontMetrics(f).horizontalAdvance(widestLabel);
    if (width > room && !widestLabel.isEmpty()) {
        const double squeeze = static_cast<double>(width - room) / widestLabel.size();
        f.setLetterSpacing(QFont::AbsoluteSpacing, -std::min(squeeze, kMaxSqueeze));
    }
    return f;
}

void CWaveLayer::Draw(const CWaveGeometry &geometry, CMp3File *file, const CWavePalette &palette,
    const QFont &font, CLevelFiller *levels)
{
    ++m_drawCount;
    m_missing.clear();
    const int w = m_picture.width();
    const int h = m_picture.height();
    m_picture.fill(palette.background);
    if (w <= 0 || h <= 0)
        return;
    {
        QPainter p(&m_picture);
        // Grid: four horizontal lines, the first along the top edge.
        p.setPen(QPen(palette.gridLine, 1));
        const int q = h / 4;
        for (int i = 0; i < 4; ++i)
            p.drawLine(0, i * q, w - 1, i * q);
        // Title strip (time ruler).
        p.fillRect(0, 0, w - 1, CWaveGeometry::kTitleHeight, palette.titleBackground);
    }
    if (!file)
        return;
    DrawBars(geometry, file, palette.frameLine, levels);
    DrawRuler(geometry, file, palette, font);
}

void CWaveLayer::ColumnPeaks(
    const CWaveGeometry &geometry, CMp3File *file, std::vector<int> &peaks)
{
    // Zoomed in every frame of a column counts; zoomed out the fifth frames the load measures.
    const int n = file->Count();
    const int k = geometry.FramesPerColumn();
    const int step = k < CWaveGeometry::kFramesPerColumn ? 1 : CWaveGeometry::kFramesPerColumn;
    const int w = m_picture.width();
    for (int x = 0; x < w; ++x) {
        const int f = geometry.FrameOfColumn(x);
        if (f > geometry.Last() || f > n - 1)
            break;
        const int end = std::min(f + k, n);
        int peak = -1;
        for (int i = (f + step - 1) / step * step; i < end; i += step) {
            CMp3Frame *frame = file->Frame(i);
            if (frame->HasLevel())
                peak = std::max(peak, frame->Level());
            else
                m_missing.push_back(i);
        }
        peaks.push_back(peak);
    }
}

void CWaveLayer::DrawBars(
    const CWaveGeometry &geometry, CMp3File *file, const QColor &color, CLevelFiller *levels)
{
    const int n = file->Count();
    const int w = m_picture.width();
    const int h = m_picture.height();
    std::vector<CWaveGeometry::Bar> bars;
    bars.reserve(static_cast<size_t>(w));
    int top = h;
    int bottom = -1;
    int previous = 0;
    std::vector<int> peaks;
    const bool classic = geometry.FramesPerColumn() == CWaveGeometry::kFramesPerColumn;
    if (!classic)
        ColumnPeaks(geometry, file, peaks);
    for (int x = 0; x < w; ++x) {
        CWaveGeometry::Bar bar { 1, 0 };
        if (classic) {
            // Five frames per column: one frame in five, smoothed from the first visible column.
            const int f = geometry.FrameOfColumn(x);
            if (f > geometry.Last() || f > n - 1)
                break;
            CMp3Frame *frame = file->Frame(f);
            const int level = !frame ? 0 : levels ? levels->LevelNow(f) : frame->Level();
            // A level on its way from the background is drawn once it has arrived.
            if (levels && levels->IsPending(f))
                m_missing.push_back(f);
            if (x == 0)
                previous = level;
            previous = CWaveGeometry::Smooth(previous, level);
            bar = CWaveGeometry::LevelBar(previous, h);
        } else {
            // Other zooms: the peak of the column as it is (no level known yet: no bar).
            if (static_cast<size_t>(x) >= peaks.size())
                break;
            if (peaks[static_cast<size_t>(x)] >= 0)
                bar = CWaveGeometry::LevelBar(peaks[static_cast<size_t>(x)], h);
        }
        bars.push_back(bar);
        if (bar.top <= bar.bottom) {
            top = std::min(top, bar.top);
            bottom = std::max(bottom, bar.bottom);
        }
    }
    // Written straight into the picture row by row: a 1920-column panel would take several times
    // longer as one painted line per column.
    const QRgb pixel = color.rgb();
    const size_t columns = bars.size();
    for (int y = top; y <= bottom; ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_picture.scanLine(y));
        for (size_t x = 0; x < columns; ++x) {
            if (bars[x].top <= y && y <= bars[x].bottom)
                row[x] = pixel;
        }
    }
}

void CWaveLayer::DrawRuler(
    const CWaveGeometry &geometry, CMp3File *file, const CWavePalette &palette, const QFont &font)
{
    // Marks and labels at the zoom's spacing (every 100 and 500 frames at five frames per
    // column). Columns past the last frame get them too.
    const int h = m_picture.height();
    const CWaveGeometry::Ticks ticks = geometry.TickSpacing();
    const int step = ticks.mark;
    const int firstMark = (geometry.First() + step - 1) / step * step;
    struct Label {
        int frame;
        int x;
        QString text;
    };
    std::vector<Label> labels;
    QString widest;
    std::string text;
    for (int f = firstMark; f <= geometry.Last(); f += step) {
        if (f % ticks.label != 0)
            continue;
        text.clear();
        file->FormatFrameTime(f, text);
        labels.push_back({ f, geometry.ColumnOf(f), QString::fromStdString(text) });
        if (labels.back().text.size() > widest.size())
            widest = labels.back().text;
    }
    const int labelRoom = ticks.label / geometry.FramesPerColumn();
    const QFont rulerFont = RulerFont(font, widest, labelRoom);
    const QFontMetrics metrics(rulerFont);
    // Keep the label inside the ruler when the font is taller than the room under y = 7.
    const int textTop
        = std::max(0, std::min(kLabelY, CWaveGeometry::kTitleHeight - metrics.height()));

    // Long times (past an hour, or at 48 kHz) are wider than the 100 px between labelled marks:
    // only every k-th labelled mark, counted from frame 0 so that the choice stays put while the
    // panel scrolls, gets its label. A label that would still touch the one before is skipped.
    int widestPainted = 0;
    for (const Label &l : labels)
        widestPainted = std::max(widestPainted, metrics.horizontalAdvance(l.text));
    const int stride = std::max(1, (widestPainted + kLabelGap + labelRoom - 1) / labelRoom);
    m_labelRects.clear();
    int freeFrom = std::numeric_limits<int>::min();
    for (Label &l : labels) {
        const QRect rect(
            l.x + kLabelX, textTop, metrics.horizontalAdvance(l.text), metrics.height());
        if (l.text.isEmpty() || (l.frame / ticks.label) % stride != 0
            || rect.left() < freeFrom) {
            l.text.clear();
            continue;
        }
        m_labelRects.push_back(rect);
        freeFrom = rect.right() + 1 + kLabelGap;
    }

    QPainter p(&m_picture);
    p.setFont(rulerFont);
    p.setBackground(palette.titleBackground);
    const QPen levelPen(palette.frameLine, 1);
    const QPen gridPen(palette.gridLine, 1);
    auto label = labels.cbegin();
    for (int f = firstMark; f <= geometry.Last(); f += step) {
        const int x = geometry.ColumnOf(f);
        if (f % ticks.label == 0) {
            p.setPen(levelPen);
            p.drawLine(x, 0, x, CWaveGeometry::kTitleHeight);
            if (!label->text.isEmpty()) {
                p.setPen(palette.positionText);
                p.setBackgroundMode(Qt::OpaqueMode);
                p.drawText(x + kLabelX, textTop + metrics.ascent(), label->text);
                p.setBackgroundMode(Qt::TransparentMode);
            }
            ++label;
            p.setPen(gridPen);
            p.drawLine(x, CWaveGeometry::kTitleHeight, x, h - 1);
        }
        p.setPen(levelPen);
        p.drawLine(x, 0, x, kShortMarkHeight);
    }
}
