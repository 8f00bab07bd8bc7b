// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The choice shown after a cut point list file was read: replace the current cut points by the
// file's (choice 0) or add the file's to them (choice 1). It only asks; the main window acts.
#include <QDialog>

class QRadioButton;

class CAddListDlg final : public QDialog {
    Q_OBJECT
public:
    enum Choice { ReplacePoints = 0, AddPoints = 1 };

    explicit CAddListDlg(QWidget *parent = nullptr);

    int Choice() const { return m_choice; }

private:
    int m_choice = ReplacePoints;
    QRadioButton *m_replace;
    QRadioButton *m_add;
};
