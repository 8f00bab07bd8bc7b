#pragma once
// Page 3: splits every listed file into numbered parts of a number of seconds, measured on the
// reference file (the file added last); that one part size in bytes serves every listed file.
// Owns its list, count box with wrapping up-down, folder box, progress bar and a CFileSplitter.

#include "CFileSplitter.h"
#include "CResizeAnchors.h"

#include <QWidget>

#include <cstdint>

class CBatchSettings;
class CFileListView;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class CSplitByTimePage final : public QWidget
{
    Q_OBJECT
public:
    explicit CSplitByTimePage(QWidget *parent = nullptr);

    // Appends one row per file (measured); the last one becomes the reference file.
    void AddFiles(const QStringList &paths);
    QPushButton *DefaultButton() const { return m_add; }
    // Remembered folder and finishing options; without settings nothing is stored.
    void SetSettings(CBatchSettings *settings);
    // Places the controls for a window `growth` pixels larger than the default.
    void Grow(const QSize &growth) { m_anchors.Apply(growth); }

    QString ReferencePath() const { return m_referencePath; }
    uint64_t ReferenceSize() const { return m_referenceSize; }
    uint32_t ReferenceSeconds() const { return m_referenceSeconds; }
    uint64_t LastPartSize() const { return m_partSize; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnAdd();
    void OnRemove();
    void OnBrowse();
    void OnStart();

    CFileListView *m_list;
    QPushButton *m_add;
    QSpinBox *m_count;
    QLineEdit *m_folder;
    QProgressBar *m_progress;
    QPushButton *m_start;
    CFileSplitter m_splitter;
    CResizeAnchors m_anchors;
    CBatchSettings *m_settings = nullptr;

    bool m_referenceSet = false;
    QString m_referencePath;
    uint64_t m_referenceSize = 0;
    uint32_t m_referenceSeconds = 0;
    uint32_t m_referenceHundredths = 0;
    bool m_referenceFreeFormat = false;
    uint64_t m_partSize = 0;
};
