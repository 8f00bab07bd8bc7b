// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveBlockDlg.h"

#include "CBlockRows.h"
#include "CBlockSaver.h"
#include "CId3v2Builder.h"
#include "CMp3File.h"
#include "CSourceTags.h"
#include "COutputGuard.h"
#include "resource.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CSaveBlockDlg::CSaveBlockDlg(CMp3File *file, const std::vector<std::pair<int, int>> &blocks,
                             QWidget *parent)
    : QDialog(parent), m_file(file)
{
    setObjectName(QString::number(IDD_SAVE_BLOCK));
    setWindowTitle(QStringLiteral("保存区块为..."));

    auto *group = new QGroupBox(QStringLiteral("区块列表"), this);
    m_list = new QTreeWidget(group);
    m_list->setObjectName(QString::number(IDC_BLOCK_LIST));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels(CBlockRows::Headers());
    // One narrow number column and four equal columns; the minimum width is 50 + 4 × 70 + 24 =
    // 354, so all five fit with 24 pixels to spare.
    const int widths[] = {50, 70, 70, 70, 70};
    for (int c = 0; c < 5; ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->setMinimumWidth(50 + 4 * 70 + 24);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);

    const CBlockRows rows(file);
    int k = 1;
    // Each (first, end) pair becomes a SegmentRecord and a list row in the same order, so
    // top-level row r of the list is m_blocks[r], which OnSave and StartSave index by; the rows
    // are labelled from 1.
    for (const auto &[first, end] : blocks) {
        m_blocks.emplace_back(first, end, true);
        new QTreeWidgetItem(m_list, rows.Row(k++, first, end));
    }

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QString::number(IDC_BLOCK_PROGRESS));
    m_bar->setTextVisible(false);
    // A range of 0 ... 1 at value 0 shows an empty bar before any save; a range of 0 ... 0 would
    // show a busy bar.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_save = new QPushButton(QStringLiteral("保存为(&S)"), this);
    m_save->setObjectName(QString::number(IDC_BLOCK_SAVE));
    m_close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_close->setObjectName(QString::number(IDCANCEL));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_bar, 1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &CSaveBlockDlg::OnSave);
    // Close goes through the reject override below, so it cannot close the dialog while a block is
    // being written.
    connect(m_close, &QPushButton::clicked, this, &CSaveBlockDlg::reject);
}

CSaveBlockDlg::~CSaveBlockDlg() = default;

void CSaveBlockDlg::OnSave()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("错误"),
                              QStringLiteral("请您在点击保存按钮前选择一个区块！"));
        return;
    }
    // With several rows selected the first one in the list counts.
    int row = m_list->topLevelItemCount();
    // row starts above every valid index, and taking the smallest index keeps the topmost selected
    // row; with rows 3 and 1 selected, row becomes 1.
    for (QTreeWidgetItem *item : selected)
        row = std::min(row, m_list->indexOfTopLevelItem(item));

    const QString source =
            m_file ? QFile::decodeName(QByteArray::fromStdString(m_file->FileName())) : QString();
    // The save dialog opens in the folder of the open source file.
    QFileDialog dialog(this, QString(), QFileInfo(source).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A typed name without an extension gets ".MP3" appended by the dialog.
    dialog.setDefaultSuffix(QStringLiteral("MP3"));
    dialog.setNameFilters({QStringLiteral("MP3 文件(*.MP3)"), QStringLiteral("任何文件(*.*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    StartSave(row, dialog.selectedFiles().first());
}

QByteArray CSaveBlockDlg::BlockTag(int row)
{
    // The default options carry version 0, so by default no tag is built.
    if (m_id3v2.version == 0 || row < 0 || row >= int(m_blocks.size()))
        return {};
    // The source's tags are read once, on the first call, and kept for later saves from this
    // dialog.
    if (!m_sourceTags && m_file)
        m_sourceTags = std::make_shared<const CSourceTags>(CSourceTags::Read(m_file->FileName()));
    TagTexts texts = m_sourceTags ? m_sourceTags->Texts() : TagTexts();
    texts.title.clear(); // a block is not the whole source
    // Track numbers count from 1 over all listed blocks: row 2 of 5 blocks gives track 3 and a
    // count of 5.
    texts.track = row + 1;
    texts.trackCount = int(m_blocks.size());
    return CId3v2Builder::Render(texts, m_sourceTags ? m_sourceTags->Id3v2Bytes() : QByteArray(),
                                 m_id3v2);
}

bool CSaveBlockDlg::StartSave(int row, const QString &path)
{
    // A second save while one runs, or a row outside the list, is refused without a message.
    if (m_saver || row < 0 || row >= int(m_blocks.size()))
        return false;
    const QString source =
            m_file ? QFile::decodeName(QByteArray::fromStdString(m_file->FileName())) : QString();
    // The clash check comes before anything is disabled, so a refused path leaves the dialog
    // usable.
    if (COutputGuard::SameFile(path, source)) {
        QMessageBox::critical(this, QStringLiteral("错误"), COutputGuard::SourceClashMessage(path));
        return false;
    }
    m_current = m_blocks[size_t(row)];
    m_outputPath = path;
    // The controls are disabled before the saver exists, so no second save or close can start
    // meanwhile.
    SetControlsEnabled(false);
    m_saver = std::make_unique<CBlockSaver>(m_file, m_current.start, m_current.end, path, m_exact);
    // The tag is built and handed to the saver before Resume starts the work.
    m_saver->SetLeader(BlockTag(row));
    // With a blocking queued connection, the worker waits at each report until the bar has been
    // updated in the dialog's thread. Finished is queued, so OnFinished runs in the dialog's
    // thread.
    connect(m_saver.get(), &CBlockSaver::Progress, this, &CSaveBlockDlg::OnProgress,
            Qt::BlockingQueuedConnection);
    connect(m_saver.get(), &CBlockSaver::Finished, this, &CSaveBlockDlg::OnFinished,
            Qt::QueuedConnection);
    m_saver->Resume();
    return true;
}

void CSaveBlockDlg::OnProgress(int done, int total)
{
    // A range of 0 ... 0 would make a busy bar; an empty block shows an empty bar instead.
    m_bar->setRange(0, std::max(total, 1));
    // An empty block (total 0) leaves the bar empty at range 0 ... 1.
    m_bar->setValue(total > 0 ? done : 0);
}

void CSaveBlockDlg::OnFinished(bool ok, const QString &error)
{
    // The thread has sent its last report; resetting joins it.
    const QString note = m_saver ? m_saver->Note() : QString();
    m_saver.reset();
    SetControlsEnabled(true);
    if (ok) {
        QString text = QStringLiteral("区块已保存！");
        if (!note.isEmpty())
            text += QLatin1Char('\n') + note;
        QMessageBox::information(this, QStringLiteral("信息"), text);
    } else {
        QMessageBox::critical(this, QStringLiteral("错误"),
                              QStringLiteral("区块未能保存：\n%1\n%2").arg(m_outputPath, error));
    }
    // OnProgress(0, 0) puts the bar back to empty at range 0 ... 1, ready for the next save.
    OnProgress(0, 0);
}

void CSaveBlockDlg::SetControlsEnabled(bool enabled)
{
    m_save->setEnabled(enabled);
    m_close->setEnabled(enabled);
    m_list->setEnabled(enabled);
}

void CSaveBlockDlg::reject()
{
    // While saving, this also refuses Escape and the window's close button, which both end in
    // reject.
    if (IsSaving())
        return;
    QDialog::reject();
}
