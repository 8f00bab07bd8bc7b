// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 1: chooses a source, previews it with a small player, takes start and end of the piece
// from the playing position (or as typed time texts, checked before the cut) and cuts it into the
// output folder. Owns the player of the current source and its 10 ms position timer; the cut
// itself is CFrameCut in the frame-accurate mode (lengths are frame sums) and CCutRange else.
// The source is measured on a worker thread (CFileMeasurer); a cut asked for before the result
// came measures it at once, so the cut sees the same length as ever.

#include "CFileMeasurer.h"
#include "CFrameLength.h"
#include "CResizeAnchors.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class CBatchSettings;
class CPreviewPlayer;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;

class CCutRangePage final : public QWidget
{
    Q_OBJECT
public:
    explicit CCutRangePage(QWidget *parent = nullptr);
    ~CCutRangePage() override;

    // What choosing a file in the source chooser does.
    void SetSource(const QString &path);
    QPushButton *DefaultButton() const { return m_browseSource; }
    // Remembered folder and finishing options; without settings nothing is stored.
    void SetSettings(CBatchSettings *settings);
    // Places the controls for a window `growth` pixels larger than the default.
    void Grow(const QSize &growth) { m_anchors.Apply(growth); }
    // Which engine cuts; the source is measured again by the mode's own rule.
    void SetFrameAccurate(bool on);
    bool FrameAccurate() const { return m_frameMode; }

    CPreviewPlayer *Player() const { return m_player.get(); }
    // True while the source is being measured; the values below are then those of before.
    bool Measuring() const { return m_measureToken != 0; }
    uint32_t Duration() const { return m_duration; }
    // The source as the frame-accurate mode measured it (empty before, or in the other mode).
    const CFrameLength &FrameLength() const { return m_frameLength; }
    uint64_t CurrentPosition() const { return m_currentPosition; }
    bool IsPaused() const { return m_paused; }
    bool TimerRunning() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnBrowseSource();
    void OnBrowseFolder();
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnTick();
    void OnSliderMoved(int position);
    void OnSliderReleased();
    void OnFinished();
    void OnPlayerOpened();
    // Play on, Pause and Stop off, the timer stopped, slider and time at the start.
    void ShowStopped();
    void OnCut();
    void CutFrames(const QString &folder);
    // Starts measuring the source by the mode's rule; the label shows the placeholder meanwhile.
    void Measure();
    void OnMeasured(quint64 token, const CFileMeasurer::Result &result);
    // A measurement still running is made again at once, and its late result dropped.
    void FinishMeasuring();
    void ApplyLength(const CFileMeasurer::Result &result);
    void ShowTime(uint64_t milliseconds);

    QLineEdit *m_source;
    QPushButton *m_browseSource;
    QLineEdit *m_folder;
    QSlider *m_slider;
    QPushButton *m_play;
    QPushButton *m_pause;
    QPushButton *m_stop;
    QLabel *m_time;
    QLabel *m_length;
    QLineEdit *m_start;
    QLineEdit *m_end;
    QProgressBar *m_progress;
    QPushButton *m_cut;
    QTimer *m_timer;
    CFileMeasurer *m_measurer;
    uint64_t m_measureToken = 0;  // the request the page waits for, 0 when none
    CResizeAnchors m_anchors;
    CBatchSettings *m_settings = nullptr;

    std::unique_ptr<CPreviewPlayer> m_player;
    QString m_sourcePath;
    uint64_t m_sourceSize = 0;
    uint32_t m_duration = 0;
    bool m_freeFormat = false;
    bool m_frameMode = false;
    CFrameLength m_frameLength;
    bool m_paused = false;
    uint64_t m_currentPosition = 0;
    int m_sliderPosition = 0;
};
