// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSilenceDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "CMp3File.h"

namespace {
// Runs the silence search as a dialog. The settings widgets feed CSilenceDetector::Settings,
// StartSearch measures levels on a std::thread, and the results come back to the GUI thread
// through queued calls to OnProgress and OnMeasured. After the first full measurement the levels
// are kept, so later searches with new settings only run Analyse again in ShowResult. m_detector
// owns the detector and m_worker the thread; StopWorker cancels and joins before the dialog closes
// or is destroyed, because the thread uses both the dialog and the detector. SetSearching decides
// which controls can be used while a search runs.
QDoubleSpinBox *SpinBox(double min, double max, double step, int decimals, const QString &suffix)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    return box;
}
} // namespace

CSilenceDlg::CSilenceDlg(const CMp3File &file, QWidget *parent) : QDialog(parent), m_file(file)
{
    setWindowTitle(QStringLiteral("查找静音"));

    // The threshold takes whole dB from -96 to -1; the minimum pause runs from 0.1 to 60 s in
    // tenths; the minimum piece runs from 1 to 36000 s.
    m_threshold = SpinBox(-96, -1, 1, 0, QStringLiteral(" dBFS"));
    m_minPause = SpinBox(0.1, 60, 0.1, 1, QStringLiteral(" 秒"));
    m_cutMiddle = new QRadioButton(QStringLiteral("静音的中间"));
    m_cutEnd = new QRadioButton(QStringLiteral("静音的结尾，声音前保留"));
    m_lead = SpinBox(0, 10, 0.1, 1, QStringLiteral(" 秒"));
    m_useMinPiece = new QCheckBox(QStringLiteral("片段至少长"));
    m_minPiece = SpinBox(1, 36000, 1, 0, QStringLiteral(" 秒"));
    // 60 s is shown when the option is first ticked; SetSettings keeps this value unless the
    // settings give a length.
    m_minPiece->setValue(60);

    auto *endRow = new QHBoxLayout;
    endRow->addWidget(m_cutEnd);
    endRow->addWidget(m_lead);
    endRow->addStretch();
    auto *pieceRow = new QHBoxLayout;
    pieceRow->addWidget(m_useMinPiece);
    pieceRow->addWidget(m_minPiece);
    pieceRow->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("静音阈值："), m_threshold);
    form->addRow(QStringLiteral("最短静音："), m_minPause);
    form->addRow(QStringLiteral("切割位置："), m_cutMiddle);
    form->addRow(QString(), endRow);
    form->addRow(QString(), pieceRow);

    m_start = new QPushButton(QStringLiteral("开始查找"));
    m_stop = new QPushButton(QStringLiteral("停止"));
    m_progress = new QProgressBar;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(m_start);
    runRow->addWidget(m_progress, 1);
    runRow->addWidget(m_stop);

    m_summary = new QLabel(QStringLiteral("尚未查找。"));
    m_summary->setWordWrap(true);
    m_useSuggestion = new QPushButton(QStringLiteral("使用建议阈值"));
    m_useSuggestion->hide();
    auto *summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(m_useSuggestion);
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("#"), QStringLiteral("静音开始"),
                             QStringLiteral("静音结束"), QStringLiteral("长度"),
                             QStringLiteral("分割点")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setMinimumHeight(160);

    m_replace = new QRadioButton(QStringLiteral("替换现有分割点"));
    m_add = new QRadioButton(QStringLiteral("添加到现有分割点"));
    m_replace->setChecked(true);
    // The two choices share the dialog with the cut position: each pair is a group of its own.
    auto *cutGroup = new QButtonGroup(this);
    cutGroup->addButton(m_cutMiddle);
    cutGroup->addButton(m_cutEnd);
    auto *choiceGroup = new QButtonGroup(this);
    choiceGroup->addButton(m_replace);
    choiceGroup->addButton(m_add);
    auto *choice = new QHBoxLayout;
    choice->addWidget(m_replace);
    choice->addWidget(m_add);
    choice->addStretch();

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("应用"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(runRow);
    layout->addLayout(summaryRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(choice);
    layout->addWidget(m_buttons);

    // Applies the defaults, then sets the enabled states; Apply stays off until a result with cuts
    // exists.
    SetSettings(CSilenceDetector::Settings());
    SetSearching(false);

    connect(m_start, &QPushButton::clicked, this, &CSilenceDlg::StartSearch);
    connect(m_stop, &QPushButton::clicked, this, &CSilenceDlg::CancelSearch);
    // These keep the lead and minimum piece boxes enabled together with their controls after the
    // user changes them.
    connect(m_cutEnd, &QRadioButton::toggled, m_lead, &QWidget::setEnabled);
    connect(m_useMinPiece, &QCheckBox::toggled, m_minPiece, &QWidget::setEnabled);
    // The suggestion is applied and the search rerun; once the levels are measured, this only
    // analyses them again.
    connect(m_useSuggestion, &QPushButton::clicked, this, [this] {
        m_threshold->setValue(m_result.suggestedDb);
        StartSearch();
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel goes through the overridden reject, so a running worker is stopped before the dialog
    // closes.
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CSilenceDlg::reject);
}

CSilenceDlg::~CSilenceDlg()
{
    // The worker captures `this`; joining here keeps it from running on after the dialog is gone.
    StopWorker();
}

CSilenceDetector::Settings CSilenceDlg::Settings() const
{
    CSilenceDetector::Settings s;
    s.thresholdDb = m_threshold->value();
    s.minPauseSeconds = m_minPause->value();
    s.cutAt = m_cutEnd->isChecked() ? CSilenceDetector::CutAt::End
                                    : CSilenceDetector::CutAt::Middle;
    s.leadSeconds = m_lead->value();
    // An unticked box gives 0, which Analyse takes as no minimum.
    s.minPieceSeconds = m_useMinPiece->isChecked() ? m_minPiece->value() : 0.0;
    return s;
}

void CSilenceDlg::SetSettings(const CSilenceDetector::Settings &s)
{
    m_threshold->setValue(s.thresholdDb);
    m_minPause->setValue(s.minPauseSeconds);
    (s.cutAt == CSilenceDetector::CutAt::End ? m_cutEnd : m_cutMiddle)->setChecked(true);
    m_lead->setValue(s.leadSeconds);
    m_lead->setEnabled(s.cutAt == CSilenceDetector::CutAt::End);
    m_useMinPiece->setChecked(s.minPieceSeconds > 0);
    // The value is set only when positive, so settings without a minimum keep the box's earlier
    // value.
    if (s.minPieceSeconds > 0)
        m_minPiece->setValue(s.minPieceSeconds);
    m_minPiece->setEnabled(s.minPieceSeconds > 0);
}

bool CSilenceDlg::ReplaceExisting() const
{
    return m_replace->isChecked();
}

void CSilenceDlg::SetReplaceExisting(bool replace)
{
    (replace ? m_replace : m_add)->setChecked(true);
}

void CSilenceDlg::SetSearching(bool searching)
{
    for (QWidget *w : {static_cast<QWidget *>(m_threshold), static_cast<QWidget *>(m_minPause),
                       static_cast<QWidget *>(m_cutMiddle), static_cast<QWidget *>(m_cutEnd),
                       static_cast<QWidget *>(m_useMinPiece), static_cast<QWidget *>(m_start)})
        w->setEnabled(!searching);
    // The lead and minimum piece boxes depend on their controls as well as on the searching state.
    m_lead->setEnabled(!searching && m_cutEnd->isChecked());
    m_minPiece->setEnabled(!searching && m_useMinPiece->isChecked());
    m_stop->setEnabled(searching);
    m_useSuggestion->setEnabled(!searching);
    // Apply needs a finished result with at least one cut.
    m_buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!searching && m_hasResult && !m_result.cuts.empty());
}

void CSilenceDlg::StartSearch()
{
    // A second start during a search does nothing.
    if (IsSearching())
        return;
    m_hasResult = false;
    m_result = CSilenceDetector::Result();
    m_list->clear();
    m_useSuggestion->hide();
    if (m_measured) {
        ShowResult(); // the levels are known: only the settings changed
        return;
    }
    m_stopRequested = false;
    // Each measuring run gets a new detector, so its cancel flag starts clear.
    m_detector = std::make_unique<CSilenceDetector>(m_file);
    m_progress->setValue(0);
    m_summary->setText(QStringLiteral("正在解码并查找静音…"));
    SetSearching(true);
    // The thread uses a raw pointer; m_detector keeps ownership and is reset only in OnMeasured,
    // after the join.
    CSilenceDetector *detector = m_detector.get();
    m_worker = std::thread([this, detector] {
        // This callback runs on a worker's calling thread: it only posts OnProgress to the
        // dialog's thread and always returns true, so stopping goes through Cancel instead.
        const bool complete = detector->MeasureLevels([this](int done, int total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { OnProgress(done, total); }, Qt::QueuedConnection);
            return true;
        });
        // Posted after MeasureLevels returns, so OnMeasured runs on the GUI thread with the thread
        // at its end.
        QMetaObject::invokeMethod(
            this, [this, complete] { OnMeasured(complete); }, Qt::QueuedConnection);
    });
}

void CSilenceDlg::CancelSearch()
{
    if (m_detector && IsSearching()) {
        // Marks a user stop, so OnMeasured discards the run even if the measuring finished before
        // the cancel arrived.
        m_stopRequested = true;
        m_detector->Cancel();
    }
}

void CSilenceDlg::reject()
{
    StopWorker();
    QDialog::reject();
}

void CSilenceDlg::StopWorker()
{
    // Without a thread there is nothing to stop; after a join the thread is no longer joinable.
    if (!m_worker.joinable())
        return;
    // Cancelling first lets MeasureLevels return, so the join does not wait for the whole file.
    m_detector->Cancel();
    m_worker.join();
}

void CSilenceDlg::OnProgress(int done, int total)
{
    // int64 keeps done * 100 from overflowing: 1024 of 4096 frames gives 25. Updates are shown
    // only while IsSearching holds.
    if (IsSearching() && total > 0)
        m_progress->setValue(static_cast<int>(int64_t(done) * 100 / total));
}

void CSilenceDlg::OnMeasured(bool complete)
{
    // StopWorker may already have joined the thread; otherwise the worker posted this as its last
    // step, so the join is short.
    if (m_worker.joinable())
        m_worker.join();
    if (!complete || m_stopRequested) {
        // m_measured stays false, so the next StartSearch measures again with a new detector.
        m_detector.reset();
        m_progress->setValue(0);
        m_summary->setText(QStringLiteral("查找已停止。"));
        SetSearching(false);
        emit SearchCancelled();
        return;
    }
    m_measured = true;
    m_progress->setValue(100);
    ShowResult();
}

QString CSilenceDlg::TimeText(int frame) const
{
    const double seconds = m_file.SecondsBefore(frame);
    // floor truncates to hundredths: 75.678 s gives 7567, shown as "1:15.67"; minutes do not wrap
    // into hours.
    const int64_t centis = static_cast<int64_t>(std::floor(seconds * 100.0));
    return QStringLiteral("%1:%2.%3")
        .arg(centis / 6000)
        .arg(centis / 100 % 60, 2, 10, QChar(u'0'))
        .arg(centis % 100, 2, 10, QChar(u'0'));
}

void CSilenceDlg::ShowResult()
{
    const CSilenceDetector::Settings settings = Settings();
    // The settings are read now, so a new analysis uses the widgets as they currently stand.
    m_result = m_detector->Analyse(settings);
    m_hasResult = true;
    m_list->clear();
    size_t c = 0;
    for (size_t i = 0; i < m_result.pauses.size(); ++i) {
        const CSilenceDetector::Pause &p = m_result.pauses[i];
        // Pauses and cuts are both ascending, so one cursor serves all rows: each pause gets the
        // first cut not before its start, shown only if it is no later than the pause's end.
        while (c < m_result.cuts.size() && m_result.cuts[c] < p.start)
            ++c;
        const bool hasCut = c < m_result.cuts.size() && m_result.cuts[c] <= p.end;
        // The length comes from the file's own time of each frame, not from frame counts.
        const double length = m_file.SecondsBefore(p.end) - m_file.SecondsBefore(p.start);
        auto *item = new QTreeWidgetItem(
            m_list, {QString::number(i + 1), TimeText(p.start), TimeText(p.end),
                     QStringLiteral("%1 秒").arg(length, 0, 'f', 2),
                     hasCut ? QStringLiteral("%1（帧 %2）").arg(TimeText(m_result.cuts[c]))
                                  .arg(m_result.cuts[c])
                            : QStringLiteral("—")});
        // Column 0 keeps the pause's start frame as user data.
        item->setData(0, Qt::UserRole, p.start);
    }
    if (m_result.pauses.empty()) {
        QString text = QStringLiteral("没有找到低于 %1 dBFS、至少 %2 秒的静音。")
                           .arg(settings.thresholdDb, 0, 'f', 0)
                           .arg(settings.minPauseSeconds, 0, 'f', 1);
        if (m_result.hasSuggestion) {
            text += QStringLiteral("文件中最安静的 %1 秒峰值为 %2 dBFS，可试试阈值 %3 dBFS。")
                        .arg(settings.minPauseSeconds, 0, 'f', 1)
                        .arg(m_result.quietestDb, 0, 'f', 1)
                        .arg(m_result.suggestedDb, 0, 'f', 0);
            m_useSuggestion->show();
        }
        m_summary->setText(text);
    } else {
        m_summary->setText(QStringLiteral("找到 %1 处静音，得到 %2 个分割点。")
                               .arg(m_result.pauses.size())
                               .arg(m_result.cuts.size()));
    }
    // Called after m_hasResult is set, so Apply reflects the cuts just found.
    SetSearching(false);
    // Emitted for every result, including new analyses of already measured levels.
    emit PausesFound();
}
