#include "CSplitterApp.h"

#include "CMainFrame.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>

CSplitterApp::CSplitterApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvel"));
    setOrganizationName(QStringLiteral("Belmora Software"));
}

// The window goes before the lock is given up.
CSplitterApp::~CSplitterApp()
{
    m_frame.reset();
}

QString CSplitterApp::LockFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/Quorvel MUTEX.lock");
}

bool CSplitterApp::TryLockInstance(QLockFile &lock)
{
    // Only a dead owner makes the lock stale, never its age: a copy may run for days.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    // A lock that cannot be made at all (no writable runtime folder) does not stop the program.
    return lock.error() != QLockFile::LockFailedError;
}

int CSplitterApp::Run()
{
    m_lock = std::make_unique<QLockFile>(LockFilePath());
    if (!TryLockInstance(*m_lock))
        return 0;

    // Qt's own buttons (OK, Cancel, Yes, No, ...) in Chinese, whatever the desktop's locale.
    if (m_qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);

    m_frame = std::make_unique<CMainFrame>();
    setWindowIcon(m_frame->windowIcon());
    m_frame->show();
    m_frame->repaint();
    return exec();
}
