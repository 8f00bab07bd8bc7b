// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizardPage.h"

#include "CWizardPicture.h"
#include "SaveJob.h"
#include "resource.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

CSaveWizardPage::CSaveWizardPage(SaveJob &job, int dialogId, const QString &caption,
                                 const QString &title, QWidget *parent)
    : QWizardPage(parent), m_job(job), m_caption(caption)
{
    // The page carries its dialog number as its objectName, as each control here carries its own
    // resource number.
    setObjectName(QString::number(dialogId));

    auto *picture = new QLabel(this);
    picture->setObjectName(QString::number(IDB_WIZARD_SIDE));
    picture->setPixmap(CWizardPicture::Make());
    picture->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The picture keeps a fixed width, so the column beside it takes all the remaining width.
    picture->setFixedWidth(CWizardPicture::kWidth);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QString::number(IDC_WIZ_TITLE));
    m_title->setFont(QFont(QStringLiteral("Tahoma"), 14));
    m_title->setWordWrap(true);

    m_content = new QVBoxLayout;
    auto *column = new QVBoxLayout;
    column->addWidget(m_title);
    column->addSpacing(8);
    // The content area gets stretch 1, so the page's own controls take all the height below the
    // title.
    column->addLayout(m_content, 1);

    auto *layout = new QHBoxLayout(this);
    // With zero margins the side picture sits against the page edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    layout->addSpacing(12);
    layout->addLayout(column, 1);
}

void CSaveWizardPage::ShowError(const QString &message)
{
    // The box is modal and parented to the page, so it appears over the wizard.
    QMessageBox::critical(this, QStringLiteral("错误"), message);
}
