// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog 168 "插入信息": the user picks one tag field; on OK it yields that field's name token
// for the file-name format. It owns only its radio buttons.

#include <QDialog>

class QRadioButton;

class CInsertFormatStringDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CInsertFormatStringDlg(QWidget *parent = nullptr);

    // The token of the checked button ("标题" before any choice).
    QString Token() const;

private:
    QRadioButton *m_buttons[7];
};
