// SPDX-License-Identifier: GPL-3.0-or-later
#include "CInsertFormatStringDlg.h"

#include "resource.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Each id becomes the object name of a button and each text its label, while each token is what
// Token() returns; some labels differ from their tokens, for example "唱片集" gives "专辑".
struct Choice {
    int id;
    const char *text;
    const char *token;
};

constexpr Choice kChoices[] = {
    {IDC_FORMAT_TITLE, "标  题", "标题"},   {IDC_FORMAT_ALBUM, "唱片集", "专辑"},
    {IDC_FORMAT_ARTIST, "艺术家", "艺术家"}, {IDC_FORMAT_YEAR, "年  代", "年份"},
    {IDC_FORMAT_COMMENT, "出  品", "注释"},  {IDC_FORMAT_NUMBER, "编  号", "编号"},
    {IDC_FORMAT_TOTAL, "总  数", "总数"},
};

} // namespace

CInsertFormatStringDlg::CInsertFormatStringDlg(QWidget *parent) : QDialog(parent)
{
    // The dialog and its buttons carry the resource ids as object names, so they can be looked up
    // by number.
    setObjectName(QString::number(IDD_INSERT_FORMAT_STRING));
    setWindowTitle(QStringLiteral("插入信息"));

    auto *group = new QGroupBox(QStringLiteral("信息组："), this);
    auto *groupLayout = new QVBoxLayout(group);
    // The 7 must match both the entries of kChoices and the size of m_buttons.
    for (int i = 0; i < 7; ++i) {
        m_buttons[i] = new QRadioButton(QString::fromUtf8(kChoices[i].text), group);
        m_buttons[i]->setObjectName(QString::number(kChoices[i].id));
        groupLayout->addWidget(m_buttons[i]);
    }
    // The first button starts checked, so a dialog accepted without a choice yields "标题".
    m_buttons[0]->setChecked(true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

QString CInsertFormatStringDlg::Token() const
{
    for (int i = 0; i < 7; ++i) {
        if (m_buttons[i]->isChecked())
            return QString::fromUtf8(kChoices[i].token);
    }
    // This is reached only if no button is checked, and it gives the same answer as the default
    // choice.
    return QString::fromUtf8(kChoices[0].token);
}
