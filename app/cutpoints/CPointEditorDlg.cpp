// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPointEditorDlg.h"

#include "resource.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the cut point editor around a CPointEditorModel and keeps the table in step with it.
// Every edit goes to the model first, which changes the caller's list, and then Fill rebuilds all
// rows from the model's Rows. The table is read-only and selects one whole row. Delete passes the
// selected row to the model, Clear all empties the list, and Close accepts the dialog. Object
// names carry the resource IDs, so the widgets can be found by those numbers.
CPointEditorDlg::CPointEditorDlg(CMp3File *file, CCutPointList *points, int frameCount,
                                 QWidget *parent)
    : QDialog(parent)
    , m_model(file, points, frameCount)
{
    setObjectName(QString::number(IDD_POINT_EDITOR));
    setWindowTitle(QStringLiteral("分割点管理"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    auto *group = new QGroupBox(QStringLiteral("全部分割点(S)："), this);
    m_list = new QTableWidget(0, 3, group);
    m_list->setObjectName(QString::number(IDC_EDITOR_LIST));
    m_list->setHorizontalHeaderLabels(
        { QStringLiteral("从"), QStringLiteral("到"), QStringLiteral("时长") });
    // The duration header is right-aligned like the duration cells Fill creates; the two time
    // columns stay left-aligned.
    m_list->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_list->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 70);
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The minimum width is the three column widths plus both frame edges and a vertical scroll
    // bar, so all columns fit without horizontal scrolling.
    m_list->setMinimumSize(150 + 150 + 70 + 2 * m_list->frameWidth()
                               + m_list->verticalScrollBar()->sizeHint().width(),
                           220);

    auto *deleteButton = new QPushButton(QStringLiteral("删除(&D)"), group);
    deleteButton->setObjectName(QString::number(IDC_EDITOR_DELETE));
    auto *clearButton = new QPushButton(QStringLiteral("清除全部(&C)"), group);
    clearButton->setObjectName(QString::number(IDC_EDITOR_CLEAR_ALL));
    // Row 0 has no point of its own: the model refuses to delete it, and this note tells the user.
    auto *note = new QLabel(QStringLiteral("注意：列表第一行不能被删除。"), group);

    auto *groupButtons = new QHBoxLayout;
    groupButtons->addWidget(deleteButton);
    groupButtons->addWidget(clearButton);
    groupButtons->addSpacing(12);
    groupButtons->addWidget(note);
    groupButtons->addStretch(1);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);
    groupLayout->addLayout(groupButtons);

    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QString::number(IDOK));
    close->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bottom);

    connect(deleteButton, &QPushButton::clicked, this, &CPointEditorDlg::OnDelete);
    connect(clearButton, &QPushButton::clicked, this, &CPointEditorDlg::OnClearAll);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The table is filled once here; afterwards only the two buttons refill it.
    Fill();
}

void CPointEditorDlg::Fill()
{
    const auto rows = m_model.Rows();
    // clearContents drops the old items before setRowCount sizes the table; a model with no rows
    // leaves an empty table.
    m_list->clearContents();
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto &row = rows[static_cast<size_t>(i)];
        m_list->setItem(i, 0, new QTableWidgetItem(row.from));
        m_list->setItem(i, 1, new QTableWidgetItem(row.to));
        auto *duration = new QTableWidgetItem(row.duration);
        duration->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(i, 2, duration);
    }
}

void CPointEditorDlg::OnDelete()
{
    const auto selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Single selection allows at most one row; taking the smallest row still gives one row if
    // several were ever selected.
    int first = selected.first().row();
    for (const auto &index : selected)
        first = std::min(first, index.row());
    // DeleteRow ignores row 0 and rows out of range; the table is refilled either way.
    m_model.DeleteRow(first);
    Fill();
}

void CPointEditorDlg::OnClearAll()
{
    m_model.ClearAll();
    // After the clear, the refill shows the one row the model then gives for the whole file.
    Fill();
}
