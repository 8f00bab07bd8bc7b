// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 5 of the save wizard (dialog 164): a checked row per segment; Next stores the checks as
// the segments' selection. It is the last page before writing, so it also refuses names that
// would overwrite the file being split.

#include "CSaveWizardPage.h"

class QTreeWidget;

class CSaveWizardStep05 final : public CSaveWizardPage {
    Q_OBJECT
public:
    explicit CSaveWizardStep05(SaveJob &job, QWidget *parent = nullptr);

    void initializePage() override;
    bool validatePage() override;

private:
    QTreeWidget *m_list;
};
