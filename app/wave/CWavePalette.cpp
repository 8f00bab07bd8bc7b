// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWavePalette.h"

#include "COverviewGeometry.h"
#include "CSettingsStore.h"

CWavePalette CWavePalette::FromSettings(const CSettingsStore *settings)
{
    CWavePalette p;
    // Without a store, a fixed set is returned early, so no getter is ever called through a null
    // pointer.
    if (!settings) {
        p.background = Qt::black;
        p.cutPointer = Qt::red;
        p.selectedLine = Qt::yellow;
        p.gridLine = Qt::darkGray;
        p.frameLine = Qt::lightGray;
        p.titleBackground = Qt::darkGray;
        p.positionText = Qt::white;
        return p;
    }
    // Each colour is read once here, so a palette built before a settings change keeps the old
    // colours until FromSettings is called again.
    p.background = settings->BackgroundColor();
    p.cutPointer = settings->CutPointerColor();
    p.selectedLine = settings->SelectedLineColor();
    p.gridLine = settings->GridLineColor();
    p.frameLine = settings->FrameLineColor();
    p.titleBackground = settings->TitleBackgroundColor();
    p.positionText = settings->PositionTextColor();
    return p;
}

QColor CWavePalette::Dimmed(const QColor &color)
{
    // Each channel is dimmed on its own, and the result is built from red, green and blue only, so
    // it is always fully opaque even when the input colour was translucent.
    return QColor(COverviewGeometry::DimComponent(color.red()),
        COverviewGeometry::DimComponent(color.green()),
        COverviewGeometry::DimComponent(color.blue()));
}
