// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSplitByTimePage.h"

#include "BatchTexts.h"
#include "CBatchSettings.h"
#include "CBatchSplit.h"
#include "CChoosers.h"
#include "CDialogUnits.h"
#include "CEnginePath.h"
#include "CEnterSwallower.h"
#include "CFileListView.h"
#include "CFrameJobSink.h"
#include "CFrameProgressSink.h"
#include "CFrameSplit.h"
#include "CFrameTimeline.h"
#include "CPageSink.h"
#include "CPartSize.h"
#include "CReplaceQuestion.h"
#include "CRowTexts.h"
#include "CTimeEntry.h"
#include "resource.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Item data of column 0 in the frame-accurate mode: the file's length in timeline ticks and its
// number of audio frames.
constexpr int kTicksRole = Qt::UserRole;
constexpr int kFramesRole = Qt::UserRole + 1;

} // namespace

CSplitByTimePage::CSplitByTimePage(QWidget *parent) : QWidget(parent), m_measurer(new CFileMeasurer(this))
{
    // Names the page by its resource id number, as the constructor also does for the inner line
    // edit of the count box.
    setObjectName(QString::number(IDD_SPLIT_BY_TIME_PAGE));
    using U = CDialogUnits;
    // Three columns: path, size and length. Column 2 is the one that MarkPending and ApplyRow
    // write.
    m_list = new CFileListView({ { QStringLiteral("路径"), 330 }, { QStringLiteral("大小"), 100 },
                                 { QStringLiteral("长度"), 80 } },
                               this);
    U::Place(m_list, IDC_FILE_LIST, 7, 7, 292, 190);
    m_add = new QPushButton(QStringLiteral("添加"), this);
    U::Place(m_add, IDC_TIME_ADD, 307, 49, 22, 14);
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    U::Place(remove, IDC_TIME_REMOVE, 307, 79, 22, 14);

    auto *group = new QGroupBox(QStringLiteral("切割操作"), this);
    U::Place(group, 0, 7, 206, 322, 87);
    QWidget *countLabel = U::Static(this, QStringLiteral("每份时间:"), 8, 228);
    // The count box and its up-down are one spin box: the box is 1028, the up-down 1029.
    m_count = new QSpinBox(this);
    U::Place(m_count, IDC_TIME_SPIN, 50, 226, 38, 14);
    // Wrapping lets the up arrow go from kTimeSpinMax back to 0. A count that yields a part size
    // of 0 is refused only when a job starts.
    m_count->setRange(0, kTimeSpinMax);
    m_count->setWrapping(true);
    m_count->findChild<QLineEdit *>()->setObjectName(QString::number(IDC_TIME_COUNT));
    QWidget *countUnit = U::Static(this, QStringLiteral("秒/份"), 91, 229);
    // SetFrameAccurate shows or hides these three together. They start visible because m_frameMode
    // starts false.
    m_secondsRow = { countLabel, m_count, countUnit };
    U::Static(this, QStringLiteral("输出文件:"), 8, 249);
    m_folder = new QLineEdit(this);
    U::Place(m_folder, IDC_TIME_FOLDER, 50, 247, 247, 14);
    auto *browse = new QPushButton(QStringLiteral("浏览"), this);
    U::Place(browse, IDC_TIME_BROWSE, 307, 247, 22, 14);
    m_start = new QPushButton(QStringLiteral("开始切割"), this);
    QPushButton *start = m_start;
    U::Place(start, IDC_TIME_RUN, 7, 272, 36, 14);
    m_progress = new QProgressBar(this);
    U::Place(m_progress, IDC_TIME_PROGRESS, 49, 272, 251, 14);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    connect(m_add, &QPushButton::clicked, this, &CSplitByTimePage::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CSplitByTimePage::OnRemove);
    connect(browse, &QPushButton::clicked, this, &CSplitByTimePage::OnBrowse);
    connect(start, &QPushButton::clicked, this, &CSplitByTimePage::OnStart);
    // Dropped files take the same path as chosen ones, so each one becomes the new reference.
    connect(m_list, &CFileListView::FilesDropped, this, &CSplitByTimePage::AddFiles);
    connect(m_measurer, &CFileMeasurer::Measured, this, &CSplitByTimePage::OnMeasured);
    m_anchors.AddAround(this, m_list);

    // The frame-accurate mode's row, in the place of the seconds row: a part length typed as
    // seconds or mm:ss, or a number of equal parts. Added after the anchors above so that the
    // length box keeps its width.
    m_byLength = new QRadioButton(QStringLiteral("每份时长"), this);
    U::Place(m_byLength, IDC_TIME_BY_LENGTH, 8, 226, 46, 14);
    m_partLength = new QLineEdit(QStringLiteral("60"), this);
    U::Place(m_partLength, IDC_TIME_LENGTH, 56, 226, 46, 14);
    QWidget *hint = U::Static(this, QStringLiteral("秒 或 分:秒"), 106, 229);
    m_byParts = new QRadioButton(QStringLiteral("平均分成"), this);
    U::Place(m_byParts, IDC_TIME_BY_PARTS, 172, 226, 44, 14);
    m_parts = new QSpinBox(this);
    U::Place(m_parts, IDC_TIME_PARTS, 218, 226, 38, 14);
    m_parts->setRange(1, CTimeEntry::kMaxEqualParts);
    m_parts->setValue(2);
    QWidget *unit = U::Static(this, QStringLiteral("份"), 259, 229);
    // Only m_byLength's toggled signal is connected. The two radio buttons share a parent and are
    // auto-exclusive, so checking either one flips it, and exactly one of the length box and the
    // parts box stays enabled.
    m_byLength->setChecked(true);
    m_parts->setEnabled(false);
    connect(m_byLength, &QRadioButton::toggled, this, [this](bool on) {
        m_partLength->setEnabled(on);
        m_parts->setEnabled(!on);
    });
    m_frameRow = { m_byLength, m_partLength, hint, m_byParts, m_parts, unit };
    // Each frame-row control follows the bottom edge vertically only. Each starts hidden, matching
    // the initial proportional mode.
    for (QWidget *w : std::as_const(m_frameRow)) {
        m_anchors.Add(w, CResizeAnchors::MoveY);
        w->hide();
    }
    CEnterSwallower::Install(this, { m_folder, m_count, m_partLength, m_parts });
}

void CSplitByTimePage::SetFrameAccurate(bool on)
{
    // A repeated call would drop queued work and measure every row again for nothing.
    if (on == m_frameMode)
        return;
    m_frameMode = on;
    for (QWidget *w : std::as_const(m_secondsRow))
        w->setVisible(!on);
    for (QWidget *w : std::as_const(m_frameRow))
        w->setVisible(on);
    // Requests of the other mode not yet begun are dropped; results of running ones find no row.
    m_measurer->DropQueued();
    // Each row gets a fresh request under the new mode's rule. MeasureRow overwrites the row's
    // pending token, so a late result carrying the old token finds no row.
    for (int row = 0; row < m_list->RowCount(); ++row)
        MeasureRow(row);
}

void CSplitByTimePage::MeasureRow(int row)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    // Start returns the request's token, which is stored in the item. Column 2 shows the
    // placeholder until the result with that token arrives.
    CFileMeasurer::MarkPending(item, 2, m_measurer->Start(item->text(0), m_frameMode));
}

void CSplitByTimePage::OnMeasured(quint64 token, const CFileMeasurer::Result &result)
{
    // The reference keeps its measure even when its row was removed meanwhile.
    if (token == m_referenceToken && result.path == m_referencePath)
        ApplyReference(result);
    // TakePending yields the item only while it still waits for this token and path. Removed rows
    // and superseded requests give null, and the result is dropped.
    if (QTreeWidgetItem *item = CFileMeasurer::TakePending(m_list, token, result.path))
        ApplyRow(item, result);
}

void CSplitByTimePage::ApplyRow(QTreeWidgetItem *item, const CFileMeasurer::Result &result)
{
    if (result.frameMode) {
        // StartFrames reads the ticks and frame count to count parts. They are stored only from
        // frame-mode results.
        item->setData(0, kTicksRole, qlonglong(result.frames.Ticks()));
        item->setData(0, kFramesRole, result.frames.Frames());
    }
    // Hundredths() is 64-bit, so it is clamped to UINT32_MAX before the narrowing cast. A huge
    // length then shows as the maximum instead of wrapping.
    item->setText(2, CRowTexts::DurationText(uint32_t(std::min<int64_t>(result.Hundredths(), UINT32_MAX))));
}

void CSplitByTimePage::ApplyReference(const CFileMeasurer::Result &result)
{
    // Clearing the token stops a later worker result from applying the reference again.
    m_referenceToken = 0;
    m_referenceMeasured = true;
    m_referenceHundredths = result.duration;
    // Whole seconds by truncation: 12345 hundredths give 123 s. Anything under 100 hundredths
    // gives 0, which OnStart refuses.
    m_referenceSeconds = result.duration / 100;
    m_referenceFreeFormat = result.freeFormat;
}

void CSplitByTimePage::MeasureReference(const QString &path)
{
    m_referenceSet = true;
    m_referencePath = path;
    m_referenceSize = uint64_t(QFileInfo(path).size());
    // Measured at once under the proportional rule (false). Used when a job starts before the
    // worker's result has come.
    ApplyReference(CFileMeasurer::MeasureNow(path, false));
}

void CSplitByTimePage::SetSettings(CBatchSettings *settings)
{
    m_settings = settings;
    if (m_settings) {
        m_settings->BindFolder(m_folder, QStringLiteral("SplitByTime"));
        // The part length of both modes comes back as it was left.
        m_settings->BindValue(m_count, QStringLiteral("SecondsPerPart"));
        m_settings->BindValue(m_partLength, QStringLiteral("PartLength"));
    }
}

void CSplitByTimePage::AddFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // The size is shown at once. The length text starts empty, and MeasureRow puts its
        // placeholder there straight away.
        m_list->AppendRow({ path, CRowTexts::SizeText(uint64_t(QFileInfo(path).size())), QString() });
        MeasureRow(m_list->RowCount() - 1);
        // Every file in turn overwrites the reference, so after the loop it is the last path. It
        // stays marked unmeasured until a result or MeasureReference fills it.
        m_referenceSet = true;
        m_referenceMeasured = false;
        m_referencePath = path;
        m_referenceToken = 0;
        // In the frame-accurate mode each file is measured on its own frames; the reference of
        // the other mode is only noted, and measured when that mode needs it. Else the row's
        // measure is the reference's.
        if (!m_frameMode) {
            m_referenceSize = uint64_t(QFileInfo(path).size());
            // The reference shares the row's own request, so one worker result fills both the row
            // and the reference in OnMeasured.
            m_referenceToken = CFileMeasurer::PendingToken(m_list->topLevelItem(m_list->RowCount() - 1));
        }
    }
}

void CSplitByTimePage::OnAdd()
{
    AddFiles(CChoosers::ChooseFiles(this, QStringLiteral("mp3文件 (*.mp3)|*.mp3|"), true));
}

void CSplitByTimePage::OnRemove()
{
    if (!m_list->RemoveSelectedRows())
        CPageSink::ShowError(this, BatchTexts::NoRowSelected);
}

void CSplitByTimePage::OnBrowse()
{
    const QString folder = CChoosers::ChooseFolder(this);
    // An empty string from the folder chooser leaves the box unchanged.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void CSplitByTimePage::OnStart()
{
    // While another job runs, a click does nothing at all, not even resetting the progress bar.
    if (CPageSink::Busy())
        return;
    // The bar is reset before validation, so a refused start also clears the last job's progress.
    m_progress->setValue(m_progress->minimum());
    const QString folder = m_folder->text();
    if (m_list->RowCount() == 0) {
        CPageSink::ShowError(this, BatchTexts::ListEmpty);
        return;
    }
    if (!m_referenceSet || folder.isEmpty()) {
        CPageSink::ShowError(this, BatchTexts::OutputFolderEmpty);
        return;
    }
    // The frame-accurate mode checks its own input and needs no reference measure.
    if (m_frameMode) {
        StartFrames(folder);
        return;
    }
    // This covers a reference whose worker result has not arrived, or one added in the
    // frame-accurate mode. It is measured here at once, so the job does not wait for the worker.
    if (!m_referenceMeasured)
        MeasureReference(m_referencePath);
    // A reference file without measurable time (no frame, free format, or under one second)
    // gives no proportion of bytes to seconds.
    if (m_referenceFreeFormat) {
        CPageSink::ShowError(this, QString::fromUtf8(BatchTexts::FreeFormatRefused) + QLatin1Char('\n') + m_referencePath);
        return;
    }
    if (m_referenceSeconds == 0) {
        CPageSink::ShowError(this, BatchTexts::SplitNoReferenceDuration);
        return;
    }
    // Bytes per part come from the reference's bytes-to-seconds proportion, e.g. a 4,800,000-byte,
    // 240 s reference is 20,000 bytes per second. The one byte size is passed for every listed
    // file.
    m_partSize = CPartSize::FromSeconds(uint64_t(m_count->value()), m_referenceSeconds, m_referenceSize);
    if (m_partSize == 0) {
        CPageSink::ShowError(this, BatchTexts::SplitTimeZero);
        return;
    }
    const std::string out = CEnginePath::ToEngine(folder);
    // Without settings, the replace question is always asked and details are always reported.
    CReplaceQuestion question(this, !m_settings || m_settings->AskBeforeReplace());
    std::vector<std::string> names;
    // SplitSources gives the sources to process and fills their output names. An empty result
    // means nothing is left to do, so no job starts.
    const std::vector<std::string> sources = question.SplitSources(m_list->Paths(), out, m_partSize, &names);
    if (sources.empty())
        return;
    CPageSink sink(this, m_progress);
    // BeginJob is given the start button, and EndJob follows Run directly. Run reuses the page's
    // m_splitter.
    sink.BeginJob(m_start, folder, !m_settings || m_settings->ReportDetails());
    CBatchSplit::Run(sources, out, m_partSize, true, m_splitter, sink, names);
    sink.EndJob();
}

void CSplitByTimePage::StartFrames(const QString &folder)
{
    // The request keeps its defaults except for what the chosen radio button sets. Only the parts
    // branch changes the mode.
    FrameSplitRequest request;
    if (m_byLength->isChecked()) {
        // ParsePartLength returns an empty string on success and the refusal text otherwise. Focus
        // returns to the box for correction.
        const std::string refused = CTimeEntry::ParsePartLength(m_partLength->text().toStdString(), request.partHundredths);
        if (!refused.empty()) {
            CPageSink::ShowError(this, QString::fromStdString(refused));
            m_partLength->setFocus();
            return;
        }
    } else {
        request.mode = FrameSplitRequest::Mode::EqualParts;
        request.parts = m_parts->value();
    }
    // The parts each file will get, from its measured length, for the replace question; rows
    // still being measured are measured at once.
    for (int row = 0; row < m_list->RowCount(); ++row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        // The token is cleared before measuring at once, so the worker's later result finds no
        // pending row and cannot overwrite this one.
        if (CFileMeasurer::PendingToken(item) != 0) {
            item->setData(0, CFileMeasurer::kTokenRole, quint64(0));
            ApplyRow(item, CFileMeasurer::MeasureNow(item->text(0), true));
        }
    }
    const std::vector<std::string> paths = m_list->Paths();
    std::vector<uint64_t> counts;
    // Part length in timeline ticks. It is computed in EqualParts mode too, but read only for
    // PartLength.
    const int64_t step = request.partHundredths * CFrameTimeline::kTicksPerHundredth;
    for (int row = 0; row < m_list->RowCount(); ++row) {
        const QTreeWidgetItem *item = m_list->topLevelItem(row);
        const int64_t ticks = item->data(0, kTicksRole).toLongLong();
        const int frames = item->data(0, kFramesRole).toInt();
        // A row without frames is counted as 0 parts.
        if (frames <= 0)
            counts.push_back(0);
        else if (request.mode == FrameSplitRequest::Mode::PartLength)
            counts.push_back(uint64_t((ticks + step - 1) / step));
        else
            counts.push_back(uint64_t(std::min(request.parts, frames)));
    }
    const std::string out = CEnginePath::ToEngine(folder);
    CReplaceQuestion question(this, !m_settings || m_settings->AskBeforeReplace());
    std::vector<std::string> names;
    // Here the question gets each file's own part count instead of one byte size.
    const std::vector<std::string> sources = question.SplitSources(paths, out, counts, &names);
    if (sources.empty())
        return;
    CPageSink sink(this, m_progress);
    sink.BeginJob(m_start, folder, !m_settings || m_settings->ReportDetails());
    CFrameJobSink frames(sink);
    // One progress unit per source. frames is the sink that CFrameSplit reports into and takes its
    // control from.
    CFrameProgressSink shown(sink, frames, std::vector<uint64_t>(sources.size(), 1));
    CFrameSplit::Run(sources, out, request, shown, frames.Control(), nullptr, names);
    sink.EndJob();
}
