// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's commands on the waveform view (numbers 33100-33199): zoom, following
// playback, playing the segment or the stretch around a cut point, the cursor keys and "转到".
// Changes of the cut point list go through the panel, so the main window records them as one
// undoable step like its other commands. It owns nothing; the panel belongs to the view.
#include <QObject>

class CWavePanel;
class QWidget;

class CWaveCommands final : public QObject {
    Q_OBJECT
public:
    // `dialogParent` parents the dialogs and messages.
    CWaveCommands(CWavePanel *panel, QWidget *dialogParent);

    // Runs command `id`; false when it is none of these.
    bool Run(int id);
    // The target of a cursor key command from the cursor's frame, kept inside the file; -1 when
    // there is nowhere to go (no earlier or later cut point).
    int CursorTarget(int id) const;

private:
    void MoveCursor(int frame);
    void GoTo();
    void DeleteAtCursor();
    void Prelisten();

    CWavePanel *m_panel;
    QWidget *m_dialogParent;
};
