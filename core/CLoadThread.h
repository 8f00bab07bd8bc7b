// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file loading task: on its own idle-priority thread it builds the frame index of one path
// and, unless quick loading is on, the levels of every fifth frame, then hands the finished
// CMp3File over. With background levels on, it hands the file over as soon as the index is
// built and the file measures those levels on threads of its own while it is shown. The load
// can be cancelled; nothing is handed over then. It owns the file until the hand-over; it owns
// no window: every step the user sees (disabling the main window, the progress window, the
// hand-over) is asked of the window through signals, most of them waiting until the window has
// acted.

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "CWorkerThread.h"

class CMp3File;

class CLoadThread final : public QObject, public CWorkerThread {
    Q_OBJECT
public:
    // `quickLoad` is the QuickLoad setting: when on, only frame 0's level is computed here.
    CLoadThread(const std::string &path, bool quickLoad, QObject *parent = nullptr);
    ~CLoadThread() override; // waits for Run() to end; deletes a file never handed over

    const std::string &Path() const { return m_path; }
    bool QuickLoad() const { return m_quickLoad; }
    // Hand the file over right after the scan and measure the levels in the background (off:
    // measure them here first). Call before Resume().
    void SetBackgroundLevels(bool on) { m_backgroundLevels = on; }
    bool BackgroundLevels() const { return m_backgroundLevels; }
    // Stops the load at the next step (any thread); the file is then dropped, not handed over.
    void Cancel() { m_cancel.store(true); }
    bool CancelRequested() const { return m_cancel.load(); }
    // True once Run() has stopped because of Cancel() (before LoadFinished is sent).
    bool Cancelled() const { return m_cancelled.load(); }
    // The loaded file (none before the hand-over or after TakeFile()).
    CMp3File *File() const;
    // Hands the file over to the caller, who owns it from then on.
    std::unique_ptr<CMp3File> TakeFile();
    // The latest progress position; ProgressPosted() is emitted once per unread value.
    int TakeProgress();

    // Texts of the progress window.
    static QString ScanText() { return QStringLiteral("快速扫描帧 ..."); }
    static QString LevelText() { return QStringLiteral("载入帧 ..."); }
    static constexpr int kLevelStep = 5;
    // Range of the bar while the index is built with background levels on (per mille of bytes).
    static constexpr int kScanSteps = 1000;

Q_SIGNALS:
    // The window disables itself and shows the progress window (sent before the scan).
    void LoadingStarted();
    // Text of label 1001 of the progress window.
    void ProgressText(const QString &text);
    // Range of the progress bar 1000; max may be min - 1 for a file without frames.
    void ProgressRange(int min, int max);
    // A new position is waiting in TakeProgress(); not repeated until that has been read, so a
    // slow window never falls behind the task.
    void ProgressPosted();
    // Loading has ended: the window enables itself and takes the file (command 32779), or
    // learns from Cancelled() that there is none.
    void LoadFinished(CLoadThread *task);
    // The window destroys the progress window (the last thing the task asks).
    void LoadingEnded();

protected:
    int Run(void *argument) override;

private:
    void PostProgress(int position);

    std::string m_path;
    bool m_quickLoad;
    bool m_backgroundLevels = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_cancelled{false};
    // The hand-over also passes through this lock, so that everything the task wrote into the
    // file is visible to the taker (and to thread checkers) however the signal was delivered.
    mutable std::mutex m_fileLock;
    std::unique_ptr<CMp3File> m_file;
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_progressPosted{false};
};
