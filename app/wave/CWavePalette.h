// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven colours the waveform panel and the position control draw with, taken from the
// settings store at the moment of drawing, and the dimmed form of a colour used outside the
// overview's window. It keeps no link to the store.
#include <QColor>

class CSettingsStore;

class CWavePalette final {
public:
    // The store's colours; a neutral grey-on-black set when there is no store.
    static CWavePalette FromSettings(const CSettingsStore *settings);
    // The colour with 100 taken from each of red, green and blue, none below 0.
    static QColor Dimmed(const QColor &color);

    QColor background;
    QColor cutPointer;
    QColor selectedLine;
    QColor gridLine;
    QColor frameLine;
    QColor titleBackground;
    QColor positionText;
};
