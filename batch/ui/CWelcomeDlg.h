// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The welcome picture shown before the main dialog, with "捐助", "进入" and "退出". It only
// records whether "退出" was chosen; the main dialog acts on it.

#include <QDialog>

class CWelcomeDlg final : public QDialog
{
    Q_OBJECT
public:
    explicit CWelcomeDlg(QWidget *parent = nullptr);
    bool ExitChosen() const { return m_exitChosen; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void OnDonate();
    void OnExit();

    QPixmap m_picture;
    bool m_exitChosen = false;
};
