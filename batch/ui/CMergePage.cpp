// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMergePage.h"

#include "BatchTexts.h"
#include "CBatchSettings.h"
#include "CChoosers.h"
#include "CDialogUnits.h"
#include "CEnginePath.h"
#include "CEnterSwallower.h"
#include "CFileListView.h"
#include "CFileTools.h"
#include "CFrameJobSink.h"
#include "CFrameProgressSink.h"
#include "CFrameMerge.h"
#include "CMerger.h"
#include "CPageSink.h"
#include "CReplaceQuestion.h"
#include "CRowTexts.h"
#include "resource.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

CMergePage::CMergePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(IDD_MERGE_PAGE));
    using U = CDialogUnits;
    // Path column 385 px and size column 125 px; the path column then takes whatever width the
    // size column leaves.
    m_list = new CFileListView({ { QStringLiteral("路径"), 385 }, { QStringLiteral("大小"), 125 } }, this);
    U::Place(m_list, IDC_FILE_LIST, 7, 7, 292, 190);
    m_add = new QPushButton(QStringLiteral("添加"), this);
    U::Place(m_add, IDC_MERGE_ADD, 307, 52, 22, 14);
    auto *up = new QPushButton(QStringLiteral("上移"), this);
    U::Place(up, IDC_MERGE_UP, 307, 78, 22, 14);
    auto *down = new QPushButton(QStringLiteral("下移"), this);
    U::Place(down, IDC_MERGE_DOWN, 307, 104, 22, 14);
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    U::Place(remove, IDC_MERGE_REMOVE, 307, 130, 22, 14);

    auto *group = new QGroupBox(QStringLiteral("合并操作"), this);
    U::Place(group, 0, 7, 204, 322, 89);
    U::Static(this, QStringLiteral("输出文件:"), 7, 231);
    m_folder = new QLineEdit(this);
    U::Place(m_folder, IDC_MERGE_FOLDER, 51, 229, 247, 14);
    auto *browse = new QPushButton(QStringLiteral("浏览"), this);
    U::Place(browse, IDC_MERGE_BROWSE, 305, 228, 24, 14);
    m_start = new QPushButton(QStringLiteral("开始合并"), this);
    QPushButton *start = m_start;
    U::Place(start, IDC_MERGE_RUN, 7, 263, 35, 14);
    m_progress = new QProgressBar(this);
    U::Place(m_progress, IDC_MERGE_PROGRESS, 51, 262, 248, 14);
    // A 0..100 bar with no text; during a job the sinks reset its range and turn its "file x/y n%"
    // text on.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    // m_chosenRow follows the first selected row (-1 when none); OnMove reads it instead of asking
    // the list.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_chosenRow = m_list->FirstSelectedRow(); });
    connect(m_add, &QPushButton::clicked, this, &CMergePage::OnAdd);
    connect(up, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(down, &QPushButton::clicked, this, [this] { OnMove(+1); });
    connect(remove, &QPushButton::clicked, this, &CMergePage::OnRemove);
    connect(browse, &QPushButton::clicked, this, &CMergePage::OnBrowse);
    connect(start, &QPushButton::clicked, this, &CMergePage::OnStart);
    // Dropped files go through the same AddFiles as the Add button, so they are appended in drop
    // order.
    connect(m_list, &CFileListView::FilesDropped, this, &CMergePage::AddFiles);
    CEnterSwallower::Install(this, { m_folder });
    m_anchors.AddAround(this, m_list);
}

void CMergePage::SetSettings(CBatchSettings *settings)
{
    m_settings = settings;
    // The folder box is bound under the key "Merge"; a null settings pointer leaves the box
    // unbound.
    if (m_settings)
        m_settings->BindFolder(m_folder, QStringLiteral("Merge"));
}

void CMergePage::AddFiles(const QStringList &paths)
{
    // One row per path: the path and its size text, in the order given; QFileInfo gives size 0 for
    // a file it cannot find, so such a path still gets a row.
    for (const QString &path : paths)
        m_list->AppendRow({ path, CRowTexts::SizeText(uint64_t(QFileInfo(path).size())) });
}

void CMergePage::OnAdd()
{
    AddFiles(CChoosers::ChooseFiles(this, QStringLiteral("mp3文件 (*.mp3)|*.mp3|"), true));
}

void CMergePage::OnRemove()
{
    if (!m_list->RemoveSelectedRows())
        CPageSink::ShowError(this, BatchTexts::NoRowSelected);
}

void CMergePage::OnBrowse()
{
    const QString folder = CChoosers::ChooseFolder(this);
    // An empty result means the chooser was left without a choice; the old folder text stays.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void CMergePage::OnMove(int delta)
{
    // Focus goes back to the list even when nothing is moved.
    m_list->setFocus();
    if (m_chosenRow < 0)
        return;
    // With 5 rows, row 4 cannot move down (+1) and row 0 cannot move up (-1); both cases show a
    // warning and leave the list as it is.
    const bool atEdge = delta < 0 ? m_chosenRow == 0 : m_chosenRow == m_list->RowCount() - 1;
    if (atEdge) {
        CPageSink::Show(this, { delta < 0 ? BatchTexts::AlreadyFirstRow : BatchTexts::AlreadyLastRow,
                                BatchTexts::ProgramName, BatchIcon::Warning, false });
        return;
    }
    // MoveRow selects the moved row, and the selection signal already sets m_chosenRow; the
    // assignment below keeps it at the target either way.
    const int target = m_chosenRow + delta;
    m_list->MoveRow(m_chosenRow, delta);
    m_chosenRow = target;
}

void CMergePage::OnStart()
{
    // One job at a time in the whole program: during a job the start button is the cancel button
    // and events are pumped, so this click handler still runs and must return.
    if (CPageSink::Busy())
        return;
    // The bar is reset before the checks, so a refused start leaves no old progress showing.
    m_progress->setValue(m_progress->minimum());
    const QString folder = m_folder->text();
    if (m_list->RowCount() == 0) {
        CPageSink::ShowError(this, BatchTexts::ListEmpty);
        return;
    }
    // An empty folder skips Prepare and the replace question; the empty path goes to the job as it
    // is.
    std::string out = CEnginePath::ToEngine(folder);
    if (!out.empty()) {
        // A trailing slash is trimmed except on a lone "/": "/music/" becomes "/music".
        if (out.size() > 1 && out.back() == '/')
            out.pop_back();
        // The folder is made, and a list that holds merge.mp3 itself (or a file that cannot be
        // read or holds no frame) is refused before anything is asked.
        if (const CBatchMessage refused = CMerger::Prepare(m_list->Paths(), out); !refused.text.empty()) {
            CPageSink::Show(this, refused);
            return;
        }
        // Asks before replacing unless the settings turn that off; without settings it always
        // asks.
        CReplaceQuestion question(this, !m_settings || m_settings->AskBeforeReplace());
        // Only the one output, merge.mp3 in the folder, is checked; declining ends the start here.
        if (!question.MayReplace(CReplaceQuestion::Existing({ CEnginePath::FromEngine(CMerger::OutputPath(out)) })))
            return;
    }
    CPageSink sink(this, m_progress);
    // The last argument makes the bar count files started rather than done.
    sink.BeginJob(m_start, folder, !m_settings || m_settings->ReportDetails(), true);
    if (m_frameMode) {
        // The output grows input by input: the bar counts the inputs by their sizes.
        const std::vector<std::string> paths = m_list->Paths();
        // Negative sizes are clamped to 0; if every size is 0, CFrameProgressSink gives each input
        // an equal share.
        std::vector<uint64_t> sizes;
        for (const std::string &path : paths)
            sizes.push_back(uint64_t(std::max<qint64>(
                0, QFileInfo(CEnginePath::FromEngine(path)).size())));
        // frames wraps the page sink; shown sends progress to the page and passes everything else
        // on to frames. With inputs of 3 MB and 1 MB the first input covers 75% of the job's
        // steps.
        CFrameJobSink frames(sink);
        CFrameProgressSink shown(sink, frames, sizes, true);
        CFrameMerge::Run(paths, out, shown, frames.Control());
    } else {
        CMerger::Run(m_list->Paths(), out, sink);
    }
    // Gives back the disabled controls and the button's text, and shows the cancelled box; the
    // destructor would also do this if it were skipped.
    sink.EndJob();
}
