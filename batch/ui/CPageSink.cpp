// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPageSink.h"

#include "BatchTexts.h"
#include "CEnginePath.h"
#include "CFileTools.h"
#include "FileAccess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QStringList>
#include <QPushButton>
#include <QTabBar>
#include <QUrl>

namespace {

// While a job runs, waiting events (the cancel click, repaints) are handled this often.
constexpr qint64 kPumpMs = 50;
// The failed files a job's closing box names before it says how many more there are.
constexpr qsizetype kListedFailures = 12;

// Jobs running in the whole program, shared by every page's sink, so Busy answers for all pages.
int g_jobs = 0;

QMessageBox::Icon BoxIcon(const CBatchMessage &message)
{
    switch (message.icon) {
    case BatchIcon::Information:
        return QMessageBox::Information;
    case BatchIcon::Warning:
        return QMessageBox::Warning;
    case BatchIcon::Error:
        return QMessageBox::Critical;
    case BatchIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

CPageSink::CPageSink(QWidget *owner, QProgressBar *progress) : m_owner(owner), m_progress(progress) { }

CPageSink::~CPageSink()
{
    // A sink that leaves scope still inside a job gives back its widgets and the job count.
    if (m_inJob)
        EndJob();
}

bool CPageSink::Busy()
{
    return g_jobs > 0;
}

void CPageSink::BeginJob(QPushButton *button, const QString &folder, bool reportDetails, bool positionCountsStarted)
{
    m_inJob = true;
    m_positionCountsStarted = positionCountsStarted;
    ++g_jobs;
    // cleanPath folds repeated separators and drops a trailing one: "/a//b/" becomes "/a/b".
    m_folder = QDir::cleanPath(folder);
    m_reportDetails = reportDetails;
    m_progress->setValue(m_progress->minimum());
    // Everything the user could start or change elsewhere waits for the job.
    for (QWidget *w : m_owner->window()->findChildren<QWidget *>()) {
        const bool input = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w)
            || qobject_cast<QTabBar *>(w) || qobject_cast<QAbstractSlider *>(w);
        if (input && w != button && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled << w;
        }
    }
    m_button = button;
    if (m_button) {
        m_buttonText = m_button->text();
        m_button->setText(QString::fromUtf8(BatchTexts::CancelJob));
        // The button's other clicked connections still fire; this one only marks the cancel, and
        // it goes away with the button or at EndJob.
        m_cancelConnection = QObject::connect(m_button, &QPushButton::clicked, m_button, [this] { m_cancelled = true; });
    }
}

void CPageSink::EndJob()
{
    // A second EndJob (an explicit call, then the destructor) does nothing.
    if (!m_inJob)
        return;
    m_inJob = false;
    --g_jobs;
    QObject::disconnect(m_cancelConnection);
    if (m_button)
        m_button->setText(m_buttonText);
    // QPointer entries become null when their widget is deleted during the job; those are skipped.
    for (const QPointer<QWidget> &w : std::as_const(m_disabled)) {
        if (w)
            w->setEnabled(true);
    }
    m_disabled.clear();
    m_progress->setTextVisible(false);
    if (m_cancelled) {
        // The cancelled box is shown once, here; CFrameJobSink drops the job's own cancelled
        // report for this reason.
        Show(m_owner, { BatchTexts::Cancelled, BatchTexts::CaptionCancelled, BatchIcon::Information, false });
    }
}

void CPageSink::SetRange(int low, int high)
{
    m_progress->setRange(low, high);
    // Repainted at once because no event loop runs while the job works on this thread.
    m_progress->repaint();
}

void CPageSink::SetPosition(int position)
{
    m_progress->setValue(position);
    m_progress->repaint();
}

void CPageSink::Report(const CBatchMessage &message)
{
    // With details on during a job, the finished report becomes the box with the written-file
    // count and an Open folder button; otherwise it is shown as a plain box.
    if (m_inJob && m_reportDetails && message.caption == BatchTexts::CaptionDone) {
        ShowDone(message);
        return;
    }
    if (message.failure == BatchFailure::Incomplete) {
        ShowIncomplete(message);
        return;
    }
    // Boxes always have the page as owner: an ownerless box got a clipped caption.
    CBatchMessage shown = message;
    // The text is composed here and failure is cleared below, so Show's own FailureText returns it
    // unchanged rather than composing it again.
    shown.text = FailureText(message).toStdString();
    // Any failure, or the failed caption, forces the error icon whatever the message asked for.
    if (message.failure != BatchFailure::None || message.caption == BatchTexts::CaptionFailed)
        shown.icon = BatchIcon::Error;
    shown.failure = BatchFailure::None;
    // FailureText has already used ownerless for its skipped-file line; clearing it afterwards
    // keeps that line and still gives the box the page as owner.
    shown.ownerless = false;
    Show(m_owner, shown);
}

void CPageSink::FileWritten(const std::string &)
{
    // Only counted, for the closing boxes; the path itself is not used.
    ++m_filesWritten;
}

void CPageSink::FileProgress(uint64_t done, uint64_t total)
{
    if (!m_inJob)
        return;
    // done 250 of total 1000 gives 25; a total of 0 gives 100, and the percent never exceeds 100.
    const int percent = total > 0 ? int(std::min<uint64_t>(100, done * 100 / total)) : 100;
    const int files = m_progress->maximum() - m_progress->minimum();
    const int position = std::max(m_progress->value() - m_progress->minimum(), 0);
    // Bar 0..3 at value 1: counting done gives "2/3", counting started gives "1/3"; the result is
    // held within 1..files, and an empty range is shown as 1 file.
    const int current = std::min(m_positionCountsStarted ? std::max(position, 1) : position + 1, std::max(files, 1));
    m_progress->setFormat(QString::fromUtf8(BatchTexts::FileOfFiles).arg(current).arg(std::max(files, 1)).arg(percent));
    m_progress->setTextVisible(true);
    // Events are pumped at most every 50 ms; the first call pumps because the timer has not been
    // started yet.
    if (!m_sincePump.isValid() || m_sincePump.elapsed() >= kPumpMs)
        Pump();
}

bool CPageSink::StopRequested()
{
    // Outside a job nothing is pumped and the answer is always false.
    if (!m_inJob)
        return false;
    if (!m_sincePump.isValid() || m_sincePump.elapsed() >= kPumpMs)
        Pump();
    return m_cancelled;
}

void CPageSink::Pump()
{
    m_progress->repaint();
    // Runs the waiting cancel click and repaints; other handlers can run too, and start handlers
    // return because Busy is true.
    QCoreApplication::processEvents();
    m_sincePump.start();
}

QString CPageSink::FailureText(const CBatchMessage &message)
{
    QString text;
    switch (message.failure) {
    case BatchFailure::None:
        return QString::fromStdString(message.text);
    case BatchFailure::SourceOpen:
        text = QString::fromUtf8(BatchTexts::SourceOpenFailed);
        break;
    case BatchFailure::TargetCreate:
        text = QString::fromUtf8(BatchTexts::TargetCreateFailed);
        break;
    case BatchFailure::Read:
    case BatchFailure::Write:
    case BatchFailure::Folder:
    case BatchFailure::NoAudio:
        text = QString::fromStdString(message.text);
        break;
    case BatchFailure::Incomplete:
        // Incomplete text is returned as the engine wrote it; Report sends such messages to
        // ShowIncomplete instead.
        return QString::fromStdString(message.text);
    }
    const bool folder = message.failure == BatchFailure::Folder;
    // A SourceOpen failure with a path and a nonzero error gives three lines: the fixed text, the
    // file label with the native path, then the reason label with the error's text.
    if (!message.path.empty())
        text += QLatin1Char('\n') + QString::fromUtf8(folder ? BatchTexts::FolderLabel : BatchTexts::FileLabel)
            + QDir::toNativeSeparators(CEnginePath::FromEngine(message.path));
    // Folder failures take their reason text from CFileTools, all others from FileAccess.
    if (message.error != 0)
        text += QLatin1Char('\n') + QString::fromUtf8(BatchTexts::ReasonLabel)
            + QString::fromStdString(folder ? CFileTools::FolderErrorText(message.error)
                                            : FileAccess::ErrorText(message.error));
    // A split goes on with the next file after a file it could not open, create or use.
    if (message.ownerless
        && (message.failure == BatchFailure::SourceOpen || message.failure == BatchFailure::TargetCreate
            || message.failure == BatchFailure::NoAudio))
        text += QLatin1Char('\n') + QString::fromUtf8(BatchTexts::SkippedFile);
    return text;
}

void CPageSink::Show(QWidget *owner, const CBatchMessage &message)
{
    QMessageBox box(BoxIcon(message), QString::fromStdString(message.caption), FailureText(message),
                    QMessageBox::Ok, message.ownerless ? nullptr : owner);
    box.exec();
}

void CPageSink::ShowDone(const CBatchMessage &message)
{
    const QString text = QString::fromStdString(message.text) + QLatin1Char('\n')
        + QString::fromUtf8(BatchTexts::FilesWritten).arg(m_filesWritten) + QLatin1Char('\n')
        + QDir::toNativeSeparators(m_folder);
    QMessageBox box(QMessageBox::Information, QString::fromStdString(message.caption), text, QMessageBox::Ok, m_owner);
    QPushButton *open = box.addButton(QString::fromUtf8(BatchTexts::OpenFolder), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok); // with two buttons the box has no Esc of its own
    box.exec();
    if (box.clickedButton() == open)
        OpenFolder(m_owner, m_folder);
}

void CPageSink::ShowIncomplete(const CBatchMessage &message)
{
    // The engine's text: what failed, then one line per failed file with its reason. A long list
    // is cut short so that the box stays on the screen.
    QStringList lines = QString::fromStdString(message.text).split(QLatin1Char('\n'));
    // kListedFailures is 12: a 20-line text keeps its first line and 12 failures (13 lines), then
    // a line saying 7 more.
    if (lines.size() > kListedFailures + 1) {
        const qsizetype more = lines.size() - 1 - kListedFailures;
        lines = lines.mid(0, kListedFailures + 1);
        lines << QString::fromUtf8(BatchTexts::MoreFailures).arg(more);
    }
    QString text = lines.join(QLatin1Char('\n'));
    // The written-file count and folder are added only during a job, when they belong to that job.
    if (m_inJob)
        text += QLatin1Char('\n') + QString::fromUtf8(BatchTexts::FilesWritten).arg(m_filesWritten) + QLatin1Char('\n')
            + QDir::toNativeSeparators(m_folder);
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(message.caption), text, QMessageBox::Ok, m_owner);
    QPushButton *open = nullptr;
    // Open folder is offered only when at least one file was written.
    if (m_inJob && m_filesWritten > 0)
        open = box.addButton(QString::fromUtf8(BatchTexts::OpenFolder), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (open && box.clickedButton() == open)
        OpenFolder(m_owner, m_folder);
}

void CPageSink::OpenFolder(QWidget *owner, const QString &folder)
{
    // A folder that is not a directory, or one the desktop cannot open, gets an error box naming
    // it.
    if (!QFileInfo(folder).isDir() || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        ShowError(owner, QString::fromUtf8(BatchTexts::OpenFolderFailed) + QLatin1Char('\n')
                             + QDir::toNativeSeparators(folder));
    }
}

void CPageSink::ShowError(QWidget *owner, const char *text)
{
    Show(owner, { text, BatchTexts::CaptionError, BatchIcon::Error, false });
}

// Same caption and icon as the char overload; only the text's type differs.
void CPageSink::ShowError(QWidget *owner, const QString &text)
{
    Show(owner, { text.toStdString(), BatchTexts::CaptionError, BatchIcon::Error, false });
}
