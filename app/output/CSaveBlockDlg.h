// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog 169 "保存区块为...": lists the blocks between the cut points with their times and
// sizes and writes the chosen one (with the ID3v2 tag the settings ask for, no ID3v1 tag) to a
// file the user names. It owns its copy of the block list and the running CBlockSaver; the
// CMp3File belongs to the main window.

#include <QDialog>

#include <memory>
#include <utility>
#include <vector>

#include "SaveJob.h"

class CBlockSaver;
class CMp3File;
class CSourceTags;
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
    // The ID3v2 tag of a written block (default: none): the source's texts and frames, track
    // "n/N" for block n of N.
    void SetTagOptions(const Id3v2Options &options) { m_id3v2 = options; }
    // The ID3v2 tag block `row` gets (empty when none is written).
    QByteArray BlockTag(int row);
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
    Id3v2Options m_id3v2{0, true};
    std::shared_ptr<const CSourceTags> m_sourceTags;
};
