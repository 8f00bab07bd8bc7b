// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWaveOut.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kPumpIntervalMs = 5;
constexpr int kSinkBufferMs = 60; // what the sound system holds beyond our queue
}

// The thread starts with only a bare context object on it. Open later creates the sink and timer
// on that thread, as children of the context, so they run there.
CWaveOut::CWaveOut(DoneCallback onDone) : m_onDone(std::move(onDone))
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("wave-out"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

CWaveOut::~CWaveOut()
{
    Close();
    // The context is deleted on its own thread, and the caller blocks until that is done. Only
    // then is the thread asked to quit and joined.
    QMetaObject::invokeMethod(m_context, [ctx = m_context] { delete ctx; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool CWaveOut::DeviceAvailable()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool CWaveOut::Open(int sampleRate, int channels)
{
    // A zero or negative rate or channel count is refused before any existing output is touched.
    if (sampleRate <= 0 || channels <= 0)
        return false;
    // Reopening closes first, so the old sink is gone and the old stream's buffers are marked done
    // (without callbacks) before the new format starts.
    Close();
    bool ok = false;
    // This blocks because `ok` is captured by reference and must be filled before it is read.
    QMetaObject::invokeMethod(
            m_context, [this, sampleRate, channels, &ok] { OpenOnThread(sampleRate, channels, &ok); },
            Qt::BlockingQueuedConnection);
    m_open = ok;
    return ok;
}

void CWaveOut::OpenOnThread(int sampleRate, int channels, bool *ok)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format)) {
        *ok = false;
        return;
    }
    m_format = format;
    m_sink = new QAudioSink(device, format, m_context);
    // At 44100 Hz stereo Int16 (176400 bytes a second), 60 ms gives a sink buffer of 10584 bytes.
    m_sink->setBufferSize(format.bytesForDuration(kSinkBufferMs * 1000));
    // start() without a device puts the sink in push mode, and Pump writes into the returned
    // device.
    m_io = m_sink->start();
    // On failure no timer is made and m_io stays null, so any posted Pump returns at once.
    if (!m_io || m_sink->error() != QAudio::NoError) {
        delete m_sink;
        m_sink = nullptr;
        m_io = nullptr;
        *ok = false;
        return;
    }
    m_timer = new QTimer(m_context);
    m_timer->setInterval(kPumpIntervalMs);
    QObject::connect(m_timer, &QTimer::timeout, m_context, [this] { Pump(); });
    m_timer->start();
    *ok = true;
}

bool CWaveOut::Queue(WaveBuffer *buffer)
{
    if (!m_open)
        return false;
    // Queued is set and Done cleared before the buffer enters the queue, so a reused buffer looks
    // pending again.
    buffer->flags |= WaveBuffer::Queued;
    buffer->flags &= ~WaveBuffer::Done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(buffer);
    }
    // This pump writes the new buffer at once instead of waiting up to one timer tick.
    QMetaObject::invokeMethod(m_context, [this] { Pump(); }, Qt::QueuedConnection);
    return true;
}

void CWaveOut::Post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

bool CWaveOut::SinkIdle()
{
    bool idle = true;
    QMetaObject::invokeMethod(
            m_context,
            [this, &idle] {
                // Idle also holds when bytesFree equals the whole buffer size, meaning nothing
                // written remains unplayed inside the sink.
                idle = !m_sink || m_sink->state() != QAudio::ActiveState || m_sink->bytesFree() >= m_sink->bufferSize();
            },
            Qt::BlockingQueuedConnection);
    return idle;
}

int CWaveOut::PendingBuffers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count covers buffers still waiting to be written and buffers written but not yet played.
    return static_cast<int>(m_queue.size() + m_inSink.size());
}

// Writes as much queued PCM as the sink takes, then calls back for every buffer whose last byte
// the sound system has played.
void CWaveOut::Pump()
{
    if (!m_io)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_queue.empty()) {
            WaveBuffer *front = m_queue.front();
            if (m_inSink.empty() && m_offset == 0) {
                // Starting after a pause: the clock may have run on through the silence.
                m_clockBase = std::max<qint64>(0, PlayedBytes() - m_written);
            }
            // A buffer with zero valid bytes writes nothing and moves straight to m_inSink, with
            // its end equal to the current m_written.
            const int left = front->valid - m_offset;
            if (left > 0) {
                const qsizetype room = m_sink->bytesFree();
                // When the sink is full, writing stops. m_offset keeps the position in the front
                // buffer for the next tick.
                if (room <= 0)
                    break;
                const qint64 written = m_io->write(front->data + m_offset, std::min<qsizetype>(left, room));
                if (written <= 0)
                    break;
                m_offset += static_cast<int>(written);
                m_written += written;
            }
            if (m_offset < front->valid)
                break;
            m_queue.pop_front();
            m_offset = 0;
            // The end is the stream position after the buffer's last byte. Buffers of 4000 and
            // 3000 bytes get ends 4000 and 7000.
            m_inSink.push_back({ front, m_written });
        }
    }
    // Never back: a sink that ran dry counts everything written as played until its clock
    // catches up again.
    const qint64 played = std::clamp<qint64>(PlayedBytes() - m_clockBase, 0, m_written);
    // Keeping the maximum means PlayedStreamBytes never moves backwards for readers on other
    // threads.
    m_playedStream = std::max(m_playedStream.load(), played);
    for (;;) {
        WaveBuffer *finished = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // With ends 4000 and 7000 and 5000 bytes played, only the first buffer is released on
            // this pass.
            if (m_inSink.empty() || m_inSink.front().end > PlayedBytes() - m_clockBase)
                return;
            finished = m_inSink.front().buffer;
            m_inSink.pop_front();
        }
        // The mutex is already released here, so onDone can call Queue, which takes it, without
        // deadlocking.
        finished->flags &= ~WaveBuffer::Queued;
        finished->flags |= WaveBuffer::Done;
        if (m_onDone)
            m_onDone(finished);
    }
}

// Bytes the sound system has played, from its clock; a sink that ran dry has played everything.
qint64 CWaveOut::PlayedBytes() const
{
    if (!m_sink)
        return 0;
    // A dry sink reports at least everything written plus the base, so every written buffer counts
    // as played.
    if (m_sink->state() == QAudio::IdleState)
        return std::max<qint64>(m_written + m_clockBase, m_format.bytesForDuration(m_sink->processedUSecs()));
    // The clock is in whole microseconds: allow a millisecond of rounding.
    return m_format.bytesForDuration(m_sink->processedUSecs() + 1000);
}

void CWaveOut::Close()
{
    if (!m_thread)
        return;
    // On the device thread itself, a blocking queued call would wait on itself forever, so the
    // close runs directly.
    if (QThread::currentThread() == m_thread)
        CloseOnThread();
    else
        QMetaObject::invokeMethod(m_context, [this] { CloseOnThread(); }, Qt::BlockingQueuedConnection);
}

void CWaveOut::CloseOnThread()
{
    m_open = false;
    delete m_timer;
    m_timer = nullptr;
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    m_io = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Buffers still queued or in the sink are marked done here, but onDone is not called for them.
    for (WaveBuffer *b : m_queue) {
        b->flags &= ~WaveBuffer::Queued;
        b->flags |= WaveBuffer::Done;
    }
    for (const InSink &s : m_inSink) {
        s.buffer->flags &= ~WaveBuffer::Queued;
        s.buffer->flags |= WaveBuffer::Done;
    }
    m_queue.clear();
    m_inSink.clear();
    m_offset = 0;
    // All stream counters restart at zero, so positions in the next opened stream begin fresh.
    m_written = 0;
    m_clockBase = 0;
    m_playedStream = 0;
}
