// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 4: joins the listed files, in list order, into merge.mp3 in the output folder. Owns its
// list (rows can be moved up and down), folder box and progress bar; the chosen row follows the
// list's selection. In the frame-accurate mode the join is clean (CFrameMerge: one header, the
// inputs' header frames dropped); else the files' bytes are joined as they are (CMerger).

#include "CResizeAnchors.h"

#include <QWidget>

class CBatchSettings;
class CFileListView;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CMergePage final : public QWidget
{
    Q_OBJECT
public:
    explicit CMergePage(QWidget *parent = nullptr);

    void AddFiles(const QStringList &paths);
    QPushButton *DefaultButton() const { return m_add; }
    int ChosenRow() const { return m_chosenRow; }
    // Remembered folder and finishing options; without settings nothing is stored.
    void SetSettings(CBatchSettings *settings);
    // Places the controls for a window `growth` pixels larger than the default.
    void Grow(const QSize &growth) { m_anchors.Apply(growth); }
    void SetFrameAccurate(bool on) { m_frameMode = on; }
    bool FrameAccurate() const { return m_frameMode; }

private:
    void OnAdd();
    void OnRemove();
    void OnBrowse();
    void OnMove(int delta);
    void OnStart();

    CFileListView *m_list;
    QPushButton *m_add;
    QLineEdit *m_folder;
    QProgressBar *m_progress;
    QPushButton *m_start;
    int m_chosenRow = -1;
    bool m_frameMode = false;
    CResizeAnchors m_anchors;
    CBatchSettings *m_settings = nullptr;
};
