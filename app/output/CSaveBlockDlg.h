// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog 169 "保存区块为...": lists the blocks between the cut points with their times and
// sizes and writes the chosen one, without a tag, to a file the user names. It owns its copy of
// the block list and the running CBlockSaver; the CMp3File belongs to the main window.

#include <QDialog>

#include <memory>
#include <utility>
#include <vector>

#include "SaveJob.h"

class CBlockSaver;
class CMp3File;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CSaveBlockDlg final : public QDialog {
    Q_OBJECT
public:
    // blocks: (first, end) pairs read as frames first ... end - 1.
    CSaveBlockDlg(CMp3File *file, const std::vector<std::pair<int, int>> &blocks,
                  QWidget *parent = nullptr);
    ~CSaveBlockDlg() override;

    // Blocks are written as exact pieces (own header frame, sample-exact) when on; plain copies
    // of the frames when off (the default).
    void SetExactCuts(bool on) { m_exact = on; }
    bool IsSaving() const { return m_saver != nullptr; }
    // Starts writing the block of `row` to `path`; false (with a message) when refused.
    bool StartSave(int row, const QString &path);

    void reject() override; // refused while a block is being written

private:
    void OnSave();
    void OnProgress(int done, int total);
    void OnFinished(bool ok, const QString &error);
    void SetControlsEnabled(bool enabled);

    CMp3File *m_file;
    std::vector<SegmentRecord> m_blocks;
    SegmentRecord m_current;
    QString m_outputPath;
    QTreeWidget *m_list;
    QProgressBar *m_bar;
    QPushButton *m_save;
    QPushButton *m_close;
    std::unique_ptr<CBlockSaver> m_saver;
    bool m_exact = false;
};
