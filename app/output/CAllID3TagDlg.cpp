// SPDX-License-Identifier: GPL-3.0-or-later
#include "CAllID3TagDlg.h"

#include "resource.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAllID3TagDlg::CAllID3TagDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD_ALL_ID3_TAG));
    setWindowTitle(QStringLiteral("ID3 标签"));

    auto *group = new QGroupBox(QStringLiteral("请输入下面 ID3 标签信息："), this);
    auto *form = new QFormLayout(group);
    // Every edit is named after its control number and goes into the group's form in call order,
    // so the rows read title, album, artist, year and comment from top to bottom.
    auto makeEdit = [&](int id, const char *label) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QString::number(id));
        edit->setMinimumWidth(220);
        form->addRow(QString::fromUtf8(label), edit);
        return edit;
    };
    m_title = makeEdit(IDC_WIZ_TAG_TITLE, "标  题：");
    m_album = makeEdit(IDC_WIZ_TAG_ALBUM, "唱片集：");
    m_artist = makeEdit(IDC_WIZ_TAG_ARTIST, "艺术家：");
    m_year = makeEdit(IDC_WIZ_TAG_YEAR, "年  代：");
    m_comment = makeEdit(IDC_WIZ_TAG_COMMENT, "出  品：");

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(IDOK));
    // As the default button, OK is pressed by Enter in any edit. Both buttons are named after
    // their control numbers, like the edits.
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

CSegmentTag::Texts CAllID3TagDlg::Texts() const
{
    // The braced values go to CSegmentTag::Texts in the order written here, which is not the order
    // of the rows (album is above artist on screen). Changing either order therefore changes which
    // text lands in which member.
    return {m_title->text(), m_artist->text(), m_album->text(), m_year->text(),
            m_comment->text()};
}
