// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cached waveform layer of the waveform panel: grid, time ruler, level bars, ruler marks and
// labels for one visible stretch at one zoom, kept as a picture and drawn anew only when the
// stretch, the zoom, the size, the colours or the known levels change. At five frames per column
// a column shows one frame, smoothed; at other zooms the largest known level of its frames
// (every frame when zoomed in, every fifth when zoomed out), and the frames whose levels are
// missing are listed for the file's measuring queue. It draws no cut points or cursor.
#include <QFont>
#include <QImage>
#include <QRect>

#include <vector>

#include "CWaveGeometry.h"

class CLevelFiller;
class CMp3File;
class CWavePalette;

class CWaveLayer final {
public:
    // The layer for `geometry` in a picture of `size`. Uses the kept picture when it shows the
    // same stretch at the same size and the colours did not change since; otherwise draws it.
    // Levels are read through `levels` when given (which never measures a frame it is filling),
    // otherwise straight from the file.
    const QImage &Render(const CWaveGeometry &geometry, const QSize &size, CMp3File *file,
        const CWavePalette &palette, const QFont &font, CLevelFiller *levels = nullptr);

    // The colours (or the file) changed: the next Render draws anew.
    void MarkStale() { m_stale = true; }
    // Forgets the picture and its stretch.
    void Drop();

    // Where the ruler labels of the last drawn picture were painted (their text boxes, with the
    // opaque background), left to right; labels that would have collided were left out.
    const std::vector<QRect> &LabelRects() const { return m_labelRects; }

    // How many times the layer was drawn (not copied) so far.
    int DrawCount() const { return m_drawCount; }
    // Frames (ascending) the last drawn picture needed but had no level for.
    const std::vector<int> &Missing() const { return m_missing; }

    // The font of the ruler labels: the panel's face at 11 px, so that a label fits inside the
    // ruler, with its letters drawn closer when `widestLabel` (the label with the most
    // characters) would run into the next label.
    static QFont RulerFont(const QFont &panelFont, const QString &widestLabel,
        int labelRoom = CWaveGeometry::kLabelRoom);

private:
    void Draw(const CWaveGeometry &geometry, CMp3File *file, const CWavePalette &palette,
        const QFont &font, CLevelFiller *levels);
    void DrawBars(const CWaveGeometry &geometry, CMp3File *file, const QColor &color,
        CLevelFiller *levels);
    // Column levels of a zoom other than five: the largest known level per column, -1 for none.
    void ColumnPeaks(const CWaveGeometry &geometry, CMp3File *file, std::vector<int> &peaks);
    void DrawRuler(const CWaveGeometry &geometry, CMp3File *file, const CWavePalette &palette,
        const QFont &font);

    QImage m_picture;
    int m_first = 0;
    int m_last = 0;
    int m_perColumn = 0;
    bool m_stale = true;
    std::vector<int> m_missing;
    int m_drawCount = 0;
    std::vector<QRect> m_labelRects;
};
