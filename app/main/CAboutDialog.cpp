// SPDX-License-Identifier: GPL-3.0-or-later
#include "CAboutDialog.h"

#include "resource.h"

#include <QPainter>
#include <QPushButton>
#include <QScreen>

// Registers the compiled-in pictures resource so that the ":/pictures/..." path in the constructor
// resolves. It sits in a plain global function because Q_INIT_RESOURCE cannot be used inside a
// namespace.
static void InitPictureResources()
{
    Q_INIT_RESOURCE(pictures);
}

CAboutDialog::CAboutDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    InitPictureResources();
    setObjectName(QString::number(IDD_ABOUTBOX));
    setWindowTitle(QStringLiteral("关于 Quorvel"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    // The picture is looked up by its resource number. If it is missing, m_picture stays null,
    // HasPicture() is false, and paintEvent fills the window with the palette colour instead.
    m_picture = QPixmap(QStringLiteral(":/pictures/%1.png").arg(IDB_ABOUT));
    setFixedSize(kWidth, kHeight);

    // The button sits at x = 400 - 12 - 84 = 304 and y = 300 - 12 - 26 = 262 with a size of 84 x
    // 26, leaving a 12-pixel margin to the right and bottom edges.
    m_close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_close->setObjectName(QString::number(IDOK));
    m_close->setDefault(true);
    // Bottom right, in the space the picture leaves free for it.
    m_close->setGeometry(kWidth - 12 - 84, kHeight - 12 - 26, 84, 26);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the part of the pixmap inside rect() is drawn, so a picture larger than 400 x 300 is
    // cropped rather than scaled.
    if (m_picture.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawPixmap(QPoint(0, 0), m_picture, rect()); // the left 400 columns
}

void CAboutDialog::showEvent(QShowEvent *event)
{
    // Centred over the owner, or over the screen when there is none.
    QRect over;
    if (parentWidget())
        over = parentWidget()->window()->frameGeometry();
    else if (screen())
        over = screen()->availableGeometry();
    // Example: an owner frame at (100,100) of 800 x 600 has its centre at (499,399), so the window
    // moves to (299,249). With no owner and no screen the window keeps the position Qt gives it.
    if (over.isValid())
        move(over.center() - QPoint(kWidth / 2, kHeight / 2));
    QDialog::showEvent(event);
}
