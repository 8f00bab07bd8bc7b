// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizard.h"

#include "CSaveWizardStep01.h"
#include "CSaveWizardStep02.h"
#include "CSaveWizardStep03.h"
#include "CSaveWizardStep04.h"
#include "CSaveWizardStep05.h"
#include "CSaveWizardStep06.h"
#include "CSaveWizardStep07.h"
#include "SaveJob.h"

CSaveWizard::CSaveWizard(SaveJob &job, int id3Mode, QWidget *parent) : QWizard(parent)
{
    setWindowTitle(Caption());
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::DisabledBackButtonOnLastPage, true);
    setMinimumSize(680, 460);

    // The tags are prepared before any page is made, because the page constructors read the job's
    // segments.
    job.PrepareTags(id3Mode);

    setPage(Step01, new CSaveWizardStep01(job));
    setPage(Step02, new CSaveWizardStep02(job));
    // Without page 3, QWizard moves from page 2 to the next registered id, page 4.
    if (id3Mode == 0)
        setPage(Step03, new CSaveWizardStep03(job));
    m_folderPage = new CSaveWizardStep04(job);
    setPage(Step04, m_folderPage);
    setPage(Step05, new CSaveWizardStep05(job));
    m_progress = new CSaveWizardStep06(job, id3Mode);
    setPage(Step06, m_progress);
    // Page 7 gets the progress page so it can read the result of the run.
    m_finish = new CSaveWizardStep07(job, m_progress);
    setPage(Step07, m_finish);
    setStartId(Step01);

    connect(this, &QWizard::currentIdChanged, this, &CSaveWizard::OnPageChanged);
}

void CSaveWizard::SetFolderOpener(FolderOpener opener)
{
    m_finish->SetFolderOpener(std::move(opener));
}

void CSaveWizard::SetFolderChooser(FolderChooser chooser)
{
    m_folderPage->SetFolderChooser(std::move(chooser));
}

void CSaveWizard::OnPageChanged(int id)
{
    // The title bar shows the caption of the page in front, as classic wizards do.
    if (auto *page = qobject_cast<CSaveWizardPage *>(this->page(id)))
        setWindowTitle(page->Caption());
}

void CSaveWizard::reject()
{
    // Only the progress page asks before cancelling; a refused confirmation keeps the wizard open
    // and the writing going.
    if (currentPage() == m_progress && !m_progress->ConfirmCancel())
        return;
    QWizard::reject();
}
