// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "查找静音…" dialog: pause detection settings, a search that decodes the file on a worker
// thread with progress and cancel, the pauses found (or a threshold to try when there are none)
// and whether their cut points replace or join the current list. It changes nothing itself;
// the caller reads CutFrames(), ReplaceExisting() and Pauses() after exec() accepts.

#include <QDialog>
#include <memory>
#include <thread>
#include <vector>

#include "CSilenceDetector.h"

class CMp3File;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CSilenceDlg final : public QDialog {
    Q_OBJECT
public:
    // `file` must stay open and its index unchanged while the dialog lives.
    explicit CSilenceDlg(const CMp3File &file, QWidget *parent = nullptr);
    ~CSilenceDlg() override; // stops a running search and waits for its thread

    static QString MenuText() { return QStringLiteral("查找静音…"); }

    CSilenceDetector::Settings Settings() const;
    void SetSettings(const CSilenceDetector::Settings &settings);
    bool ReplaceExisting() const;
    void SetReplaceExisting(bool replace);

    bool IsSearching() const { return m_worker.joinable(); }
    bool HasResult() const { return m_hasResult; }
    const CSilenceDetector::Result &Result() const { return m_result; }
    const std::vector<int> &CutFrames() const { return m_result.cuts; }
    const std::vector<CSilenceDetector::Pause> &Pauses() const { return m_result.pauses; }

public slots:
    void StartSearch();  // decodes once; later searches reuse the levels with new settings
    void CancelSearch(); // a cancelled search leaves no result
    void reject() override;

signals:
    void PausesFound(); // a search finished: Pauses() holds what the panel may mark
    void SearchCancelled();

private:
    void OnProgress(int done, int total);
    void OnMeasured(bool complete);
    void ShowResult();
    void StopWorker();
    void SetSearching(bool searching);
    QString TimeText(int frame) const;

    const CMp3File &m_file;
    std::unique_ptr<CSilenceDetector> m_detector;
    std::thread m_worker;
    bool m_measured = false;
    bool m_stopRequested = false; // a search stopped by the user leaves no result, even if it
                                  // completed before the stop reached it
    bool m_hasResult = false;
    CSilenceDetector::Result m_result;

    QDoubleSpinBox *m_threshold = nullptr;
    QDoubleSpinBox *m_minPause = nullptr;
    QRadioButton *m_cutMiddle = nullptr;
    QRadioButton *m_cutEnd = nullptr;
    QDoubleSpinBox *m_lead = nullptr;
    QCheckBox *m_useMinPiece = nullptr;
    QDoubleSpinBox *m_minPiece = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_useSuggestion = nullptr;
    QTreeWidget *m_list = nullptr;
    QRadioButton *m_replace = nullptr;
    QRadioButton *m_add = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
