#pragma once
// The application object of Quorvel: one copy per session (a lock file named after
// "Quorvel MUTEX"), Chinese texts for Qt's own buttons, and the main window. It owns the lock,
// the translator and the main window; everything else belongs to the main window.
#include <QApplication>
#include <QTranslator>

#include <memory>

class CMainFrame;
class QLockFile;

class CSplitterApp final : public QApplication {
public:
    CSplitterApp(int &argc, char **argv);
    ~CSplitterApp() override;

    // Starts the program and runs it; ends at once, silently, when another copy runs.
    int Run();

    // The lock file that keeps a second copy from starting.
    static QString LockFilePath();
    // Takes the single-instance lock into `lock`; false when another process holds it.
    static bool TryLockInstance(QLockFile &lock);

private:
    std::unique_ptr<QLockFile> m_lock;
    QTranslator m_qtTranslator;
    std::unique_ptr<CMainFrame> m_frame;
};
