// SPDX-License-Identifier: GPL-3.0-or-later
#include "CDonationDlg.h"

#include "CDialogUnits.h"
#include "resource.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

// CustomizeWindowHint with only WindowTitleHint leaves a title bar without close, minimize or
// maximize buttons; the size is fixed in 10-point units.
CDonationDlg::CDonationDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QString::number(IDD_DONATION));
    setWindowTitle(QStringLiteral("捐助（感谢你支持国产免费软件!)"));
    // The 10-point font matches the Size10 and Rect10 units used for the dialog and its frame.
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    setFixedSize(CDialogUnits::Size10(286, 255));

    auto *group = new QGroupBox(QStringLiteral("关于捐助"), this);
    group->setGeometry(CDialogUnits::Rect10(7, 7, 272, 241));
    auto *text = new QLabel(group);
    text->setWordWrap(true);
    // Shown as plain text, so no part of it is read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setText(QStringLiteral(
        "Tamsor 是免费软件：切割、分割和合并 MP3 文件的全部功能都可以免费使用，"
        "没有试用期，也没有任何收费版本。\n\n"
        "我们不接受付款，也不需要你付款。如果 Tamsor 对你有用，最好的支持是：\n\n"
        "  · 把它介绍给需要的朋友；\n"
        "  · 把遇到的问题、出错的文件情况或改进建议告诉我们；\n"
        "  · 帮助改进帮助文档和界面文字。\n\n"
        "感谢你使用并支持免费软件!\n\n"
        "(按 Esc 或回车键关闭本窗口)"));
    // The layout keeps the label inside the group's frame and wraps it to that width, starting at
    // the top.
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(text, 0, Qt::AlignTop);
}

void CDonationDlg::keyPressEvent(QKeyEvent *event)
{
    // Without buttons Enter has nothing to press: it closes the dialog, as Esc does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Every other key, Esc included, gets QDialog's handling, which rejects the dialog on Esc.
    QDialog::keyPressEvent(event);
}
