// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCutRangePage.h"

#include "BatchTexts.h"
#include "CBatchSettings.h"
#include "CChoosers.h"
#include "CCutRange.h"
#include "CDialogUnits.h"
#include "CEnginePath.h"
#include "CEnterSwallower.h"
#include "CFrameCut.h"
#include "CFrameJobSink.h"
#include "CFrameProgressSink.h"
#include "CPageSink.h"
#include "CPreviewPlayer.h"
#include "CReplaceQuestion.h"
#include "CSliderJumpStyle.h"
#include "CTimeEntry.h"
#include "CTimeText.h"
#include "FrameTexts.h"
#include "resource.h"

#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

// Builds every control at its dialog-unit place and wires the signals; nothing plays or is
// measured until SetSource. The timer and the measurer are children of the page, so Qt deletes
// them with it.
CCutRangePage::CCutRangePage(QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_measurer(new CFileMeasurer(this))
{
    setObjectName(QString::number(IDD_CUT_RANGE_PAGE));
    using U = CDialogUnits;
    // Creates a page-owned button and places it by dialog units, so each button below takes one
    // line.
    const auto button = [this](const QString &text, int id, int x, int y, int w, int h) {
        auto *b = new QPushButton(text, this);
        U::Place(b, id, x, y, w, h);
        return b;
    };
    U::Static(this, QStringLiteral("打开文件"), 6, 31);
    m_source = new QLineEdit(this);
    U::Place(m_source, IDC_CUT_SOURCE, 44, 28, 254, 14);
    m_source->setReadOnly(true);
    m_browseSource = button(QStringLiteral("浏览"), IDC_CUT_BROWSE_SOURCE, 305, 27, 24, 14);
    U::Static(this, QStringLiteral("输出文件"), 6, 65);
    m_folder = new QLineEdit(this);
    U::Place(m_folder, IDC_CUT_FOLDER, 44, 63, 254, 14);
    QPushButton *browseFolder = button(QStringLiteral("浏览"), IDC_CUT_BROWSE_FOLDER, 306, 63, 24, 14);
    // The source's playing time, once a source is chosen.
    m_length = new QLabel(this);
    U::Place(m_length, IDC_CUT_LENGTH, 44, 44, 254, 10);

    m_slider = new QSlider(Qt::Horizontal, this);
    U::Place(m_slider, IDC_CUT_SLIDER, 2, 104, 327, 15);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // An empty range until ApplyLength sets it to the measured length in hundredths of a second.
    m_slider->setRange(0, 0);
    auto *jump = new CSliderJumpStyle;
    // QWidget::setStyle does not take ownership of the style, so the slider is made its parent and
    // deletes it.
    jump->setParent(m_slider);
    m_slider->setStyle(jump);
    m_play = button(QStringLiteral("播放"), IDC_CUT_PLAY, 6, 132, 28, 14);
    m_pause = button(QStringLiteral("暂停"), IDC_CUT_PAUSE, 66, 132, 28, 14);
    m_stop = button(QStringLiteral("停止"), IDC_CUT_STOP, 124, 132, 28, 14);
    m_time = new QLabel(QString::fromLatin1(CTimeText::kZero), this);
    U::Place(m_time, IDC_CUT_TIME, 276, 132, 53, 12);
    m_time->setAlignment(Qt::AlignCenter);

    auto *group = new QGroupBox(QStringLiteral("切割操作"), this);
    U::Place(group, 0, 6, 169, 323, 124);
    // Sent below all sibling widgets, so the frame never covers the controls placed over its area.
    group->lower();
    QPushButton *takeStart = button(QStringLiteral("开始时间"), IDC_CUT_TAKE_START, 6, 196, 35, 14);
    m_start = new QLineEdit(QString::fromLatin1(CTimeText::kZero), this);
    U::Place(m_start, IDC_CUT_START, 48, 196, 60, 13);
    QPushButton *takeEnd = button(QStringLiteral("结束时间"), IDC_CUT_TAKE_END, 6, 230, 35, 14);
    m_end = new QLineEdit(QString::fromLatin1(CTimeText::kZero), this);
    U::Place(m_end, IDC_CUT_END, 48, 230, 60, 13);
    m_cut = button(QStringLiteral("开始切割"), IDC_CUT_RUN, 6, 265, 35, 14);
    m_progress = new QProgressBar(this);
    U::Place(m_progress, IDC_CUT_PROGRESS, 48, 265, 275, 14);
    // A range of 0 to 1 standing at 0 draws an empty bar until a cut's sink drives it.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    // The player controls stay off until a source exists; SetSource enables Play through
    // ShowStopped.
    m_play->setEnabled(false);
    m_pause->setEnabled(false);
    m_stop->setEnabled(false);
    m_slider->setEnabled(false);

    // Every 10 ms OnTick copies the player's position into the time text and the slider.
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &CCutRangePage::OnTick);
    connect(m_browseSource, &QPushButton::clicked, this, &CCutRangePage::OnBrowseSource);
    connect(browseFolder, &QPushButton::clicked, this, &CCutRangePage::OnBrowseFolder);
    connect(m_play, &QPushButton::clicked, this, &CCutRangePage::OnPlay);
    connect(m_pause, &QPushButton::clicked, this, &CCutRangePage::OnPause);
    connect(m_stop, &QPushButton::clicked, this, &CCutRangePage::OnStop);
    connect(m_slider, &QSlider::sliderMoved, this, &CCutRangePage::OnSliderMoved);
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        // Held, the handle only moves the position; letting go plays from there.
        if (m_player && m_player->IsPlaying())
            m_player->Pause();
        OnSliderMoved(m_slider->sliderPosition());
    });
    // Groove clicks and keys step the slider; sliderPosition already holds the new place when this
    // signal comes, so the player seeks there.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int) { OnSliderMoved(m_slider->sliderPosition()); });
    // Mouse releases on the slider reach eventFilter, which starts playback from where the handle
    // stands.
    m_slider->installEventFilter(this);
    // Both buttons take the last position the page knows, in milliseconds, as set by ticks, a
    // pause, slider moves or a rewind.
    connect(takeStart, &QPushButton::clicked, this,
            [this] { m_start->setText(QString::fromStdString(CTimeText::FromMilliseconds(m_currentPosition))); });
    connect(takeEnd, &QPushButton::clicked, this,
            [this] { m_end->setText(QString::fromStdString(CTimeText::FromMilliseconds(m_currentPosition))); });
    connect(m_cut, &QPushButton::clicked, this, &CCutRangePage::OnCut);
    connect(m_measurer, &CFileMeasurer::Measured, this, &CCutRangePage::OnMeasured);

    CEnterSwallower::Install(this, { m_source, m_folder, m_start, m_end });

    // In a larger window these widgets widen with it, while the buttons and the time text at the
    // right edge shift along.
    for (QWidget *w : { static_cast<QWidget *>(m_source), static_cast<QWidget *>(m_folder),
                        static_cast<QWidget *>(m_slider), static_cast<QWidget *>(group),
                        static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_length) })
        m_anchors.Add(w, CResizeAnchors::GrowW);
    for (QWidget *w : { static_cast<QWidget *>(m_browseSource), static_cast<QWidget *>(browseFolder),
                        static_cast<QWidget *>(m_time) })
        m_anchors.Add(w, CResizeAnchors::MoveX);
}

// BindFolder ties the folder box to the settings under the CutRange name; a null pointer leaves
// the box unbound.
void CCutRangePage::SetSettings(CBatchSettings *settings)
{
    m_settings = settings;
    if (m_settings)
        m_settings->BindFolder(m_folder, QStringLiteral("CutRange"));
}

CCutRangePage::~CCutRangePage() = default;

bool CCutRangePage::TimerRunning() const
{
    return m_timer->isActive();
}

// Asks for one mp3 file; a cancel leaves the current source as it was.
void CCutRangePage::OnBrowseSource()
{
    const QStringList files = CChoosers::ChooseFiles(this, QStringLiteral("mp3文件 (*.mp3)|*.mp3|"), false);
    if (!files.isEmpty())
        SetSource(files.first());
}

void CCutRangePage::SetSource(const QString &path)
{
    m_sourcePath = path;
    // Kept for the proportional cut's request; QFileInfo gives 0 for a file that does not exist.
    m_sourceSize = uint64_t(QFileInfo(path).size());
    // The old player is destroyed before the new one is built, so two players never exist at once,
    // and its connections end with it.
    m_player.reset();
    m_player = std::make_unique<CPreviewPlayer>(path);
    // Finished brings the page back to stopped when the file plays out.
    connect(m_player.get(), &CPreviewPlayer::Finished, this, &CCutRangePage::OnFinished);
    // Queued: the message it may show runs outside the player's own call.
    connect(m_player.get(), &CPreviewPlayer::Opened, this, &CCutRangePage::OnPlayerOpened,
            Qt::QueuedConnection);
    m_source->setText(path);
    // Starts measuring the new path; the length label shows the placeholder until OnMeasured.
    Measure();
    // What played before has stopped with its player: the page stands stopped at the start of
    // the new file (the slider keeps its state).
    m_paused = false;
    ShowStopped();
}

void CCutRangePage::ShowStopped()
{
    m_timer->stop();
    m_play->setEnabled(true);
    m_pause->setEnabled(false);
    m_stop->setEnabled(false);
    // setValue does not emit sliderMoved, so resetting the handle asks the player for no seek.
    m_slider->setValue(0);
    // Rewound: the time text and "开始时间" both read the start.
    m_currentPosition = 0;
    ShowTime(0);
}

void CCutRangePage::OnPlayerOpened()
{
    // A play asked for before the file was open, on a file that cannot be played: say why, and
    // stand stopped.
    if (m_player && !m_player->Error().isEmpty() && m_timer->isActive()) {
        // ShowStopped leaves the slider's enabled state alone, so it is switched on here as OnStop
        // does.
        m_slider->setEnabled(true);
        ShowStopped();
        CPageSink::ShowError(this, m_player->Error());
    }
}

void CCutRangePage::SetFrameAccurate(bool on)
{
    // An unchanged mode keeps the current measurement instead of starting another.
    if (on == m_frameMode)
        return;
    m_frameMode = on;
    Measure();
}

void CCutRangePage::Measure()
{
    // Without a source there is nothing to measure, and the label keeps its text.
    if (m_sourcePath.isEmpty())
        return;
    // Only the newest request counts: one not yet begun is dropped, a running one is ignored.
    m_measurer->DropQueued();
    // The returned token is the one OnMeasured waits for; any older token no longer matches.
    m_measureToken = m_measurer->Start(m_sourcePath, m_frameMode);
    m_length->setText(QString::fromUtf8(BatchTexts::SourceLength).arg(QString::fromUtf8(CFileMeasurer::kPending)));
}

void CCutRangePage::OnMeasured(quint64 token, const CFileMeasurer::Result &result)
{
    // Results of a superseded request, another file or the other mode are dropped; e.g. switching
    // mode while measuring ignores the first result.
    if (token != m_measureToken || result.path != m_sourcePath || result.frameMode != m_frameMode)
        return;
    // Cleared first, so Measuring() already reads false while ApplyLength updates the values.
    m_measureToken = 0;
    ApplyLength(result);
}

void CCutRangePage::FinishMeasuring()
{
    // Nothing is pending: the stored values already belong to the current source and mode.
    if (m_measureToken == 0)
        return;
    m_measureToken = 0;
    // Measures at once; with the token cleared, the worker's later result fails the check in
    // OnMeasured.
    ApplyLength(CFileMeasurer::MeasureNow(m_sourcePath, m_frameMode));
}

void CCutRangePage::ApplyLength(const CFileMeasurer::Result &result)
{
    // The length shown and the slider's range: the sum of the frames in the frame-accurate
    // mode, the engine's measure (which the proportional cut divides by) else.
    if (result.frameMode) {
        // The frame mode leaves m_duration and m_freeFormat as the last proportional measurement
        // set them.
        m_frameLength = result.frames;
    } else {
        m_duration = result.duration;
        m_freeFormat = result.freeFormat;
        // Emptied so FrameLength() reports nothing in the proportional mode.
        m_frameLength = CFrameLength();
    }
    const int64_t shown = result.Hundredths();
    m_length->setText(QString::fromUtf8(BatchTexts::SourceLength).arg(QString::fromStdString(CTimeEntry::Format(shown))));
    // The slider counts hundredths, clamped to int's range: a length of 3:20.00 gives 0 to 20000,
    // and position 12345 means 123450 ms.
    m_slider->setRange(0, int(std::min<int64_t>(shown, INT32_MAX)));
}

void CCutRangePage::OnBrowseFolder()
{
    // An empty answer means cancel and keeps the box's text.
    const QString folder = CChoosers::ChooseFolder(this);
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void CCutRangePage::OnPlay()
{
    if (!m_player)
        return;
    // A player that failed to open shows its error instead of playing, and the buttons stay as
    // they are.
    if (!m_player->Error().isEmpty()) {
        CPageSink::ShowError(this, m_player->Error());
        return;
    }
    // From a pause the player is resumed before Play; from stopped only Play is called.
    if (m_paused)
        m_player->Resume();
    m_player->Play();
    m_paused = false;
    m_play->setEnabled(false);
    m_stop->setEnabled(true);
    m_pause->setEnabled(true);
    m_slider->setEnabled(true);
    // The running timer is what OnPlayerOpened and OnFinished read as "playing".
    m_timer->start();
}

void CCutRangePage::OnPause()
{
    if (m_player) {
        m_player->Pause();
        // The held point is what "开始时间" and "结束时间" take.
        m_currentPosition = uint64_t(std::max<int64_t>(0, m_player->Position()));
        ShowTime(m_currentPosition);
    }
    // With the timer stopped, OnFinished ignores a finish, and the disabled slider keeps
    // eventFilter from restarting playback.
    m_paused = true;
    m_timer->stop();
    m_slider->setEnabled(false);
    m_play->setEnabled(true);
}

void CCutRangePage::OnStop()
{
    // Stop and Seek(0) rewind the player to match the slider and time that ShowStopped puts at the
    // start.
    if (m_player) {
        m_player->Stop();
        m_player->Seek(0);
    }
    m_slider->setEnabled(true);
    ShowStopped();
}

void CCutRangePage::OnFinished()
{
    // At the end of the file the player stops by itself: the page goes back to stopped.
    if (m_timer->isActive())
        OnStop();
}

void CCutRangePage::ShowTime(uint64_t milliseconds)
{
    m_time->setText(QString::fromStdString(CTimeText::FromMilliseconds(milliseconds)));
}

void CCutRangePage::OnTick()
{
    if (!m_player)
        return;
    // While the handle is held the text follows the handle, not the player.
    if (m_slider->isSliderDown())
        return;
    // Negative positions count as 0; the slider takes hundredths, so 61234 ms sets it to 6123.
    m_currentPosition = uint64_t(std::max<int64_t>(0, m_player->Position()));
    ShowTime(m_currentPosition);
    // The knob is left alone while the user drags it.
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(std::min<uint64_t>(m_currentPosition / 10, uint64_t(INT32_MAX))));
}

void CCutRangePage::OnSliderMoved(int position)
{
    // Kept so the release handler seeks to the last place the handle reached.
    m_sliderPosition = position;
    // Slider hundredths become milliseconds: position 4500 is 45000 ms, shown as 0:45.00;
    // negatives count as 0.
    m_currentPosition = uint64_t(std::max(position, 0)) * 10;
    ShowTime(m_currentPosition);
    if (m_player)
        m_player->Seek(int64_t(position) * 10);
}

void CCutRangePage::OnSliderReleased()
{
    // Seeks to the last handle position, then plays from there; a release while stopped therefore
    // starts playback too.
    if (m_player)
        m_player->Seek(int64_t(m_sliderPosition) * 10);
    OnPlay();
}

bool CCutRangePage::eventFilter(QObject *watched, QEvent *event)
{
    // Letting go of the slider (knob or groove) plays from where it stands.
    if (watched == m_slider && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_slider->isEnabled()) {
        // Deferred to the next event-loop pass, so the slider finishes handling the release before
        // playback starts.
        QTimer::singleShot(0, this, &CCutRangePage::OnSliderReleased);
    }
    // The event is never consumed here; the slider still receives every release.
    return QWidget::eventFilter(watched, event);
}

void CCutRangePage::OnCut()
{
    // While another job runs, a second cut is ignored.
    if (CPageSink::Busy())
        return;
    // The bar is emptied even when the checks below refuse the cut.
    m_progress->setValue(m_progress->minimum());
    const QString folder = m_folder->text();
    if (folder.isEmpty()) {
        CPageSink::ShowError(this, BatchTexts::OutputFolderEmpty);
        return;
    }
    if (m_sourcePath.isEmpty()) {
        CPageSink::ShowError(this, BatchTexts::NoSourceChosen);
        return;
    }
    // A cut never uses a length still being measured: a pending measurement is redone here at
    // once.
    FinishMeasuring();
    if (m_frameMode) {
        CutFrames(folder);
        return;
    }
    // Free-format frames add no time: every proportion on such a file is wrong.
    if (m_freeFormat) {
        CPageSink::ShowError(this, QString::fromUtf8(BatchTexts::FreeFormatRefused) + QLatin1Char('\n') + m_sourcePath);
        return;
    }
    CutRequest request;
    // Reads start, then end, as hundredths into the request's uint32 fields; the first text that
    // does not parse or exceeds UINT32_MAX is shown and focused, and the cut stops.
    for (const auto &[box, value] : { std::pair { m_start, &request.start }, std::pair { m_end, &request.end } }) {
        int64_t hundredths = 0;
        const bool read = CTimeEntry::Parse(box->text().toStdString(), hundredths) && hundredths <= int64_t(UINT32_MAX);
        if (read)
            *value = uint32_t(hundredths);
        if (!read) {
            CPageSink::ShowError(this, QString::fromUtf8(BatchTexts::TimeInvalid) + QLatin1Char('\n') + box->text());
            box->setFocus();
            return;
        }
    }
    // With no measured duration (0) the order and length checks are skipped and the parsed times
    // go to the engine unchecked.
    if (m_duration > 0) {
        if (request.start >= request.end) {
            CPageSink::ShowError(this, BatchTexts::StartNotBeforeEnd);
            return;
        }
        if (request.start >= m_duration) {
            CPageSink::ShowError(this, QString::fromUtf8(BatchTexts::StartBeyondLength)
                                           .arg(QString::fromStdString(CTimeEntry::Format(m_duration)))
                                           + QLatin1Char('\n') + m_sourcePath);
            return;
        }
    }
    request.sourcePath = CEnginePath::ToEngine(m_sourcePath);
    request.sourceSize = m_sourceSize;
    request.duration = m_duration;
    request.outputFolder = CEnginePath::ToEngine(folder);
    // Without settings the user is always asked before a file is replaced.
    const bool ask = !m_settings || m_settings->AskBeforeReplace();
    CReplaceQuestion question(this, ask);
    // The output name is built by the engine's rule from the engine paths, then turned back into a
    // window path for the replace question.
    const QString output = CEnginePath::FromEngine(CCutRange::OutputPath(request.outputFolder, request.sourcePath));
    // Declining the replacement ends the cut before any job starts.
    if (!question.MayReplace(CReplaceQuestion::Existing({ output })))
        return;
    CPageSink sink(this, m_progress);
    // BeginJob gets the cut button, the folder and whether details are reported; EndJob closes the
    // job after Run returns.
    sink.BeginJob(m_cut, folder, !m_settings || m_settings->ReportDetails());
    CCutRange::Run(request, sink);
    sink.EndJob();
}

void CCutRangePage::CutFrames(const QString &folder)
{
    const std::string source = CEnginePath::ToEngine(m_sourcePath);
    // The frame-accurate measurement must have opened the file; otherwise its error is shown with
    // the engine path.
    if (!m_frameLength.Opened()) {
        CPageSink::ShowError(this, QString::fromStdString(FrameTexts::OpenFailed(source, m_frameLength.Error())));
        return;
    }
    // A file with no frames cannot be cut.
    if (m_frameLength.Frames() == 0) {
        CPageSink::ShowError(this, QString::fromStdString(FrameTexts::NoFrames(source)));
        return;
    }
    // Both times readable, the start inside the file and before the end; the messages name the
    // file and its length.
    FrameCutRequest request;
    // ParseRange checks both texts against the frame sum in ticks and fills the request; an empty
    // return means the range was accepted.
    const std::string refused = CTimeEntry::ParseRange(m_start->text().toStdString(), m_end->text().toStdString(),
                                                       m_frameLength.Ticks(), source, request.start, request.end);
    if (!refused.empty()) {
        CPageSink::ShowError(this, QString::fromStdString(refused));
        int64_t unused = 0;
        (CTimeEntry::Parse(m_start->text().toStdString(), unused) ? m_end : m_start)->setFocus();
        return;
    }
    request.sourcePath = source;
    request.outputFolder = CEnginePath::ToEngine(folder);
    CReplaceQuestion question(this, !m_settings || m_settings->AskBeforeReplace());
    const QString output = CEnginePath::FromEngine(CCutRange::OutputPath(request.outputFolder, source));
    if (!question.MayReplace(CReplaceQuestion::Existing({ output })))
        return;
    CPageSink sink(this, m_progress);
    sink.BeginJob(m_cut, folder, !m_settings || m_settings->ReportDetails());
    // The frame cut reports through two wrappers around the page sink, and frames.Control() is
    // handed to the engine run.
    CFrameJobSink frames(sink);
    CFrameProgressSink shown(sink, frames, {});
    CFrameCut::Run(request, shown, frames.Control());
    sink.EndJob();
}
