// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizardStep04.h"

#include "SaveJob.h"
#include "resource.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The chooser starts as the platform's folder dialog. SetFolderChooser can replace it, and an
// empty chooser makes the "?" button do nothing.
CSaveWizardStep04::CSaveWizardStep04(SaveJob &job, QWidget *parent)
    : CSaveWizardPage(job, IDD_WIZARD_STEP04, QStringLiteral("mp3 文件分割向导 - 选择一个目录"),
                      QStringLiteral("选择一个目录来保存你的文件"), parent),
      m_chooser(&CSaveWizardStep04::ChooseWithDialog)
{
    Content()->addWidget(new QLabel(QStringLiteral("输入或选择目标："), this));
    auto *row = new QHBoxLayout;
    // The edit starts from the job's folder in native separators; validatePage later stores its
    // trimmed text back into the job.
    m_folder = new QLineEdit(QDir::toNativeSeparators(job.outputFolder), this);
    m_folder->setObjectName(QString::number(IDC_WIZ_FOLDER));
    m_browse = new QPushButton(QStringLiteral("?"), this);
    m_browse->setObjectName(QString::number(IDC_WIZ_BROWSE));
    m_browse->setFixedWidth(32);
    row->addWidget(m_folder, 1);
    row->addWidget(m_browse);
    Content()->addLayout(row);
    Content()->addStretch(1);
    connect(m_browse, &QPushButton::clicked, this, &CSaveWizardStep04::Browse);
}

QString CSaveWizardStep04::ChooseWithDialog(QWidget *parent, const QString &title,
                                           const QString &start)
{
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Cancelling the dialog and accepting it with nothing selected both give an empty string,
    // which Browse treats as "keep the current text".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void CSaveWizardStep04::Browse()
{
    if (!m_chooser)
        return;
    // The trimmed edit text is where the chooser starts, so a typed path opens the chooser there.
    const QString chosen = m_chooser(this, ChooserTitle(), m_folder->text().trimmed());
    if (!chosen.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(chosen));
}

bool CSaveWizardStep04::validatePage()
{
    const QString folder = m_folder->text().trimmed();
    QString error;
    // The checks run in order, so an empty edit shows only the first message and never reaches the
    // existence test.
    if (folder.isEmpty())
        error = QStringLiteral("请首先输入或选择一个目录！");
    else if (!QFileInfo::exists(folder))
        error = QStringLiteral("抱歉，目录不存在，请确认目录已存在！");
    if (!error.isEmpty()) {
        ShowError(error);
        // On a refusal, focus goes back to the edit and the job keeps its previous folder.
        m_folder->setFocus();
        return false;
    }
    // The folder is stored only after both checks pass, and trimmed: "  music " becomes "music".
    Job().outputFolder = folder;
    return true;
}
