// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About picture: the welcome picture alone, without frame; a left click anywhere closes it.

#include <QDialog>

class CAboutPictureDlg final : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutPictureDlg(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
};
