// SPDX-License-Identifier: GPL-3.0-or-later
#include "CAboutPictureDlg.h"

#include "CTamsorPicture.h"
#include "resource.h"

#include <QMouseEvent>
#include <QPainter>

// Frameless dialog that loads the welcome picture once, when it is built.
CAboutPictureDlg::CAboutPictureDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_picture(CTamsorPicture::Welcome())
{
    setObjectName(QString::number(IDD_ABOUT_PICTURE));
    setWindowTitle(QStringLiteral("关于 Tamsor"));
    // The window is exactly the picture's size, so drawing it at 0,0 fills the whole window
    // without scaling.
    setFixedSize(CTamsorPicture::kWidth, CTamsorPicture::kHeight);
}

void CAboutPictureDlg::paintEvent(QPaintEvent *)
{
    QPainter(this).drawPixmap(0, 0, m_picture);
}

void CAboutPictureDlg::mousePressEvent(QMouseEvent *event)
{
    // Only a left click closes the dialog; other buttons get QDialog's default handling.
    if (event->button() == Qt::LeftButton)
        accept();
    else
        QDialog::mousePressEvent(event);
}
