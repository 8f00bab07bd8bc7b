// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizardStep02.h"

#include "CInsertFormatStringDlg.h"
#include "CIntegerCheck.h"
#include "SaveJob.h"
#include "resource.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CSaveWizardStep02::CSaveWizardStep02(SaveJob &job, QWidget *parent)
    : CSaveWizardPage(job, IDD_WIZARD_STEP02, QStringLiteral("mp3 文件分割向导 - 输入名称"),
                      QStringLiteral("请输入分割文件主名称"), parent)
{
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("主名称："), this));
    m_baseName = new QLineEdit(job.baseName, this);
    m_baseName->setObjectName(QString::number(IDC_WIZ_BASE_NAME));
    nameRow->addWidget(m_baseName, 1);
    Content()->addLayout(nameRow);

    auto *group = new QGroupBox(QStringLiteral("请选择输出文件名格式："), this);
    // The wording of the numbered choice follows the job's name style: library names, or the
    // original file name plus number.
    m_numbered = new QRadioButton(job.nameStyle == SaveJob::LibraryNames
                                          ? QStringLiteral("<编号> <标题>.mp3（无标题时 <文件名> <编号>.mp3）")
                                          : QStringLiteral("<文件名>+<编号>+.mp3"),
                                  group);
    m_numbered->setObjectName(QString::number(IDC_WIZ_NUMBERED));
    m_startLabel = new QLabel(QStringLiteral("开始文件编号："), group);
    m_startLabel->setObjectName(QString::number(IDC_WIZ_START_LABEL));
    m_startNumber = new QLineEdit(QString::number(job.startNumber), group);
    // m_startValue mirrors the field; it is the value kept when the field does not hold a whole
    // number.
    m_startValue = job.startNumber;
    m_startNumber->setObjectName(QString::number(IDC_WIZ_START_NUMBER));
    m_composed = new QRadioButton(QStringLiteral("指定输出文件名格式"), group);
    m_composed->setObjectName(QString::number(IDC_WIZ_COMPOSED));
    m_tokens = new QListWidget(group);
    m_tokens->setObjectName(QString::number(IDC_WIZ_TOKENS));
    m_insert = new QPushButton(QStringLiteral("插入(&I)"), group);
    m_insert->setObjectName(QString::number(IDC_WIZ_INSERT_TOKEN));
    m_delete = new QPushButton(QStringLiteral("删除(&D)"), group);
    m_delete->setObjectName(QString::number(IDC_WIZ_DELETE_TOKEN));

    auto *grid = new QGridLayout(group);
    grid->addWidget(m_numbered, 0, 0, 1, 3);
    grid->addWidget(m_startLabel, 1, 1);
    grid->addWidget(m_startNumber, 1, 2);
    grid->addWidget(m_composed, 2, 0, 1, 3);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_insert);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    auto *tokenRow = new QHBoxLayout;
    tokenRow->addWidget(m_tokens, 1);
    tokenRow->addLayout(buttons);
    grid->addLayout(tokenRow, 3, 1, 1, 2);
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(2, 1);
    Content()->addWidget(group, 1);

    // Numbered names are the first choice on every run, whatever namingMode the job held before.
    m_numbered->setChecked(true);
    // The same inserts as the dialog template's list: artist, title, album.
    m_tokens->insertItem(0, QStringLiteral("标题"));
    m_tokens->insertItem(1, QStringLiteral("专辑"));
    m_tokens->insertItem(0, QStringLiteral("艺术家"));

    connect(m_numbered, &QRadioButton::clicked, this, &CSaveWizardStep02::UpdateEnabling);
    connect(m_composed, &QRadioButton::clicked, this, &CSaveWizardStep02::UpdateEnabling);
    connect(m_insert, &QPushButton::clicked, this, &CSaveWizardStep02::InsertToken);
    connect(m_delete, &QPushButton::clicked, this, &CSaveWizardStep02::DeleteToken);
    // The initial call makes the enabled controls match the checked radio button before the first
    // click.
    UpdateEnabling();
}

void CSaveWizardStep02::UpdateEnabling()
{
    // Numbered names use only the start number; composed names use only the token list and its
    // buttons.
    const bool numbered = m_numbered->isChecked();
    m_startNumber->setEnabled(numbered);
    m_startLabel->setEnabled(numbered);
    m_tokens->setEnabled(!numbered);
    m_insert->setEnabled(!numbered);
    m_delete->setEnabled(!numbered);
}

void CSaveWizardStep02::InsertToken()
{
    CInsertFormatStringDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A new token goes before the selected row, or at the end when no row is selected. For
    // example, with row 1 selected, the new token takes row 1 and the old one moves to row 2.
    const int row = m_tokens->currentItem() && m_tokens->currentItem()->isSelected()
                            ? m_tokens->currentRow()
                            : m_tokens->count();
    m_tokens->insertItem(row, dialog.Token());
}

void CSaveWizardStep02::DeleteToken()
{
    QListWidgetItem *item = m_tokens->currentItem();
    // A current row that is not selected is not deleted; deleting the item removes it from the
    // list.
    if (item && item->isSelected())
        delete item;
}

bool CSaveWizardStep02::validatePage()
{
    // A start number that is not a whole number is reported and the previous one kept.
    CIntegerCheck::Read(m_startNumber, m_startValue);

    // The name is trimmed, so a name of white space only counts as empty.
    const QString base = m_baseName->text().trimmed();
    if (base.isEmpty()) {
        ShowError(QStringLiteral("请您在点击下一步前输入主名称！"));
        m_baseName->setFocus();
        return false;
    }
    // The job is written only after the base name passes, so a refused Next leaves the job as it
    // was; the start number's check never blocks Next.
    Job().baseName = base;
    Job().namingMode = m_numbered->isChecked() ? SaveJob::Numbered : SaveJob::Composed;
    Job().startNumber = m_startValue;
    Job().nameTokens.clear();
    // The tokens are rebuilt each time in the shown order. An empty list is accepted, and an empty
    // composed name falls back to the numbered name.
    for (int i = 0; i < m_tokens->count(); ++i)
        Job().nameTokens.append(m_tokens->item(i)->text());
    return true;
}
