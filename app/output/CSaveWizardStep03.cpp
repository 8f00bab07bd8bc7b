// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizardStep03.h"

#include "CAllID3TagDlg.h"
#include "CIntegerCheck.h"
#include "CSegmentRows.h"
#include "CSegmentTag.h"
#include "SaveJob.h"
#include "resource.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CSaveWizardStep03::CSaveWizardStep03(SaveJob &job, QWidget *parent)
    : CSaveWizardPage(job, IDD_WIZARD_STEP03, QStringLiteral("mp3 文件分割向导 - 设置 id3 标签信息"),
                      QStringLiteral("编辑你的 id3 标签信息"), parent)
{
    auto *group = new QGroupBox(QStringLiteral("ID3 标签和编号："), this);

    m_list = new QTreeWidget(group);
    m_list->setObjectName(QString::number(IDC_WIZ_SEGMENTS));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels(CSegmentRows::Headers());
    m_list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setColumnWidth(0, 90);
    m_list->setColumnWidth(1, 90);
    m_list->setColumnWidth(2, 100);
    m_list->setMinimumWidth(90 + 90 + 100 + 8);
    // Rows are added in job.segments order, so a top-level row index is also a segment index,
    // which SelectedRow's users rely on.
    for (const SegmentRecord &segment : job.segments) {
        auto *item = new QTreeWidgetItem(m_list, CSegmentRows::Row(job.file, segment));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }

    auto *form = new QFormLayout;
    auto makeEdit = [&](int id, const char *label) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QString::number(id));
        form->addRow(QString::fromUtf8(label), edit);
        // textEdited fires only on typing, not on setText, so ShowSelected can fill the fields
        // without writing back to a segment.
        connect(edit, &QLineEdit::textEdited, this, &CSaveWizardStep03::OnUserEdit);
        return edit;
    };
    m_title = makeEdit(IDC_WIZ_TAG_TITLE, "标  题：");
    m_artist = makeEdit(IDC_WIZ_TAG_ARTIST, "艺术家：");
    m_album = makeEdit(IDC_WIZ_TAG_ALBUM, "唱片集：");
    m_year = makeEdit(IDC_WIZ_TAG_YEAR, "年  代：");
    m_comment = makeEdit(IDC_WIZ_TAG_COMMENT, "出  品：");
    m_setAll = new QPushButton(QStringLiteral("设置全部(&S)"), group);
    m_setAll->setObjectName(QString::number(IDC_WIZ_SET_ALL));
    form->addRow(QString(), m_setAll);

    auto *row = new QHBoxLayout(group);
    row->addWidget(m_list, 1);
    row->addLayout(form);
    Content()->addWidget(group, 1);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CSaveWizardStep03::ShowSelected);
    connect(m_setAll, &QPushButton::clicked, this, &CSaveWizardStep03::SetAll);
    // The first call runs with no selection, so the page opens with the edit fields disabled and
    // cleared.
    ShowSelected();
}

int CSaveWizardStep03::SelectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    // Single selection makes the first selected item the only one; -1 means nothing is selected.
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void CSaveWizardStep03::ShowSelected()
{
    const int row = SelectedRow();
    const bool any = row >= 0;
    for (QLineEdit *edit : {m_title, m_artist, m_album, m_year, m_comment})
        edit->setEnabled(any);
    if (!any) {
        m_titleValue.clear();
        m_artistValue.clear();
        m_albumValue.clear();
        m_commentValue.clear();
        m_yearValue = 2005;
    } else {
        // The full texts: a title longer than the 30 bytes of an ID3v1 field shows whole.
        const SegmentRecord &segment = Job().segments[size_t(row)];
        const TagTexts texts = CSegmentTag::TextsOf(segment);
        m_titleValue = texts.title;
        m_artistValue = texts.artist;
        m_albumValue = texts.album;
        m_commentValue = texts.comment;
        // The year is read back from a tag image built from the texts, so it shows as that image
        // holds it; an unset year shows an empty field.
        m_yearValue = CSegmentTag::YearValue(CSegmentTag::BuildFrom(texts, false));
    }
    // setText is not a user edit: no tag image changes here.
    m_title->setText(m_titleValue);
    m_artist->setText(m_artistValue);
    m_album->setText(m_albumValue);
    m_year->setText(m_yearValue ? QString::number(*m_yearValue) : QString());
    m_comment->setText(m_commentValue);
}

void CSaveWizardStep03::OnUserEdit()
{
    // The fields are disabled without a selection, but an edit with no row is ignored anyway.
    const int row = SelectedRow();
    if (row < 0)
        return;
    m_titleValue = m_title->text();
    m_artistValue = m_artist->text();
    m_albumValue = m_album->text();
    // An empty year stays empty. A year that is not a whole number is reported; year and
    // comment then keep their values.
    bool yearRead = true;
    if (m_year->text().trimmed().isEmpty()) {
        m_yearValue.reset();
    } else {
        // The current year is the fallback. For example, with 2001 stored and "abc" typed, the
        // entry is reported, the year stays 2001 and the comment edit is not taken.
        int year = m_yearValue.value_or(0);
        yearRead = CIntegerCheck::Read(m_year, year);
        if (yearRead)
            m_yearValue = year;
    }
    if (yearRead)
        m_commentValue = m_comment->text();
    // Every keystroke rewrites the selected segment from all five cached values, so a change to
    // one field also stores the others as shown.
    CSegmentTag::Assign(Job().segments[size_t(row)],
                        {m_titleValue, m_artistValue, m_albumValue,
                         m_yearValue ? QString::number(*m_yearValue) : QString(), m_commentValue},
                        false);
}

void CSaveWizardStep03::SetAll()
{
    CAllID3TagDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CSegmentTag::Texts texts = dialog.Texts();
    // Set all overwrites every segment, selected or not, passing true where single edits pass
    // false; ShowSelected then refreshes the fields.
    for (SegmentRecord &segment : Job().segments)
        CSegmentTag::Assign(segment, texts, true);
    ShowSelected();
}

bool CSaveWizardStep03::validatePage()
{
    // Titles are only required for composed names; numbered names do not use them.
    if (Job().namingMode != SaveJob::Composed)
        return true;
    for (const SegmentRecord &segment : Job().segments) {
        // Segments are checked in order, and the first one without a title stops the page with a
        // single message.
        if (CSegmentTag::TextsOf(segment).title.isEmpty()) {
            ShowError(QStringLiteral("请您在点击下一步前输入每个区块的标题！"));
            return false;
        }
    }
    return true;
}
