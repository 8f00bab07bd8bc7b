// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's side of the WAV export: asks for the destination, shows a progress window
// with the main window disabled, runs a CWavExportThread and reports its outcome. It owns the
// task and the progress window; the main window and the open file belong to the caller. The
// progress window comes from a factory, so the main window can hand in its own.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CMp3File;
class CWavExportThread;
class QWidget;

class CWavExportController final : public QObject {
    Q_OBJECT
public:
    // Makes the progress window for an owner: a widget holding a label "1001" and a progress
    // bar "1000".
    using ProgressFactory = std::function<QWidget *(QWidget *owner)>;

    explicit CWavExportController(QWidget *mainWindow, ProgressFactory factory = {});
    ~CWavExportController() override;

    // Command 32806: refused silently while an export runs; refused with a message when the
    // file holds no frame; otherwise asks for the destination and starts.
    void Run(CMp3File *file);
    // Exports to come leave out the encoder delay and padding (the exact-cut setting).
    void SetGapless(bool on) { m_gapless = on; }
    // Starts exporting `source` to `destination` without asking; false when refused.
    bool Start(const QString &source, const QString &destination);
    bool IsBusy() const;
    QWidget *ProgressWindow() const { return m_progress; }

signals:
    // After the main window is enabled again and any error has been shown.
    void Finished(bool ok);

private:
    void OnProgress(int percent);
    void OnFinished(bool ok, const QString &error);
    void DropProgressWindow();

    QWidget *m_mainWindow;
    ProgressFactory m_factory;
    QPointer<QWidget> m_progress;
    std::unique_ptr<CWavExportThread> m_task;
    QString m_destination;
    bool m_running = false;
    bool m_gapless = false;
};
