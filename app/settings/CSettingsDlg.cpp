// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSettingsDlg.h"

#include "CSettingsCommit.h"
#include "CSettingsGeneralPage.h"
#include "CSettingsLayoutPage.h"
#include "CSettingsStore.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CSettingsDlg::CSettingsDlg(CSettingsStore &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("设置"));

    // The pages edit a copy of the store's values; the store itself is written only by Commit, so
    // Cancel leaves it as it was.
    CSettingsCommit::GeneralValues values;
    values.saveType = store.SaveType();
    values.id3SaveType = store.ID3SaveType();
    values.folder = store.DefaultFolder();
    values.quickLoad = store.QuickLoad();
    values.exactCuts = store.ExactCuts();
    values.id3v2Version = store.Id3v2Version();
    values.keepSourceFrames = store.KeepSourceFrames();
    values.nameStyle = store.NameStyle();
    m_general = new CSettingsGeneralPage(values, m_tabs);
    // The layout page gets the store itself and writes its colours only when Commit calls
    // ApplyColors.
    m_layout = new CSettingsLayoutPage(&store, m_tabs);
    m_tabs->addTab(m_general, QStringLiteral("常规"));
    m_tabs->addTab(m_layout, QStringLiteral("外观设置"));

    // Leaving the general page keeps what was typed there.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // m_currentTab still holds the tab being left, because currentChanged passes only the new
        // index.
        if (m_tabs->widget(m_currentTab) == m_general)
            m_general->ReadControls();
        m_currentTab = index;
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void CSettingsDlg::accept()
{
    // The controls are read before the dialog closes, so that Values(), which Commit uses after
    // exec returns, includes what was typed on the general page.
    m_general->ReadControls();
    QDialog::accept();
}

void CSettingsDlg::Commit(const std::function<void()> &redrawWave)
{
    // ApplyGeneral writes every general value first; a refused folder has already switched the
    // store to ask every time, and the error box is shown over the parent because the sheet is
    // closed by then.
    const auto result = CSettingsCommit::ApplyGeneral(m_store, m_general->Values());
    if (result == CSettingsCommit::FolderResult::Refused)
        QMessageBox::critical(parentWidget(), QStringLiteral("错误"),
                              CSettingsCommit::InvalidFolderMessage());
    m_layout->ApplyColors();
    if (redrawWave)
        redrawWave();
    // Saved last, so the stored file holds both the general values and the colours applied above.
    m_store.Save();
}

bool CSettingsDlg::Run(CSettingsStore &store, QWidget *parent,
                       const std::function<void()> &redrawWave)
{
    CSettingsDlg dialog(store, parent);
    // Cancel or closing the sheet commits nothing and returns false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Commit(redrawWave);
    return true;
}
