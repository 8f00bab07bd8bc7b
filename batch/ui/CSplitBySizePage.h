// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 2: splits every listed file into numbered parts of a number of megabytes. In the
// frame-accurate mode each part ends on the last whole frame that fits the size and is an exact
// piece with its own header (CFrameSplit); else the file's bytes are cut as they lie
// (CBatchSplit). Owns its list, count box with wrapping up-down, output folder box, progress
// bar and one CFileSplitter. The length column is measured on a worker thread (CFileMeasurer).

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
    // Which engine splits; the length column is measured again by the mode's own rule.
    void SetFrameAccurate(bool on);
    bool FrameAccurate() const { return m_frameMode; }

private:
    void OnAdd();
    void OnRemove();
    void OnBrowse();
    void OnStart();
    void StartFrames(const std::string &folder, uint64_t partSize);
    void MeasureRow(int row);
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
    bool m_frameMode = false;
};
