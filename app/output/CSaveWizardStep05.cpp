// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizardStep05.h"

#include "CMp3File.h"
#include "CNameComposer.h"
#include "COutputGuard.h"
#include "CSegmentRows.h"
#include "SaveJob.h"
#include "resource.h"

#include <QFile>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizard>

CSaveWizardStep05::CSaveWizardStep05(SaveJob &job, QWidget *parent)
    : CSaveWizardPage(job, IDD_WIZARD_STEP05, QStringLiteral("mp3 文件分割向导 - 选择对象"),
                      QStringLiteral("如果你不想保存它们请不要勾选"), parent)
{
    Content()->addWidget(new QLabel(QStringLiteral("哪些分割文件你不想保存："), this));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QString::number(IDC_WIZ_CHOICE_LIST));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Headers and row texts both come from CSegmentRows, so column 2 holds the duration and is
    // right-aligned in the header and in each row.
    m_list->setHeaderLabels(CSegmentRows::Headers());
    m_list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setColumnWidth(0, 90);
    m_list->setColumnWidth(1, 90);
    m_list->setColumnWidth(2, 100);
    // A piece without audio frames is never written: it is shown unticked and cannot be ticked.
    const std::pair<int, int> audio =
            job.file ? SaveJob::AudioFrames(*job.file) : std::pair<int, int>(0, 0);
    // There is one row per job segment, in job order; validatePage relies on row i standing for
    // segments[i].
    for (const SegmentRecord &segment : job.segments) {
        auto *item = new QTreeWidgetItem(m_list, CSegmentRows::Row(job.file, segment));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        const bool audible = SaveJob::HoldsAudio(segment.start, segment.end, audio);
        // The initial tick depends only on whether the segment holds audio, not on any selection
        // stored earlier.
        item->setCheckState(0, audible ? Qt::Checked : Qt::Unchecked);
        if (!audible) {
            // Without ItemIsEnabled the row is also greyed. Because it stays unticked,
            // validatePage stores selected = false for it.
            item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
            item->setToolTip(0, QStringLiteral("此片段没有音频帧，不会保存"));
        }
    }
    Content()->addWidget(m_list, 1);
    // Writing starts behind this page; there is no way back from the progress page.
    setCommitPage(true);
}

void CSaveWizardStep05::initializePage()
{
    // A commit page's button shows the wizard's commit text by default; copying the Next text
    // keeps the label the same as on the other pages.
    if (wizard())
        setButtonText(QWizard::CommitButton, wizard()->buttonText(QWizard::NextButton));
}

bool CSaveWizardStep05::validatePage()
{
    bool any = false;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        any = any || m_list->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (!any) {
        ShowError(QStringLiteral("在您点击“下一步”前必须选中一个项目"));
        m_list->setFocus();
        return false;
    }
    // The selection is written back only after a ticked row was found, so an empty choice leaves
    // the job untouched. A name clash found below still keeps the stored selection.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        Job().segments[size_t(i)].selected = m_list->topLevelItem(i)->checkState(0) == Qt::Checked;

    if (Job().file) {
        // The source name is decoded with the platform's file-name encoding so that it compares
        // with the composed output paths.
        const QString source = QFile::decodeName(QByteArray::fromStdString(Job().file->FileName()));
        // Paths are composed after the selection is stored. The first path that is the same file
        // as the source refuses Next and is named in the message.
        for (const QString &path : CNameComposer::Paths(Job())) {
            if (COutputGuard::SameFile(path, source)) {
                ShowError(COutputGuard::SourceClashMessage(path));
                return false;
            }
        }
    }
    return true;
}
