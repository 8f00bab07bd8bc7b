// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizardStep07.h"

#include "CSaveWizardStep06.h"
#include "SaveJob.h"
#include "resource.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWizard>

// The opener starts as QDesktopServices::openUrl. SetFolderOpener can replace it, and an empty
// opener means the folder is never opened.
CSaveWizardStep07::CSaveWizardStep07(SaveJob &job, const CSaveWizardStep06 *progressPage,
                                     QWidget *parent)
    : CSaveWizardPage(job, IDD_WIZARD_STEP07, QStringLiteral("mp3 文件分割向导 - 完成"),
                      QStringLiteral("恭喜你！ mp3 文件已经保存！"), parent),
      m_progressPage(progressPage), m_opener(&QDesktopServices::openUrl)
{
    m_failures = new QListWidget(this);
    m_failures->setObjectName(QStringLiteral("failures"));
    m_failures->setVisible(false);
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setWordWrap(true);
    m_notes->setVisible(false);
    m_openFolder = new QCheckBox(QStringLiteral("完成后打开文件夹"), this);
    m_openFolder->setObjectName(QString::number(IDC_WIZ_OPEN_FOLDER));
    Content()->addWidget(m_failures, 1);
    Content()->addWidget(m_notes);
    Content()->addStretch(1);
    Content()->addWidget(m_openFolder);
    setFinalPage(true);
}

void CSaveWizardStep07::initializePage()
{
    // Cancel becomes "关闭" here: nothing is left to cancel, and the button only closes the wizard.
    if (wizard())
        wizard()->setButtonText(QWizard::CancelButton, QStringLiteral("关闭"));
    // Without a progress page, both lists are empty and the page shows only its default title and
    // the checkbox.
    const auto failures = m_progressPage ? m_progressPage->Failures()
                                         : std::vector<CSegmentSaver::Failure>();
    const QStringList notes = m_progressPage ? m_progressPage->Notes() : QStringList();
    m_notes->setText(notes.join(QLatin1Char('\n')));
    m_notes->setVisible(!notes.isEmpty());
    // The list is cleared before each fill, so showing the page again does not duplicate rows.
    m_failures->clear();
    if (failures.empty())
        return;
    // The title is replaced by the count, e.g. two failures give "有 2 个 mp3 文件未能保存：". Each item
    // shows the path with its reason indented on a second line.
    TitleLabel()->setText(QStringLiteral("有 %1 个 mp3 文件未能保存：").arg(failures.size()));
    for (const CSegmentSaver::Failure &failure : failures)
        m_failures->addItem(QStringLiteral("%1\n    %2").arg(failure.path, failure.reason));
    m_failures->setVisible(true);
}

bool CSaveWizardStep07::validatePage()
{
    // Finish is never refused. Opening is tried only when the box is ticked and an opener is set.
    if (!m_openFolder->isChecked() || !m_opener)
        return true;
    // The files are saved either way; a folder that cannot be shown is only reported.
    const QUrl folder = QUrl::fromLocalFile(Job().outputFolder);
    // A false result from the opener only shows the folder in an error message.
    if (!m_opener(folder))
        ShowError(QStringLiteral("无法打开文件夹：\n%1")
                          .arg(QDir::toNativeSeparators(Job().outputFolder)));
    return true;
}
