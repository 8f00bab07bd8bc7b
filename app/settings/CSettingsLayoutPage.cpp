// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSettingsLayoutPage.h"

#include "CColorButton.h"
#include "CSettingsStore.h"
#include "resource.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The colour buttons in the order of the store's colour roles.
const struct {
    // Each row gives the resource ID that becomes the colour button's object name, and the UTF-8
    // label text shown beside it.
    int id;
    const char *label;
} kColorControls[] = {
    { IDC_SET_BACKGROUND, "背景色：" },
    { IDC_SET_CUT_POINTER, "分割点颜色" },
    { IDC_SET_SELECTED_LINE, "选择线颜色：" },
    { IDC_SET_GRID_LINE, "格网线颜色：" },
    { IDC_SET_FRAME_LINE, "分帧线颜色：" },
    { IDC_SET_TITLE_BACKGROUND, "标题背景颜色：" },
    { IDC_SET_POSITION_TEXT, "标题定位文字颜色：" },
};
// Adding a colour role without a row here, or a row without a role, stops the build, because the
// loops below index this table by role.
static_assert(std::size(kColorControls) == CSettingsStore::ColorRoleCount);

} // namespace

CSettingsLayoutPage::CSettingsLayoutPage(CSettingsStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    // The page and each control take their numeric resource ID as object name, so they can be
    // found by that number.
    setObjectName(QString::number(IDD_SETTINGS_LAYOUT));

    auto *schemeBox = new QGroupBox(QStringLiteral("标准外观："), this);
    m_schemes = new QComboBox(schemeBox);
    m_schemes->setObjectName(QString::number(IDC_SET_SCHEME));
    m_schemes->setMinimumWidth(140);
    m_loadScheme = new QPushButton(QStringLiteral("载入(&L)"), schemeBox);
    m_loadScheme->setObjectName(QString::number(IDC_SET_LOAD_SCHEME));
    auto *schemeRow = new QHBoxLayout;
    schemeRow->addWidget(m_schemes);
    schemeRow->addWidget(m_loadScheme);
    schemeRow->addStretch(1);
    auto *schemeLayout = new QVBoxLayout(schemeBox);
    schemeLayout->addWidget(new QLabel(QStringLiteral("请从下面选择一个外观："), schemeBox));
    schemeLayout->addLayout(schemeRow);

    auto *customBox = new QGroupBox(QStringLiteral("定制："), this);
    auto *grid = new QGridLayout(customBox);
    // The index i is both the table row and the store's colour role, so the button at grid row i
    // edits the colour ApplyColors() later writes to role i.
    for (int i = 0; i < CSettingsStore::ColorRoleCount; ++i) {
        auto *button = new CColorButton(customBox);
        button->setObjectName(QString::number(kColorControls[i].id));
        button->setToolTip(QStringLiteral("单击选择颜色"));
        m_buttons[static_cast<size_t>(i)] = button;
        grid->addWidget(new QLabel(QString::fromUtf8(kColorControls[i].label), customBox), i, 0);
        grid->addWidget(button, i, 1);
        // The lambda captures its own button, so one slot serves all seven buttons without a
        // sender lookup.
        connect(button, &QPushButton::clicked, this, [this, button] { OnColorClicked(button); });
    }
    grid->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(schemeBox);
    layout->addWidget(customBox);
    layout->addStretch(1);

    connect(m_loadScheme, &QPushButton::clicked, this, &CSettingsLayoutPage::OnLoadScheme);
}

void CSettingsLayoutPage::showEvent(QShowEvent *event)
{
    // Like a property page, the page is filled when it is first shown.
    if (!m_loaded)
        Load();
    // The base handler still runs after the first-time fill, so the normal show handling is kept.
    QWidget::showEvent(event);
}

void CSettingsLayoutPage::Load()
{
    // Clearing first keeps the scheme list from doubling if Load() runs again.
    m_schemes->clear();
    for (int i = 0; i < CSettingsStore::ColorSchemeCount(); ++i)
        m_schemes->addItem(CSettingsStore::ColorSchemeName(i));
    m_schemes->setCurrentIndex(0);
    ShowStoreColors();
    m_loaded = true;
}

void CSettingsLayoutPage::ShowStoreColors()
{
    // Without a store the buttons keep whatever colours they already hold.
    if (!m_store)
        return;
    for (int i = 0; i < CSettingsStore::ColorRoleCount; ++i)
        m_buttons[static_cast<size_t>(i)]->SetColorValue(
            m_store->ColorValue(static_cast<CSettingsStore::ColorRole>(i)));
}

void CSettingsLayoutPage::ApplyColors()
{
    // Before the first show the buttons were never filled from the store, so writing them back is
    // skipped and the store keeps its colours.
    if (!m_store || !m_loaded)
        return;
    for (int i = 0; i < CSettingsStore::ColorRoleCount; ++i)
        m_store->SetColorValue(static_cast<CSettingsStore::ColorRole>(i),
                               m_buttons[static_cast<size_t>(i)]->ColorValue());
}

void CSettingsLayoutPage::OnColorClicked(CColorButton *button)
{
    // QColorDialog::getColor returns an invalid colour when the dialog is cancelled, which leaves
    // the button unchanged.
    const QColor color = QColorDialog::getColor(button->Color(), this);
    if (!color.isValid())
        return; // cancelled
    button->SetColor(color);
}

void CSettingsLayoutPage::OnLoadScheme()
{
    const auto answer = QMessageBox::warning(this, QStringLiteral("警告"),
                                             QStringLiteral("默认颜色将被载入，确定继续？"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // "Yes" is also the default button, so pressing Enter loads the scheme.
    if (answer != QMessageBox::Yes || !m_store)
        return;
    // The scheme goes into the store at once, whether the sheet is confirmed or not.
    m_store->ApplyColorScheme(m_schemes->currentIndex());
    // The buttons are refilled from the store, so colour edits made on the page but not yet
    // applied are replaced by the scheme.
    ShowStoreColors();
    update();
}
