// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSplitterApp.h"

#include "CDesktopSettings.h"
#include "CMainFrame.h"
#include "CSingleInstance.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>

namespace {
const QString kInstanceKey = QStringLiteral("Quorvel");
// How long a later start tries to reach the running copy (which may still be starting).
constexpr int kHandOverTimeoutMs = 10000;
// How often a file handed over while the window is busy is tried again.
constexpr int kPendingRetryMs = 200;
}

CSplitterApp::CSplitterApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvel"));
    setOrganizationName(QStringLiteral("Belmora Software"));
    m_pendingTimer.setInterval(kPendingRetryMs);
    m_pendingTimer.setSingleShot(true);
    QObject::connect(&m_pendingTimer, &QTimer::timeout, this, [this] { OpenPending(); });
}

// The window goes before the lock is given up.
CSplitterApp::~CSplitterApp()
{
    m_pendingTimer.stop();
    m_frame.reset();
    m_instance.reset();
}

QString CSplitterApp::LockFilePath()
{
    return CSingleInstance::LockPath(kInstanceKey);
}

QString CSplitterApp::ServerName()
{
    return CSingleInstance::ServerName(kInstanceKey);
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
    const bool commandLine = CDesktopSettings(organizationName(), applicationName()).CommandLine();
    const QStringList files = commandLine ? CSingleInstance::FileArguments(arguments())
                                          : QStringList();

    m_instance = std::make_unique<CSingleInstance>(kInstanceKey);
    if (!m_instance->Claim()) {
        // Another copy runs: it opens our file (only the first one; it shows one at a time).
        if (commandLine)
            CSingleInstance::Send(ServerName(), files.mid(0, 1), kHandOverTimeoutMs);
        return 0;
    }

    // Qt's own buttons (OK, Cancel, Yes, No, ...) in Chinese, whatever the desktop's locale.
    if (m_qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);

    m_frame = std::make_unique<CMainFrame>();
    setWindowIcon(m_frame->windowIcon());
    m_frame->show();
    m_frame->repaint();

    if (commandLine) {
        // Requests wait in the socket until the message loop runs; the window exists by then.
        QObject::connect(m_instance.get(), &CSingleInstance::FilesReceived, this,
                         [this](const QStringList &received) {
                             OpenFromOutside(received.value(0));
                         });
        m_instance->SetReplyFunction([this] { return m_frame->windowTitle(); });
        m_instance->Listen();
        // Queued: the loading task waits inside FileLoaded, and opening a file ends that task.
        QObject::connect(m_frame.get(), &CMainFrame::FileLoaded, this, [this] { OpenPending(); },
                         Qt::QueuedConnection);
        if (!files.isEmpty())
            OpenFromOutside(files.first());
    }
    return exec();
}

void CSplitterApp::OpenFromOutside(const QString &path)
{
    BringToFront();
    if (path.isEmpty())
        return;
    m_pendingFile = path;
    OpenPending();
}

void CSplitterApp::OpenPending()
{
    if (m_pendingFile.isEmpty() || !m_frame)
        return;
    // A loading file, a running export or an open dialog keep the file waiting.
    if (m_frame->IsLoading() || !m_frame->isEnabled() || activeModalWidget()) {
        m_pendingTimer.start();
        return;
    }
    const QString path = m_pendingFile;
    m_pendingFile.clear();
    m_frame->OpenFromOutside(path);
}

void CSplitterApp::BringToFront()
{
    if (!m_frame)
        return;
    if (m_frame->isMinimized())
        m_frame->setWindowState(m_frame->windowState() & ~Qt::WindowMinimized);
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
    // A dialog that is up stays in front of its window.
    if (QWidget *modal = activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}
