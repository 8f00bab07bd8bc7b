// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSplitBySizePage.h"

#include "BatchTexts.h"
#include "CBatchSettings.h"
#include "CBatchSplit.h"
#include "CChoosers.h"
#include "CDialogUnits.h"
#include "CEnginePath.h"
#include "CEnterSwallower.h"
#include "CFileListView.h"
#include "CFileTools.h"
#include "CFrameJobSink.h"
#include "CFrameProgressSink.h"
#include "CFrameSizeParts.h"
#include "CFrameSplit.h"
#include "CPageSink.h"
#include "CPartSize.h"
#include "CReplaceQuestion.h"
#include "CRowTexts.h"
#include "resource.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

CSplitBySizePage::CSplitBySizePage(QWidget *parent) : QWidget(parent), m_measurer(new CFileMeasurer(this))
{
    setObjectName(QString::number(IDD_SPLIT_BY_SIZE_PAGE));
    using U = CDialogUnits;
    // Three columns with their widths; column 2, the length, is the one the measurer fills in
    // later.
    m_list = new CFileListView({ { QStringLiteral("路径"), 330 }, { QStringLiteral("大小"), 100 },
                                 { QStringLiteral("长度"), 80 } },
                               this);
    U::Place(m_list, IDC_FILE_LIST, 7, 7, 292, 190);
    m_add = new QPushButton(QStringLiteral("添加"), this);
    U::Place(m_add, IDC_SIZE_ADD, 307, 49, 22, 14);
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    U::Place(remove, IDC_SIZE_REMOVE, 307, 79, 22, 14);

    auto *group = new QGroupBox(QStringLiteral("切割操作"), this);
    U::Place(group, 0, 7, 204, 322, 89);
    U::Static(this, QStringLiteral("每份大小:"), 8, 225);
    // The count box and its up-down are one spin box: the box is 1006, the up-down 1018.
    m_count = new QSpinBox(this);
    U::Place(m_count, IDC_SIZE_SPIN, 50, 223, 38, 14);
    // Zero is allowed in the box so that OnStart can refuse it with a message; wrapping takes the
    // up arrow from kSizeSpinMax back to 0.
    m_count->setRange(0, kSizeSpinMax);
    m_count->setWrapping(true);
    // The spin box's inner edit takes the count box's id as its object name, so both ids name a
    // control.
    m_count->findChild<QLineEdit *>()->setObjectName(QString::number(IDC_SIZE_COUNT));
    U::Static(this, QStringLiteral("MB/份"), 91, 226);
    U::Static(this, QStringLiteral("输出文件:"), 8, 248);
    m_folder = new QLineEdit(this);
    U::Place(m_folder, IDC_SIZE_FOLDER, 50, 245, 250, 14);
    auto *browse = new QPushButton(QStringLiteral("浏览"), this);
    U::Place(browse, IDC_SIZE_BROWSE, 307, 246, 22, 14);
    m_start = new QPushButton(QStringLiteral("开始切割"), this);
    QPushButton *start = m_start;
    U::Place(start, IDC_SIZE_RUN, 7, 272, 36, 14);
    m_progress = new QProgressBar(this);
    U::Place(m_progress, IDC_SIZE_PROGRESS, 49, 272, 253, 14);
    // The bar starts empty at 0 to 100 until a job sets its own range.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    connect(m_add, &QPushButton::clicked, this, &CSplitBySizePage::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CSplitBySizePage::OnRemove);
    connect(browse, &QPushButton::clicked, this, &CSplitBySizePage::OnBrowse);
    connect(start, &QPushButton::clicked, this, &CSplitBySizePage::OnStart);
    connect(m_list, &CFileListView::FilesDropped, this, &CSplitBySizePage::AddFiles);
    connect(m_measurer, &CFileMeasurer::Measured, this, &CSplitBySizePage::OnMeasured);
    CEnterSwallower::Install(this, { m_folder, m_count });
    // Must run after every control exists: only the direct children present now are recorded, at
    // their default places. Every control here is a child of the page, not of the group box, so
    // the anchors reach each one.
    m_anchors.AddAround(this, m_list);
}

void CSplitBySizePage::SetSettings(CBatchSettings *settings)
{
    m_settings = settings;
    // Without settings the folder box is not bound, and OnStart treats both finishing options as
    // on.
    if (m_settings)
        m_settings->BindFolder(m_folder, QStringLiteral("SplitBySize"));
}

void CSplitBySizePage::AddFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // The size is shown at once from the file system; the length cell stays empty until the
        // measurer answers.
        m_list->AppendRow({ path, CRowTexts::SizeText(uint64_t(QFileInfo(path).size())), QString() });
        MeasureRow(m_list->RowCount() - 1);
    }
}

void CSplitBySizePage::MeasureRow(int row)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    // The request's token is marked on the row's length column so that OnMeasured can find the row
    // again by token and path.
    CFileMeasurer::MarkPending(item, 2, m_measurer->Start(item->text(0), m_frameMode));
}

void CSplitBySizePage::SetFrameAccurate(bool on)
{
    // The same mode again measures nothing anew.
    if (on == m_frameMode)
        return;
    m_frameMode = on;
    // Requests of the other mode not yet begun are dropped; results of running ones find no row.
    m_measurer->DropQueued();
    // Every row is measured again under the new mode's rule.
    for (int row = 0; row < m_list->RowCount(); ++row)
        MeasureRow(row);
}

void CSplitBySizePage::OnMeasured(quint64 token, const CFileMeasurer::Result &result)
{
    // A row removed meanwhile is not found; the result is dropped.
    if (QTreeWidgetItem *item = CFileMeasurer::TakePending(m_list, token, result.path))
        item->setText(2, CRowTexts::DurationText(result.duration));
}

void CSplitBySizePage::OnAdd()
{
    AddFiles(CChoosers::ChooseFiles(this, QStringLiteral("mp3文件 (*.mp3)|*.mp3|所有支持文件|*.*|"), true));
}

void CSplitBySizePage::OnRemove()
{
    // No selected row: the list is unchanged and a message says so.
    if (!m_list->RemoveSelectedRows())
        CPageSink::ShowError(this, BatchTexts::NoRowSelected);
}

void CSplitBySizePage::OnBrowse()
{
    const QString folder = CChoosers::ChooseFolder(this);
    // A cancelled folder choice keeps the folder already typed.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void CSplitBySizePage::OnStart()
{
    // A job is running on some page; its button cancels through CPageSink, so no second job starts
    // from this click.
    if (CPageSink::Busy())
        return;
    // The bar is reset before the checks, so a refused start also clears the bar of the previous
    // job.
    m_progress->setValue(m_progress->minimum());
    const QString folder = m_folder->text();
    // Checked in order: empty list, empty folder, zero size; the first failure shows one message
    // and nothing runs.
    if (m_list->RowCount() == 0) {
        CPageSink::ShowError(this, BatchTexts::ListEmpty);
        return;
    }
    if (folder.isEmpty()) {
        CPageSink::ShowError(this, BatchTexts::OutputFolderEmpty);
        return;
    }
    const int megabytes = m_count->value();
    if (megabytes == 0) {
        CPageSink::ShowError(this, BatchTexts::SplitSizeZero);
        return;
    }
    const uint64_t partSize = CPartSize::FromMegabytes(uint64_t(megabytes));
    const std::string out = CEnginePath::ToEngine(folder);
    // The frame-accurate split asks its own replace question, with its own rule for how many parts
    // a file can give.
    if (m_frameMode) {
        StartFrames(out, partSize);
        return;
    }
    // With no settings the user is asked before files are replaced.
    CReplaceQuestion question(this, !m_settings || m_settings->AskBeforeReplace());
    std::vector<std::string> names;
    // Only sources the user did not skip; names holds their part names from the full list, handed
    // to the splitter so the written parts match the ones the question checked.
    const std::vector<std::string> sources = question.SplitSources(m_list->Paths(), out, partSize, &names);
    // Every source was skipped: no job starts and the bar stays reset.
    if (sources.empty())
        return;
    // The operation runs inside this handler: BeginJob turns the start button into a cancel button
    // and disables the rest of the window, and EndJob after Run gives the window back.
    CPageSink sink(this, m_progress);
    sink.BeginJob(m_start, folder, !m_settings || m_settings->ReportDetails());
    CBatchSplit::Run(sources, out, partSize, true, m_splitter, sink, names);
    sink.EndJob();
}

void CSplitBySizePage::StartFrames(const std::string &folder, uint64_t partSize)
{
    FrameSplitRequest request;
    request.mode = FrameSplitRequest::Mode::PartBytes;
    request.partBytes = int64_t(partSize);
    // The question looks at as many part numbers as a file could give.
    const std::vector<std::string> paths = m_list->Paths();
    std::vector<uint64_t> counts;
    // A frame part ends on the last whole frame that fits, so a file may give more parts than a
    // byte split would.
    for (const std::string &path : paths)
        counts.push_back(CFrameSizeParts::MostParts(CFileTools::FileSize(path), request.partBytes));
    CReplaceQuestion question(this, !m_settings || m_settings->AskBeforeReplace());
    std::vector<std::string> names;
    const std::vector<std::string> sources = question.SplitSources(paths, folder, counts, &names);
    if (sources.empty())
        return;
    CPageSink sink(this, m_progress);
    // The folder as typed is what the done message shows; the engine path is what the splitter
    // writes to.
    sink.BeginJob(m_start, m_folder->text(), !m_settings || m_settings->ReportDetails());
    CFrameJobSink frames(sink);
    // One entry of 1 for each kept source, sized after the skips so that it matches the list
    // passed to Run.
    CFrameProgressSink shown(sink, frames, std::vector<uint64_t>(sources.size(), 1));
    CFrameSplit::Run(sources, folder, request, shown, frames.Control(), nullptr, names);
    sink.EndJob();
}
