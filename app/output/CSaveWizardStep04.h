// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 4 of the save wizard (dialog 163): the output folder, typed or chosen through a folder
// chooser (the platform's folder dialog unless one is handed in). Next checks that it exists
// and stores it in the job.

#include "CSaveWizardPage.h"

#include <functional>

class QLineEdit;
class QPushButton;

class CSaveWizardStep04 final : public CSaveWizardPage {
    Q_OBJECT
public:
    // Asks for a folder (parent, title, folder to start in); empty when none was chosen.
    using FolderChooser =
            std::function<QString(QWidget *, const QString &, const QString &)>;

    explicit CSaveWizardStep04(SaveJob &job, QWidget *parent = nullptr);

    void SetFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
    static QString ChooserTitle() { return QStringLiteral("用于存储您分割文件的目录"); }
    // The platform's folder dialog, as "?" shows it by default.
    static QString ChooseWithDialog(QWidget *parent, const QString &title, const QString &start);

    bool validatePage() override;

private:
    void Browse();

    QLineEdit *m_folder;
    QPushButton *m_browse;
    FolderChooser m_chooser;
};
