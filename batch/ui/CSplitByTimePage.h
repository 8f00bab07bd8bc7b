// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 3: splits every listed file into numbered parts by time. In the frame-accurate mode each
// file is split on its own frames (CFrameSplit) into parts of a typed length (seconds or mm:ss,
// 1 s to 24 h) or into K equal parts. Else the part size in bytes is measured on the reference
// file (the file added last) and serves every listed file. Owns its list, the controls of both
// modes (only one set shown), folder box, progress bar and a CFileSplitter. Lengths are measured
// on a worker thread (CFileMeasurer); a job started before they came measures them at once.

#include "CFileMeasurer.h"
#include "CFileSplitter.h"
#include "CResizeAnchors.h"

#include <QWidget>

#include <QList>

#include <cstdint>

class CBatchSettings;
class CFileListView;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidgetItem;

class CSplitByTimePage final : public QWidget
{
    Q_OBJECT
public:
    explicit CSplitByTimePage(QWidget *parent = nullptr);

    // Appends one row per file (measured in the background); the last one becomes the reference
    // file.
    void AddFiles(const QStringList &paths);
    QPushButton *DefaultButton() const { return m_add; }
    // Remembered folder and finishing options; without settings nothing is stored.
    void SetSettings(CBatchSettings *settings);
    // Places the controls for a window `growth` pixels larger than the default.
    void Grow(const QSize &growth) { m_anchors.Apply(growth); }
    // Which engine splits; the length column is measured again by the mode's own rule.
    void SetFrameAccurate(bool on);
    bool FrameAccurate() const { return m_frameMode; }

    QString ReferencePath() const { return m_referencePath; }
    uint64_t ReferenceSize() const { return m_referenceSize; }
    uint32_t ReferenceSeconds() const { return m_referenceSeconds; }
    uint64_t LastPartSize() const { return m_partSize; }

private:
    void OnAdd();
    void OnRemove();
    void OnBrowse();
    void OnStart();
    void StartFrames(const QString &folder);
    // Starts measuring row `row`; its length column shows the placeholder meanwhile.
    void MeasureRow(int row);
    void OnMeasured(quint64 token, const CFileMeasurer::Result &result);
    // Fills a row's length column (and, in the frame-accurate mode, its frame data).
    static void ApplyRow(QTreeWidgetItem *item, const CFileMeasurer::Result &result);
    void ApplyReference(const CFileMeasurer::Result &result);
    void MeasureReference(const QString &path);

    CFileListView *m_list;
    QPushButton *m_add;
    QSpinBox *m_count;
    QList<QWidget *> m_secondsRow;      // the proportional mode's "每份时间" row
    QList<QWidget *> m_frameRow;        // the frame-accurate mode's row
    QRadioButton *m_byLength;
    QLineEdit *m_partLength;
    QRadioButton *m_byParts;
    QSpinBox *m_parts;
    bool m_frameMode = false;
    QLineEdit *m_folder;
    QProgressBar *m_progress;
    QPushButton *m_start;
    CFileSplitter m_splitter;
    CResizeAnchors m_anchors;
    CBatchSettings *m_settings = nullptr;
    CFileMeasurer *m_measurer;

    bool m_referenceSet = false;
    bool m_referenceMeasured = false; // false while being measured, or added in the frame-accurate mode
    uint64_t m_referenceToken = 0;    // the request that measures the reference, 0 when none
    QString m_referencePath;
    uint64_t m_referenceSize = 0;
    uint32_t m_referenceSeconds = 0;
    uint32_t m_referenceHundredths = 0;
    bool m_referenceFreeFormat = false;
    uint64_t m_partSize = 0;
};
