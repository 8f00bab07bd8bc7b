// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 2 of the save wizard (dialog 161): base name, numbered or composed names, the start
// number and the list of name tokens. Next stores them in the job.

#include "CSaveWizardPage.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CSaveWizardStep02 final : public CSaveWizardPage {
    Q_OBJECT
public:
    explicit CSaveWizardStep02(SaveJob &job, QWidget *parent = nullptr);

    bool validatePage() override;

private:
    void UpdateEnabling();
    void InsertToken();
    void DeleteToken();

    QLineEdit *m_baseName;
    QRadioButton *m_numbered;
    QRadioButton *m_composed;
    QLabel *m_startLabel;
    QLineEdit *m_startNumber;
    QListWidget *m_tokens;
    QPushButton *m_insert;
    QPushButton *m_delete;
    int m_startValue = 0;
};
