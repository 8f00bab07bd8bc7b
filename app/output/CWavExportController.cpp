// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWavExportController.h"

#include "COutputGuard.h"
#include "CMp3File.h"
#include "CWavExportThread.h"
#include "resource.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// A plain progress window for callers that bring none of their own.
QWidget *MakeDefaultProgress(QWidget *owner)
{
    auto *window = new QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint);
    // Start and OnProgress find the label and bar by these object names through findChild. A
    // window made by another factory must use the same names, or its texts and progress are not
    // updated.
    window->setObjectName(QString::number(IDD_PROGRESS));
    auto *label = new QLabel(window);
    label->setObjectName(QString::number(IDC_PROGRESS_TEXT));
    auto *bar = new QProgressBar(window);
    bar->setObjectName(QString::number(IDC_PROGRESS_BAR));
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(label);
    layout->addWidget(bar);
    window->resize(300, 70);
    return window;
}

} // namespace

// A null factory falls back to the plain window above.
CWavExportController::CWavExportController(QWidget *mainWindow, ProgressFactory factory)
    : QObject(mainWindow), m_mainWindow(mainWindow),
      m_factory(factory ? std::move(factory) : ProgressFactory(&MakeDefaultProgress))
{
}

CWavExportController::~CWavExportController()
{
    // The progress window is deleted here. The task is destroyed afterwards, together with the
    // other members.
    DropProgressWindow();
}

bool CWavExportController::IsBusy() const
{
    return m_running;
}

void CWavExportController::Run(CMp3File *file)
{
    if (!file || IsBusy())
        return;
    // A null file or a running export returns silently above; a file with no frames is refused
    // with a message.
    if (file->Count() == 0) {
        QMessageBox::critical(m_mainWindow, QStringLiteral("错误"),
                              QStringLiteral("该文件中没有可转换的 MP3 音频帧！"));
        return;
    }
    // FileName is 8-bit local encoding; decodeName turns it into a QString here, and Start encodes
    // it back with encodeName for the thread.
    const QString source = QFile::decodeName(QByteArray::fromStdString(file->FileName()));
    QFileDialog dialog(m_mainWindow, QString(), QFileInfo(source).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.setNameFilters({QStringLiteral("Wave 文件(*.wav)"), QStringLiteral("全部文件(*.*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    Start(source, dialog.selectedFiles().first());
}

bool CWavExportController::Start(const QString &source, const QString &destination)
{
    if (IsBusy())
        return false;
    // Exporting onto the source would overwrite the file while it is being read, so this is
    // refused before anything is created.
    if (COutputGuard::SameFile(destination, source)) {
        QMessageBox::critical(m_mainWindow, QStringLiteral("错误"),
                              COutputGuard::SourceClashMessage(destination));
        return false;
    }
    // Leftovers of an earlier export, its window and its thread object, are cleared before new
    // ones are made.
    DropProgressWindow();
    m_task.reset();

    m_destination = destination;
    // The flag is set before the thread starts, so any Run or Start made meanwhile is refused.
    m_running = true;
    m_progress = m_factory(m_mainWindow);
    // Both lookups are optional: a window without the named child is simply not updated.
    if (auto *label = m_progress->findChild<QLabel *>(QString::number(IDC_PROGRESS_TEXT)))
        label->setText(QStringLiteral("正在转换为 wav ..."));
    if (auto *bar = m_progress->findChild<QProgressBar *>(QString::number(IDC_PROGRESS_BAR))) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    m_progress->show();
    // The window is painted at once instead of waiting for the event loop.
    m_progress->repaint();
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);

    m_task = std::make_unique<CWavExportThread>(QFile::encodeName(source).toStdString(),
                                                QFile::encodeName(destination).toStdString());
    m_task->SetGapless(m_gapless);
    // Both signals come from the worker thread. Queued delivery runs the slots in the controller's
    // thread, so widgets are only touched there.
    connect(m_task.get(), &CWavExportThread::Progress, this, &CWavExportController::OnProgress,
            Qt::QueuedConnection);
    connect(m_task.get(), &CWavExportThread::Finished, this, &CWavExportController::OnFinished,
            Qt::QueuedConnection);
    // When the thread cannot start, OnFinished runs directly: it clears the busy flag, re-enables
    // the main window and sends Finished(false). Start still returns true, since the export was
    // not refused.
    if (m_task->Resume() < 0)
        OnFinished(false, QStringLiteral("无法启动转换任务"));
    return true;
}

void CWavExportController::OnProgress(int percent)
{
    // Progress can still arrive after the window was dropped. The QPointer also turns null if the
    // window was deleted elsewhere.
    if (!m_progress)
        return;
    if (auto *bar = m_progress->findChild<QProgressBar *>(QString::number(IDC_PROGRESS_BAR)))
        bar->setValue(percent);
}

void CWavExportController::OnFinished(bool ok, const QString &error)
{
    // The main window is enabled and the progress window removed before any error box, so the
    // message is shown over a usable window. Finished comes last.
    m_running = false;
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    DropProgressWindow();
    if (!ok) {
        QMessageBox::critical(m_mainWindow, QStringLiteral("错误"),
                              QStringLiteral("转换为 wav 失败：\n%1\n%2").arg(m_destination, error));
    }
    emit Finished(ok);
}

void CWavExportController::DropProgressWindow()
{
    // The window is deleted at once rather than later, so no stale progress window stays on
    // screen.
    if (m_progress)
        delete m_progress.data();
    m_progress = nullptr;
}
