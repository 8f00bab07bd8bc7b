// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMP3InfoDlg.h"

#include "CMP3InfoRows.h"
#include "resource.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CMP3InfoDlg::CMP3InfoDlg(CMp3File *file, QWidget *parent)
    : QDialog(parent)
    , m_list(new QTreeWidget(this))
{
    setObjectName(QString::number(IDD_MP3_INFO));
    setWindowTitle(QStringLiteral("MP3 信息"));

    // A report list without a header row: the captions below never show.
    m_list->setObjectName(QString::number(IDC_INFO_LIST));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ QStringLiteral("项目名称"), QStringLiteral("内容") });
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setColumnWidth(0, 110);
    m_list->setColumnWidth(1, 150);

    if (file) {
        for (const auto &[label, value] : CMP3InfoRows::Build(*file)) {
            auto *item = new QTreeWidgetItem(m_list, { label, value });
            item->setToolTip(1, value);
        }
    }
    // A long path widens the value column; the list scrolls sideways rather than cutting it.
    m_list->resizeColumnToContents(1);
    m_list->setColumnWidth(1, std::max(150, m_list->columnWidth(1)));
    m_list->header()->setStretchLastSection(false);
    m_list->setMinimumSize(110 + 150 + 24, 240);

    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QString::number(IDCANCEL));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // Wide enough for a long path where the screen allows; beyond that the list scrolls.
    const int contentWidth = m_list->columnWidth(0) + m_list->columnWidth(1)
        + 2 * m_list->frameWidth() + layout->contentsMargins().left()
        + layout->contentsMargins().right() + 8;
    resize(std::clamp(contentWidth, 420, 900), 320);
}
