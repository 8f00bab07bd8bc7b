#pragma once
// Page 2: splits every listed file into numbered parts of a number of megabytes. Owns its list,
// count box with wrapping up-down, output folder box, progress bar and one CFileSplitter. The
// length column is measured on a worker thread (CFileMeasurer); the split itself needs no length.

#include "CFileMeasurer.h"
#include "CFileSplitter.h"
#include "CResizeAnchors.h"

#include <QWidget>

class CBatchSettings;
class CFileListView;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class CSplitBySizePage final : public QWidget
{
    Q_OBJECT
public:
    explicit CSplitBySizePage(QWidget *parent = nullptr);

    // Appends one row per file at the end of the list; lengths follow from the background.
    void AddFiles(const QStringList &paths);
    QPushButton *DefaultButton() const { return m_add; }
    // Remembered folder and finishing options; without settings nothing is stored.
    void SetSettings(CBatchSettings *settings);
    // Places the controls for a window `growth` pixels larger than the default.
    void Grow(const QSize &growth) { m_anchors.Apply(growth); }

private:
    void OnAdd();
    void OnRemove();
    void OnBrowse();
    void OnStart();
    void OnMeasured(quint64 token, const CFileMeasurer::Result &result);

    CFileListView *m_list;
    QPushButton *m_add;
    QSpinBox *m_count;
    QLineEdit *m_folder;
    QProgressBar *m_progress;
    QPushButton *m_start;
    CFileSplitter m_splitter;
    CResizeAnchors m_anchors;
    CBatchSettings *m_settings = nullptr;
    CFileMeasurer *m_measurer;
};
