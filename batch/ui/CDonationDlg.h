// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The donation dialog: our own note that Tamsor is free and how to support it without paying.
// No buttons; Esc or Enter closes it.

#include <QDialog>

class CDonationDlg final : public QDialog
{
    Q_OBJECT
public:
    explicit CDonationDlg(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
