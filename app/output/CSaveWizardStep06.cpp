// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizardStep06.h"

#include "SaveJob.h"
#include "resource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWizard>

#include <algorithm>
#include <climits>
#include <thread>

// id3Mode is only kept here; it is handed unchanged to the saver when the page is first shown.
CSaveWizardStep06::CSaveWizardStep06(SaveJob &job, int id3Mode, QWidget *parent)
    : CSaveWizardPage(job, IDD_WIZARD_STEP06, QStringLiteral("mp3 文件分割向导 - 保存"),
                      QStringLiteral("正在保存你的 mp3 分割文件，请稍等 ..."), parent),
      m_id3Mode(id3Mode)
{
    Content()->addWidget(new QLabel(QStringLiteral("进程 ..."), this));
    m_totalBar = new QProgressBar(this);
    m_totalBar->setObjectName(QString::number(IDC_WIZ_TOTAL_PROGRESS));
    m_totalBar->setTextVisible(false);
    m_path = new QLabel(this);
    m_path->setObjectName(QString::number(IDC_WIZ_CURRENT_PATH));
    m_path->setWordWrap(true);
    m_path->setMinimumHeight(36);
    m_path->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_fileBar = new QProgressBar(this);
    m_fileBar->setObjectName(QString::number(IDC_WIZ_FILE_PROGRESS));
    m_fileBar->setTextVisible(false);
    // The file bar is always 0–100 percent. The total bar gets its range later, from OnTotal.
    m_fileBar->setRange(0, 100);
    m_fileBar->setValue(0);
    m_totalBar->setValue(0);
    Content()->addWidget(m_totalBar);
    Content()->addSpacing(8);
    Content()->addWidget(m_path);
    Content()->addWidget(m_fileBar);
    Content()->addStretch(1);
    // No way back once writing has started.
    setCommitPage(true);
}

CSaveWizardStep06::~CSaveWizardStep06()
{
    // With no saver, or with its thread already ended, the unique_ptr deletes it normally.
    if (!m_saver || m_saver->IsFinished())
        return;
    // Still running (the wizard closed 5 s after a cancel): stop reporting to this page and let
    // the saver end on its own; it is deleted once its thread has ended.
    m_saver->RequestCancel();
    // Unpausing after the cancel wakes a worker waiting in WaitWhilePaused so it can see the
    // cancel and end.
    m_saver->SetPaused(false);
    disconnect(m_saver.get(), nullptr, this, nullptr);
    CSegmentSaver *saver = m_saver.release();
    // The delete runs on a detached thread because the saver's destructor waits for its thread,
    // which would otherwise block the closing GUI.
    std::thread([saver] { delete saver; }).detach();
}

void CSaveWizardStep06::initializePage()
{
    if (wizard())
        setButtonText(QWizard::CommitButton, wizard()->buttonText(QWizard::NextButton));
    // Only the first showing creates and starts a saver.
    if (m_saver)
        return;
    m_fileBar->setRange(0, 100);
    // Whatever the pages before allowed, a piece without audio frames is not written.
    Job().UnselectSilent();
    m_saver = std::make_unique<CSegmentSaver>(Job(), m_id3Mode);
    // With blocking queued connections, each emit on the worker thread waits until the page's slot
    // has run, so the worker never runs ahead of what the page shows.
    const auto blocking = Qt::BlockingQueuedConnection;
    connect(m_saver.get(), &CSegmentSaver::FileProgress, this, &CSaveWizardStep06::OnFileProgress,
            blocking);
    connect(m_saver.get(), &CSegmentSaver::TotalSet, this, &CSaveWizardStep06::OnTotal, blocking);
    connect(m_saver.get(), &CSegmentSaver::FramePosition, this,
            &CSaveWizardStep06::OnFramePosition, blocking);
    connect(m_saver.get(), &CSegmentSaver::Done, this, &CSaveWizardStep06::OnDone, blocking);
    // Every connection is made before the saver is resumed, so its first TotalSet and
    // FramePosition reach the page.
    m_saver->Resume();
}

bool CSaveWizardStep06::IsSaving() const
{
    // After Done the saver's thread may still be ending; m_done makes Cancel close without asking
    // then.
    return m_saver && !m_saver->IsFinished() && !m_done;
}

void CSaveWizardStep06::OnFileProgress(int percent, const QString &path)
{
    m_fileBar->setValue(percent);
    if (m_path->text() != path)
        m_path->setText(path);
}

void CSaveWizardStep06::OnTotal(qint64 total)
{
    // The 64-bit total is clamped to the bar's int range: a negative total gives 0, and
    // 3,000,000,000 gives INT_MAX.
    m_totalBar->setRange(0, int(std::clamp<qint64>(total, 0, INT_MAX)));
}

void CSaveWizardStep06::OnFramePosition(int frame)
{
    // The value is clamped so that a frame outside the range set by OnTotal shows as the nearest
    // end of the bar.
    m_totalBar->setValue(std::clamp(frame, m_totalBar->minimum(), m_totalBar->maximum()));
}

void CSaveWizardStep06::OnDone()
{
    // m_done is set before completeChanged so that isComplete already answers true. Failures and
    // notes are copied now for page 7 to read.
    m_done = true;
    m_failures = m_saver->Failures();
    m_notes = m_saver->Notes();
    emit completeChanged();
    // After a confirmed cancel the wizard is closing, so the page does not advance.
    if (m_cancelConfirmed)
        return;
    if (m_asking) {
        // Finished just before the question: go on once it has been answered.
        m_doneWhileAsking = true;
        return;
    }
    // On success the page moves to the result page by itself.
    if (wizard())
        wizard()->next();
}

bool CSaveWizardStep06::ConfirmCancel()
{
    if (!IsSaving())
        return true;
    // The pause comes first so no frame is written while the question is open. m_asking tells
    // OnDone to defer.
    m_saver->SetPaused(true);
    m_asking = true;
    // The question runs its own event loop, so the blocking queued reports, OnDone among them, are
    // still handled while it is shown.
    const auto answer = QMessageBox::question(this, QStringLiteral("确认"),
                                              QStringLiteral("您确信要取消？"),
                                              QMessageBox::Yes | QMessageBox::No);
    m_asking = false;
    if (answer == QMessageBox::Yes) {
        m_cancelConfirmed = true;
        m_saver->RequestCancel();
        m_saver->SetPaused(false);
        // Keep handling the saver's reports while it finishes the frame in progress.
        QElapsedTimer timer;
        timer.start();
        // The loop waits at most 5000 ms. Each pass handles events for up to 10 ms, so blocked
        // emits get answered, then waits 5 ms for the thread. A saver still running afterwards is
        // left to the destructor.
        while (!m_saver->IsFinished() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_saver->Wait(5);
        }
        return true;
    }
    m_saver->SetPaused(false);
    // On a "No", a Done that arrived during the question now advances the wizard as OnDone would
    // have.
    if (m_doneWhileAsking) {
        m_doneWhileAsking = false;
        if (wizard())
            wizard()->next();
    }
    return false;
}
