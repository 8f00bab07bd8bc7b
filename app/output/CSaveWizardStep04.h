#pragma once
// Page 4 of the save wizard (dialog 163): the output folder, typed or chosen. Next checks that
// it exists and stores it in the job.

#include "CSaveWizardPage.h"

class QLineEdit;
class QPushButton;

class CSaveWizardStep04 final : public CSaveWizardPage {
    Q_OBJECT
public:
    explicit CSaveWizardStep04(SaveJob &job, QWidget *parent = nullptr);

    bool validatePage() override;

private:
    void Browse();

    QLineEdit *m_folder;
    QPushButton *m_browse;
};
