// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSettingsGeneralPage.h"

#include "resource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets the control's number from resource.h as its objectName, so controls are found by that
// number; returns the widget so creation and naming fit in one expression.
template <typename W>
W *Named(W *widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// Checks the button of `id` in `group`, or none when no button has that id.
void CheckOnly(QButtonGroup *group, int id)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
    // the loop runs; this is how an id that matches no button, such as -1, leaves every radio
    // unchecked.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(group->id(button) == id);
    group->setExclusive(true);
}

} // namespace

CSettingsGeneralPage::CSettingsGeneralPage(const CSettingsCommit::GeneralValues &values,
                                           QWidget *parent)
    : QWidget(parent)
    , m_values(values)
    , m_chooseFolder([](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    })
    , m_saveTypeGroup(new QButtonGroup(this))
    , m_id3Group(new QButtonGroup(this))
{
    setObjectName(QString::number(IDD_SETTINGS_GENERAL));

    auto *folderBox = new QGroupBox(QStringLiteral("输出文件文件夹："), this);
    auto *fixedFolder
        = Named(new QRadioButton(QStringLiteral("保存输出文件到下面的文件夹："), folderBox),
                IDC_SET_FIXED_FOLDER);
    m_folderLabel = Named(new QLabel(QStringLiteral("文件夹："), folderBox), IDC_SET_FOLDER_LABEL);
    m_folderEdit = Named(new QLineEdit(folderBox), IDC_SET_FOLDER);
    m_folderEdit->setMinimumWidth(260);
    m_browseButton = Named(new QPushButton(folderBox), IDC_SET_BROWSE);
    m_browseButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browseButton->setIconSize(QSize(16, 16));
    m_browseButton->setToolTip(QStringLiteral("浏览文件夹"));
    auto *askFolder = Named(
        new QRadioButton(QStringLiteral("每当保存分割的 mp3 文件前选择一个文件夹"), folderBox),
        IDC_SET_ASK_FOLDER);
    // The button ids are the saveType values themselves: 0 fixed folder, 1 ask every time, so
    // idClicked passes the new save type directly.
    m_saveTypeGroup->addButton(fixedFolder, 0);
    m_saveTypeGroup->addButton(askFolder, 1);

    auto *folderRow = new QHBoxLayout;
    folderRow->addSpacing(20);
    folderRow->addWidget(m_folderLabel);
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(m_browseButton);
    auto *folderLayout = new QVBoxLayout(folderBox);
    folderLayout->addWidget(fixedFolder);
    folderLayout->addLayout(folderRow);
    folderLayout->addWidget(askFolder);

    auto *id3Box = new QGroupBox(QStringLiteral("ID3 标签："), this);
    auto *id3Layout = new QVBoxLayout(id3Box);
    const struct {
        int id;
        const char *text;
    } id3Radios[] = {
        { IDC_SET_ID3_ASK, "保存 mp3 文件前提示编辑 ID3 标签" },
        { IDC_SET_ID3_COPY, "ID3 标签信息与原始 mp3 文件相同" },
        { IDC_SET_ID3_NONE, "没有 ID3 标签" },
    };
    // The ids 0, 1 and 2 follow the array order and are the id3SaveType values: ask, copy the
    // source's tag, none.
    for (int i = 0; i < 3; ++i) {
        auto *radio = Named(new QRadioButton(QString::fromUtf8(id3Radios[i].text), id3Box),
                            id3Radios[i].id);
        m_id3Group->addButton(radio, i);
        id3Layout->addWidget(radio);
    }

    m_quickLoad
        = Named(new QCheckBox(QStringLiteral("快速载入 mp3 文件"), this), IDC_SET_QUICK_LOAD);

    m_exactCuts = new QCheckBox(QStringLiteral("精确无缝切割（推荐）"), this);
    m_exactCuts->setObjectName(ExactCutsName());
    m_exactCuts->setToolTip(QStringLiteral(
        "每个分割文件带有自己的文件头，播放时长准确，分割点处无杂音、不丢失采样"));

    // The ID3v2 tag in front of every piece, and the names of the pieces.
    m_id3v2Version = new QComboBox(id3Box);
    m_id3v2Version->setObjectName(Id3v2VersionName());
    // The item data is the version number stored in the settings, 0 for no ID3v2 tag; ShowValues
    // and ReadControls go by this data, not by the item's position.
    m_id3v2Version->addItem(QStringLiteral("ID3v2.3（UTF-16 文本，推荐）"), 3);
    m_id3v2Version->addItem(QStringLiteral("ID3v2.4（UTF-8 文本）"), 4);
    m_id3v2Version->addItem(QStringLiteral("不写入 ID3v2 标签"), 0);
    m_keepSourceFrames = new QCheckBox(QStringLiteral("保留源文件的其他标签"), id3Box);
    m_keepSourceFrames->setObjectName(KeepSourceFramesName());
    m_keepSourceFrames->setToolTip(QStringLiteral(
        "把源文件标签中的其他信息（如歌词、评分）一并写入每个分割文件；封面图片总会保留"));
    auto *id3v2Form = new QFormLayout;
    id3v2Form->addRow(QStringLiteral("文件头标签版本："), m_id3v2Version);
    id3Layout->addLayout(id3v2Form);
    id3Layout->addWidget(m_keepSourceFrames);
    m_nameStyle = new QComboBox(this);
    m_nameStyle->setObjectName(NameStyleName());
    m_nameStyle->addItem(QStringLiteral("编号 标题.mp3（推荐）"), 0);
    m_nameStyle->addItem(QStringLiteral("原始编号样式"), 1);
    auto *nameForm = new QFormLayout;
    nameForm->addRow(QStringLiteral("输出文件命名："), m_nameStyle);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(folderBox);
    layout->addWidget(id3Box);
    layout->addLayout(nameForm);
    layout->addWidget(m_quickLoad);
    layout->addWidget(m_exactCuts);
    layout->addStretch(1);

    // A save type click rewrites the value and redraws the whole page, which enables or disables
    // the folder label, edit and browse button.
    connect(m_saveTypeGroup, &QButtonGroup::idClicked, this,
            &CSettingsGeneralPage::OnSaveTypeClicked);
    connect(m_id3Group, &QButtonGroup::idClicked, this,
            [this](int type) { m_values.id3SaveType = type; });
    connect(m_browseButton, &QPushButton::clicked, this, &CSettingsGeneralPage::OnBrowse);
    // Taken at once, so that redrawing the page for another save type keeps the choice.
    connect(m_id3v2Version, &QComboBox::activated, this,
            [this] { m_values.id3v2Version = m_id3v2Version->currentData().toInt(); });
    // clicked and activated fire only on user action, not on the setChecked and setCurrentIndex
    // calls in ShowValues, so redrawing the page does not feed back into m_values.
    connect(m_keepSourceFrames, &QCheckBox::clicked, this,
            [this](bool on) { m_values.keepSourceFrames = on; });
    connect(m_nameStyle, &QComboBox::activated, this,
            [this] { m_values.nameStyle = m_nameStyle->currentData().toInt(); });

    // Shows the values passed in; until then every control holds its default state.
    ShowValues();
}

// The radio groups are left out because their clicks store saveType and id3SaveType at once; the
// folder text and quick loading have no such handler and reach m_values only here.
void CSettingsGeneralPage::ReadControls()
{
    m_values.folder = m_folderEdit->text();
    m_values.quickLoad = m_quickLoad->isChecked();
    m_values.exactCuts = m_exactCuts->isChecked();
    m_values.id3v2Version = m_id3v2Version->currentData().toInt();
    m_values.keepSourceFrames = m_keepSourceFrames->isChecked();
    m_values.nameStyle = m_nameStyle->currentData().toInt();
}

void CSettingsGeneralPage::ShowValues()
{
    CheckOnly(m_id3Group, m_values.id3SaveType);
    // For a save type other than 0 and 1 no radio is checked and the folder controls keep their
    // state.
    if (m_values.saveType == 0 || m_values.saveType == 1) {
        CheckOnly(m_saveTypeGroup, m_values.saveType);
        const bool fixed = m_values.saveType == 0;
        m_folderLabel->setEnabled(fixed);
        m_folderEdit->setEnabled(fixed);
        m_browseButton->setEnabled(fixed);
    } else {
        CheckOnly(m_saveTypeGroup, -1);
    }
    // Writes m_values.folder into the edit, so text typed since the last ReadControls is replaced
    // whenever the page is redrawn.
    m_folderEdit->setText(m_values.folder);
    m_quickLoad->setChecked(m_values.quickLoad);
    m_exactCuts->setChecked(m_values.exactCuts);
    // findData gives -1 for a version not in the list, and std::max turns it into index 0; for
    // example a stored 2 shows ID3v2.3, and m_values keeps 2 until ReadControls or a user choice
    // reads 3.
    m_id3v2Version->setCurrentIndex(std::max(m_id3v2Version->findData(m_values.id3v2Version), 0));
    m_keepSourceFrames->setChecked(m_values.keepSourceFrames);
    // Same fallback for the name style: an unknown value shows the first item.
    m_nameStyle->setCurrentIndex(std::max(m_nameStyle->findData(m_values.nameStyle), 0));
}

void CSettingsGeneralPage::OnSaveTypeClicked(int type)
{
    m_values.saveType = type;
    // Redraws so the folder controls follow the new save type.
    ShowValues();
}

void CSettingsGeneralPage::OnBrowse()
{
    const QString folder = m_chooseFolder(this, m_values.folder);
    // A cancelled choice keeps the previous folder and leaves the page as it is.
    if (folder.isEmpty())
        return;
    // Stored with the platform's separators, for example backslashes on Windows, and then shown in
    // the edit by ShowValues.
    m_values.folder = QDir::toNativeSeparators(folder);
    ShowValues();
}
