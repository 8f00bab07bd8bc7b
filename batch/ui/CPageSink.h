// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows an engine operation on a page: progress positions on the page's progress bar (painted at
// once, since the operation runs inside the button handler) and message boxes owned by the page.
// Failures name their file and reason; with details on, the done message gives the number of
// files written and their folder with a button that opens it; a job in which files failed ends
// with a box that names them (a screenful at most) beside the files written. During a job
// (BeginJob … EndJob) the job's button cancels, the rest of the window is disabled, the bar shows
// the file's progress and unfinished outputs are deleted. Owns neither the page nor the bar.

#include "CBatchSink.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

class QProgressBar;
class QPushButton;
class QWidget;

class CPageSink final : public CBatchSink
{
public:
    CPageSink(QWidget *owner, QProgressBar *progress);
    ~CPageSink() override;

    // Starts a job whose outputs go to `folder`: `button` becomes its cancel button.
    // `positionCountsStarted`: the operation moves the bar when a file starts (merge), not when
    // it is done (cut and splits), which decides the file number shown.
    void BeginJob(QPushButton *button, const QString &folder, bool reportDetails, bool positionCountsStarted = false);
    // Ends the job: the window comes back, and a cancelled job says so.
    void EndJob();
    // True while any page runs a job (its button then cancels instead of starting).
    static bool Busy();

    void SetRange(int low, int high) override;
    void SetPosition(int position) override;
    void Report(const CBatchMessage &message) override;
    void FileWritten(const std::string &path) override;
    void FileProgress(uint64_t done, uint64_t total) override;
    bool StopRequested() override;

    int FilesWritten() const { return m_filesWritten; }
    bool Cancelled() const { return m_cancelled; }

    // A modal message box with one OK button.
    static void Show(QWidget *owner, const CBatchMessage &message);
    static void ShowError(QWidget *owner, const char *text);
    static void ShowError(QWidget *owner, const QString &text);
    // The text a failure is shown with: what went wrong, the file and the reason.
    static QString FailureText(const CBatchMessage &message);
    // Opens a folder in the desktop's file manager; a message when that fails.
    static void OpenFolder(QWidget *owner, const QString &folder);

private:
    void Pump();
    void ShowDone(const CBatchMessage &message);
    void ShowIncomplete(const CBatchMessage &message);

    QWidget *m_owner;
    QProgressBar *m_progress;
    QPushButton *m_button = nullptr;
    QString m_buttonText;
    QString m_folder;
    bool m_reportDetails = false;
    bool m_positionCountsStarted = false;
    bool m_inJob = false;
    bool m_cancelled = false;
    int m_filesWritten = 0;
    QMetaObject::Connection m_cancelConnection;
    QList<QPointer<QWidget>> m_disabled;
    QElapsedTimer m_sincePump;
};
