#pragma once
// The save wizard "MP3 分割文件保存向导": pages 1 to 7 over one SaveJob (page 3 only when each
// piece gets its own tag). It owns its pages; the job and the open file belong to the caller
// and must outlive the wizard. A cancel while the pieces are written asks first.

#include <QWizard>

#include <functional>

class CSaveWizardStep06;
class CSaveWizardStep07;
struct SaveJob;

class CSaveWizard final : public QWizard {
    Q_OBJECT
public:
    enum PageId { Step01 = 1, Step02, Step03, Step04, Step05, Step06, Step07 };
    using FolderOpener = std::function<bool(const QUrl &)>;

    // id3Mode: the ID3SaveType setting (0 shows page 3).
    CSaveWizard(SaveJob &job, int id3Mode, QWidget *parent = nullptr);

    static QString Caption() { return QStringLiteral("MP3 分割文件保存向导"); }

    // Replaces how page 7 opens the output folder (tests record the address instead).
    void SetFolderOpener(FolderOpener opener);
    CSaveWizardStep06 *ProgressPage() const { return m_progress; }

    void reject() override;

private:
    void OnPageChanged(int id);

    CSaveWizardStep06 *m_progress;
    CSaveWizardStep07 *m_finish;
};
