// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 3 of the save wizard (dialog 162), shown when each piece gets its own tag: the segment
// list and five edits that rewrite the selected segment's tag image on every user edit, and
// "设置全部" for one tag on every segment.

#include "CSaveWizardPage.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidget;

class CSaveWizardStep03 final : public CSaveWizardPage {
    Q_OBJECT
public:
    explicit CSaveWizardStep03(SaveJob &job, QWidget *parent = nullptr);

    bool validatePage() override;

private:
    int SelectedRow() const;
    void ShowSelected();
    void OnUserEdit();
    void SetAll();

    QTreeWidget *m_list;
    QLineEdit *m_title;
    QLineEdit *m_artist;
    QLineEdit *m_album;
    QLineEdit *m_year;
    QLineEdit *m_comment;
    QPushButton *m_setAll;
    // The values last taken from (or put into) the edits.
    QString m_titleValue;
    QString m_artistValue;
    QString m_albumValue;
    std::optional<int> m_yearValue = 2005; // none: the year is empty
    QString m_commentValue;
};
