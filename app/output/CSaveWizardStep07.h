// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 7 of the save wizard (dialog 166): the end of the run. It names the files that could not
// be written, if any, and on Finish opens the output folder when asked to, through an opener the
// wizard hands it (the desktop's file browser by default); an opener that fails is reported.
// Notes of the exact writer (pieces copied plainly, and why) are shown under the list.

#include "CSaveWizardPage.h"

#include <QUrl>

#include <functional>

class CSaveWizardStep06;
class QCheckBox;
class QLabel;
class QListWidget;

class CSaveWizardStep07 final : public CSaveWizardPage {
    Q_OBJECT
public:
    // Opens a folder; false when nothing could show it.
    using FolderOpener = std::function<bool(const QUrl &)>;

    CSaveWizardStep07(SaveJob &job, const CSaveWizardStep06 *progressPage,
                      QWidget *parent = nullptr);

    void SetFolderOpener(FolderOpener opener) { m_opener = std::move(opener); }
    void initializePage() override;
    bool validatePage() override;

private:
    const CSaveWizardStep06 *m_progressPage;
    QListWidget *m_failures;
    QLabel *m_notes;
    QCheckBox *m_openFolder;
    FolderOpener m_opener;
};
