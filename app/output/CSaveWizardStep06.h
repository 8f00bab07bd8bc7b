// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 6 of the save wizard (dialog 165): makes and starts the segment saver when first shown,
// shows its progress on two bars and asks before a cancel. It owns the saver; a saver still
// running when the page goes away is cancelled and deleted once its thread has ended.

#include "CSaveWizardPage.h"
#include "CSegmentSaver.h"

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;

class CSaveWizardStep06 final : public CSaveWizardPage {
    Q_OBJECT
public:
    CSaveWizardStep06(SaveJob &job, int id3Mode, QWidget *parent = nullptr);
    ~CSaveWizardStep06() override;

    void initializePage() override;
    bool isComplete() const override { return m_done; }

    // Cancel pressed while this page is shown: pauses the saver and asks. True when the wizard
    // may close (after a yes, once the saver has stopped or 5 s have passed).
    bool ConfirmCancel();
    bool IsSaving() const;
    CSegmentSaver *Saver() const { return m_saver.get(); }
    std::vector<CSegmentSaver::Failure> Failures() const { return m_failures; }
    // The exact writer's notes (pieces copied plainly, and why), once saving is done.
    QStringList Notes() const { return m_notes; }

private:
    void OnFileProgress(int percent, const QString &path);
    void OnTotal(qint64 total);
    void OnFramePosition(int frame);
    void OnDone();

    int m_id3Mode;
    QProgressBar *m_totalBar;
    QLabel *m_path;
    QProgressBar *m_fileBar;
    std::unique_ptr<CSegmentSaver> m_saver;
    std::vector<CSegmentSaver::Failure> m_failures;
    QStringList m_notes;
    bool m_done = false;
    bool m_asking = false;
    bool m_doneWhileAsking = false;
    bool m_cancelConfirmed = false;
};
