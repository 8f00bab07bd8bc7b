// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the cut point commands need of the window they serve: the waveform panel that owns the
// list, the open file, the command actions, the settings, a file chooser, the status bar and a
// parent for their dialogs. The main window implements it; the commands know nothing else of it.
#include <QString>

class CMp3File;
class CSettingsStore;
class CWavePanel;
class QAction;
class QWidget;

class CCutPointHost {
public:
    virtual ~CCutPointHost() = default;

    // Parent of the commands' dialogs and message boxes.
    virtual QWidget *HostWindow() = 0;
    virtual CWavePanel *WavePanel() const = 0;
    // The open file, none without one.
    virtual CMp3File *CurrentFile() const = 0;
    virtual CSettingsStore *Settings() const = 0;
    // The action of command `id`, or none.
    virtual QAction *Action(int id) const = 0;
    // Asks for a file to write (`save`) or read, with a filter such as "CUE 文件(*.cue)" and a
    // default suffix; empty when the user cancels.
    virtual QString AskFileName(bool save, const QString &filter, const QString &suffix) = 0;
    // A note in the status bar.
    virtual void ShowStatus(const QString &text) = 0;

protected:
    CCutPointHost() = default;
    CCutPointHost(const CCutPointHost &) = default;
    CCutPointHost &operator=(const CCutPointHost &) = default;
};
