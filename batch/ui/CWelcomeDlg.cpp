// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWelcomeDlg.h"

#include "CDialogUnits.h"
#include "CDonationDlg.h"
#include "CTamsorPicture.h"
#include "resource.h"

#include <QPainter>
#include <QPushButton>

CWelcomeDlg::CWelcomeDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_picture(CTamsorPicture::Welcome())
{
    setObjectName(QString::number(IDD_WELCOME));
    setWindowTitle(QStringLiteral("Tamsor"));
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    // The dialog is exactly the picture's size, so the single pixmap in paintEvent covers it.
    setFixedSize(CTamsorPicture::kWidth, CTamsorPicture::kHeight);

    const auto button = [this](int id, const QString &text, int x) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        b->setGeometry(CDialogUnits::Rect10(x, 157, 31, 14));
        // Auto-default is off, so only 进入 (set below) is the default button for Enter.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *donate = button(IDC_WELCOME_DONATE, QStringLiteral("捐助"), 78);
    QPushButton *enter = button(IDC_WELCOME_ENTER, QStringLiteral("进入"), 123);
    QPushButton *exit = button(IDC_WELCOME_EXIT, QStringLiteral("退出"), 169);
    enter->setDefault(true);
    connect(donate, &QPushButton::clicked, this, &CWelcomeDlg::OnDonate);
    // 进入 accepts. Escape rejects without setting the exit flag.
    connect(enter, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &CWelcomeDlg::OnExit);
}

void CWelcomeDlg::paintEvent(QPaintEvent *)
{
    QPainter(this).drawPixmap(0, 0, m_picture);
}

void CWelcomeDlg::OnDonate()
{
    CDonationDlg(this).exec();
}

void CWelcomeDlg::OnExit()
{
    // The flag is set before reject, so ExitChosen tells 退出 apart from any other rejection, such
    // as Escape.
    m_exitChosen = true;
    reject();
}
