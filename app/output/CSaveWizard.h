// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The save wizard "MP3 分割文件保存向导": pages 1 to 7 over one SaveJob (page 3 only when each
// piece gets its own tag; when each gets the source's tag, the segments' images are that tag, so
// composed names use it). Every piece's texts start from the source's tags. It owns its pages; the job and the open file belong to the caller
// and must outlive the wizard. A cancel while the pieces are written asks first.

#include <QWizard>

#include <functional>

class CSaveWizardStep04;
class CSaveWizardStep06;
class CSaveWizardStep07;
struct SaveJob;

class CSaveWizard final : public QWizard {
    Q_OBJECT
public:
    enum PageId { Step01 = 1, Step02, Step03, Step04, Step05, Step06, Step07 };
    using FolderOpener = std::function<bool(const QUrl &)>;

    // id3Mode: the ID3SaveType setting (0 shows page 3; 1 fills every segment's tag image from
    // the source's ID3v1 tag).
    CSaveWizard(SaveJob &job, int id3Mode, QWidget *parent = nullptr);

    static QString Caption() { return QStringLiteral("MP3 分割文件保存向导"); }

    using FolderChooser =
            std::function<QString(QWidget *, const QString &, const QString &)>;

    // Replaces how page 7 opens the output folder (tests record the address instead).
    void SetFolderOpener(FolderOpener opener);
    // Replaces the folder dialog of page 4's "?" (tests answer it directly).
    void SetFolderChooser(FolderChooser chooser);
    CSaveWizardStep06 *ProgressPage() const { return m_progress; }

    void reject() override;

private:
    void OnPageChanged(int id);

    CSaveWizardStep04 *m_folderPage;
    CSaveWizardStep06 *m_progress;
    CSaveWizardStep07 *m_finish;
};
