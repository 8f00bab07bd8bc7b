// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client view of the main window: the information panel (50 px), the position control
// (70 px) and the waveform panel (the rest), stacked top to bottom, and the wiring between them.
// It does not own the file or the settings store. Main-window commands asked for by the panels
// (context menu, play and stop buttons) all arrive as WavePanel()->CommandRequested(id).
#include <QFrame>

class CMP3InfoPanel;
class CMp3File;
class CPosControl;
class CSettingsStore;
class CWavePanel;

class CWorkspaceView final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kInfoHeight = 50;
    static constexpr int kPosHeight = 70;

    CWorkspaceView(CSettingsStore *settings, QWidget *parent = nullptr);

    // Gives the file (nullptr = none) to the three panels; the view does not own it.
    void SetFile(CMp3File *file);
    CMp3File *File() const { return m_file; }
    // The font of the information panel and of the waveform panel's ruler.
    void SetPanelFont(const QFont &font);

    CWavePanel *WavePanel() const { return m_wave; }
    CPosControl *PosControl() const { return m_pos; }
    CMP3InfoPanel *InfoPanel() const { return m_info; }
    CSettingsStore *Settings() const { return m_settings; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CMp3File *m_file = nullptr;
    CSettingsStore *m_settings;
    CMP3InfoPanel *m_info;
    CWavePanel *m_wave;
    CPosControl *m_pos;
};
