// SPDX-License-Identifier: GPL-3.0-or-later
#include "CAddListDlg.h"

#include "resource.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CAddListDlg::CAddListDlg(QWidget *parent) : QDialog(parent)
{
    // The dialog and its controls are named by their resource numbers as decimal text, so each can
    // be found by that number through its object name.
    setObjectName(QString::number(IDD_ADD_LIST));
    setWindowTitle(QStringLiteral("请选择"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    auto *group = new QGroupBox(QStringLiteral("请选择一个操作然后继续："), this);
    m_replace = new QRadioButton(QStringLiteral("清除旧的分割点并从文件增加新的分割点"), group);
    m_replace->setObjectName(QString::number(IDC_ADDLIST_REPLACE));
    m_add = new QRadioButton(QStringLiteral("增加新的分割点到当前分割点列表"), group);
    m_add->setObjectName(QString::number(IDC_ADDLIST_APPEND));
    // Replace is checked before the toggled handlers are connected, so no handler runs here.
    // m_choice already starts as ReplacePoints through its initializer, which matches the checked
    // button.
    m_replace->setChecked(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_replace);
    groupLayout->addWidget(m_add);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    QPushButton *cancel =
            buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDCANCEL));
    // The dialog button box emits accepted for the AcceptRole button and rejected for the
    // RejectRole one. Escape also reaches reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Both radio buttons share the group as their parent, so they are auto-exclusive. Only the
    // button being switched on writes m_choice; the one switching off gets false and is ignored,
    // so m_choice always follows the checked button.
    connect(m_replace, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_choice = ReplacePoints;
    });
    connect(m_add, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_choice = AddPoints;
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}
