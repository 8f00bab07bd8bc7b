#pragma once
// The cached waveform layer of the waveform panel: grid, time ruler, level bars, ruler marks and
// labels for one visible stretch, kept as a picture and drawn anew only when the stretch, the
// size or the colours change. It reads levels from the file; it draws no cut points or cursor.
#include <QFont>
#include <QImage>
#include <QRect>

#include <vector>

#include "CWaveGeometry.h"

class CMp3File;
class CWavePalette;

class CWaveLayer final {
public:
    // The layer for `geometry` in a picture of `size`. Uses the kept picture when it shows the
    // same stretch at the same size and the colours did not change since; otherwise draws it.
    const QImage &Render(const CWaveGeometry &geometry, const QSize &size, CMp3File *file,
        const CWavePalette &palette, const QFont &font);

    // The colours (or the file) changed: the next Render draws anew.
    void MarkStale() { m_stale = true; }
    // Forgets the picture and its stretch.
    void Drop();

    // Where the ruler labels of the last drawn picture were painted (their text boxes, with the
    // opaque background), left to right; labels that would have collided were left out.
    const std::vector<QRect> &LabelRects() const { return m_labelRects; }

    // How many times the layer was drawn (not copied) so far.
    int DrawCount() const { return m_drawCount; }

    // The font of the ruler labels: the panel's face at 11 px, so that a label fits inside the
    // ruler, with its letters drawn closer when `widestLabel` (the label with the most
    // characters) would run into the next label.
    static QFont RulerFont(const QFont &panelFont, const QString &widestLabel);

private:
    void Draw(const CWaveGeometry &geometry, CMp3File *file, const CWavePalette &palette,
        const QFont &font);
    void DrawBars(const CWaveGeometry &geometry, CMp3File *file, const QColor &color);
    void DrawRuler(const CWaveGeometry &geometry, CMp3File *file, const CWavePalette &palette,
        const QFont &font);

    QImage m_picture;
    int m_first = 0;
    int m_last = 0;
    bool m_stale = true;
    int m_drawCount = 0;
    std::vector<QRect> m_labelRects;
};
