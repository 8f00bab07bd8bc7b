// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object of Quorvel: one copy per session (a lock file named after
// "Quorvel MUTEX"), Chinese texts for Qt's own buttons, and the main window. A file named on the
// command line is opened; a later start hands its file to the running copy, which opens it and
// comes to the front. It owns the single-instance guard, the translator and the main window;
// everything else belongs to the main window.
#include <QApplication>
#include <QString>
#include <QTimer>
#include <QTranslator>

#include <memory>

class CMainFrame;
class CSingleInstance;
class QLockFile;

class CSplitterApp final : public QApplication {
public:
    CSplitterApp(int &argc, char **argv);
    ~CSplitterApp() override;

    // Starts the program and runs it. When another copy runs, hands it the file argument (with
    // the desktop setting "CommandLine" on) or ends at once, silently (with it off).
    int Run();

    // The lock file that keeps a second copy from starting.
    static QString LockFilePath();
    // Takes the single-instance lock into `lock`; false when another process holds it.
    static bool TryLockInstance(QLockFile &lock);
    // The local socket a later start hands its file to.
    static QString ServerName();

private:
    // Opens `path` as soon as the window can take it (not while a file loads or a dialog is up)
    // and brings the window to the front; an empty path only brings it to the front.
    void OpenFromOutside(const QString &path);
    void OpenPending();
    void BringToFront();

    std::unique_ptr<CSingleInstance> m_instance;
    QTranslator m_qtTranslator;
    std::unique_ptr<CMainFrame> m_frame;
    QString m_pendingFile;
    QTimer m_pendingTimer;
};
