// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPreviewPlayer.h"

#include "CEnginePath.h"
#include "CFrameTimeline.h"
#include "CMp3File.h"
#include "CWavePlayer.h"
#include "FileAccess.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kTicksPerMs = CFrameTimeline::kTicksPerSecond / 1000;

} // namespace

// What the worker hands over: the scanned file and its timeline, or why it cannot be played.
struct CPreviewPlayer::Scanned {
    std::unique_ptr<CMp3File> file;
    std::unique_ptr<CFrameTimeline> timeline;
    int firstIndex = -1;
    QString reason;
};

namespace {

// The index frame that is the timeline's frame 0 (behind a header frame), -1 when the index does
// not hold the timeline's frames (a free-format stream the index cannot read).
int FirstIndex(const CMp3File &file, const CFrameTimeline &timeline)
{
    if (timeline.Empty())
        return -1;
    const int64_t start = timeline.Offset(0);
    for (int i = 0; i < std::min(file.Count(), 4); ++i) {
        if (file.Frame(i)->FrameStart() == start)
            return i;
    }
    return -1;
}

} // namespace

CPreviewPlayer::CPreviewPlayer(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    m_pool.setMaxThreadCount(1);
    const std::string engine = CEnginePath::ToEngine(path);
    // The worker touches nothing of this object but the cancel flag; its result is posted here
    // (and dropped with this object when it is destroyed first).
    m_pool.start([this, engine] {
        auto scanned = std::make_shared<Scanned>();
        scanned->file = std::make_unique<CMp3File>(engine);
        if (scanned->file->Fd() < 0) {
            scanned->reason = QString::fromStdString(FileAccess::ErrorText(scanned->file->OpenError()));
        } else if (!scanned->file->Scan([this](int64_t) { return !m_cancel.load(); })) {
            return;
        } else {
            scanned->timeline = std::make_unique<CFrameTimeline>(*scanned->file);
            // The player plays the frames of the file's index: the timeline's frames must be there.
            scanned->firstIndex = FirstIndex(*scanned->file, *scanned->timeline);
            if (scanned->firstIndex < 0) {
                scanned->reason = scanned->timeline->FreeFormat()
                    ? QStringLiteral("自由格式(free format)的文件不能试听。")
                    : QStringLiteral("文件中没有找到MP3帧。");
            }
        }
        QMetaObject::invokeMethod(this, [this, scanned] { OnScanned(scanned); }, Qt::QueuedConnection);
    });
}

CPreviewPlayer::~CPreviewPlayer()
{
    m_wave.reset(); // closes the device first
    m_cancel = true;
    m_pool.clear();
    m_pool.waitForDone();
}

QString CPreviewPlayer::OpenFailedText(const QString &path, const QString &reason)
{
    return QStringLiteral("无法试听文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

void CPreviewPlayer::OnScanned(const std::shared_ptr<Scanned> &scanned)
{
    m_opening = false;
    QString reason = scanned->reason;
    if (reason.isEmpty()) {
        m_file = std::move(scanned->file);
        m_timeline = std::move(scanned->timeline);
        m_firstIndex = scanned->firstIndex;
        auto wave = std::make_unique<CWavePlayer>(m_file.get(), FrameAt(m_position));
        if (!wave->DeviceAvailable())
            reason = QStringLiteral("没有可用的声音输出设备。");
        else if (!wave->DeviceOpen())
            reason = QStringLiteral("声音输出设备无法打开。");
        else
            m_wave = std::move(wave);
    }
    if (!reason.isEmpty()) {
        m_error = OpenFailedText(m_path, reason);
        m_playing = false;
    } else {
        connect(m_wave.get(), &CWavePlayer::PlaybackEnded, this, &CPreviewPlayer::OnPlaybackEnded);
        // A play asked for while opening starts now.
        if (m_playing) {
            m_playing = false;
            Play();
        }
    }
    emit Opened(); // last: a receiver may replace this player
}

int CPreviewPlayer::FrameAt(int64_t milliseconds) const
{
    if (!m_timeline)
        return 0;
    return m_firstIndex + m_timeline->FrameAt(milliseconds * kTicksPerMs);
}

int64_t CPreviewPlayer::Milliseconds(double indexFrame) const
{
    if (!m_timeline)
        return 0;
    const double frame = indexFrame - m_firstIndex;
    if (frame <= 0)
        return 0;
    const int whole = int(std::floor(frame));
    if (whole >= m_timeline->Count())
        return m_timeline->TotalTicks() / kTicksPerMs;
    const int64_t start = m_timeline->StartTicks(whole);
    const int64_t length = m_timeline->StartTicks(whole + 1) - start;
    return (start + int64_t(double(length) * (frame - whole))) / kTicksPerMs;
}

void CPreviewPlayer::Play()
{
    if (m_playing || !m_error.isEmpty())
        return;
    m_playing = true;
    if (!m_wave)
        return; // still opening: OnScanned starts it
    m_wave->Seek(FrameAt(m_position));
    m_wave->Play();
}

void CPreviewPlayer::Pause()
{
    m_position = Position();
    m_playing = false;
    if (m_wave)
        m_wave->Halt();
}

void CPreviewPlayer::Stop()
{
    Pause();
}

void CPreviewPlayer::Seek(int64_t milliseconds)
{
    const int64_t end = m_timeline ? m_timeline->TotalTicks() / kTicksPerMs : INT64_MAX;
    const bool playing = m_playing;
    if (playing && m_wave) {
        m_playing = false;
        m_wave->Halt();
    }
    m_position = std::clamp<int64_t>(milliseconds, 0, end);
    if (playing && m_wave)
        Play();
}

int64_t CPreviewPlayer::Position() const
{
    if (!m_playing || !m_wave)
        return m_position;
    // A run starts at the beginning of the frame that holds the position: the time stands until
    // the run reaches it.
    return std::max(m_position, Milliseconds(m_wave->PlayingFrame()));
}

void CPreviewPlayer::OnPlaybackEnded()
{
    // An end reported by a run that was stopped since is not this run's end.
    if (!m_playing || !m_wave || m_wave->IsPlaying())
        return;
    m_playing = false;
    m_position = m_timeline->TotalTicks() / kTicksPerMs;
    emit Finished();
}
