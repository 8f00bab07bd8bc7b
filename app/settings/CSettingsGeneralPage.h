// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page "常规" of the settings sheet: output folder with its two save choices, the ID3 tag
// policy, the ID3v2 tag of pieces and its kept frames, the naming style, quick loading and exact
// cutting. It works on its own copy of the values; the sheet
// hands them to CSettingsCommit after OK.
#include "CSettingsCommit.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CSettingsGeneralPage final : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a folder, starting at the given one; an empty result means cancelled.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;

    explicit CSettingsGeneralPage(const CSettingsCommit::GeneralValues &values,
                                  QWidget *parent = nullptr);

    // The page's values as last read from its controls.
    const CSettingsCommit::GeneralValues &Values() const { return m_values; }
    // Name of the check box "精确无缝切割（推荐）".
    static QString ExactCutsName() { return QStringLiteral("exactCuts"); }
    // Names of the combo box of the ID3v2 version, the check box "保留源文件的其他标签" and the
    // combo box of the naming style.
    static QString Id3v2VersionName() { return QStringLiteral("id3v2Version"); }
    static QString KeepSourceFramesName() { return QStringLiteral("keepSourceFrames"); }
    static QString NameStyleName() { return QStringLiteral("nameStyle"); }
    // Reads the folder edit and the two check boxes into the page (on leaving it and on OK).
    void ReadControls();
    // Replaces the folder chooser of the browse button (QFileDialog::getExistingDirectory by
    // default); tests put in their own.
    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

private:
    // Checks the radio buttons of the values, enables the folder controls for save type 0 and
    // puts the page's folder and check-box states back into their controls.
    void ShowValues();
    void OnSaveTypeClicked(int type);
    void OnBrowse();

    CSettingsCommit::GeneralValues m_values;
    FolderChooser m_chooseFolder;
    QButtonGroup *m_saveTypeGroup;
    QButtonGroup *m_id3Group;
    QLabel *m_folderLabel;
    QLineEdit *m_folderEdit;
    QPushButton *m_browseButton;
    QCheckBox *m_quickLoad;
    QCheckBox *m_exactCuts;
    QComboBox *m_id3v2Version;
    QCheckBox *m_keepSourceFrames;
    QComboBox *m_nameStyle;
};
