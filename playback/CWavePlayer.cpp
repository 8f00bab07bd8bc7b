// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWavePlayer.h"

#include "CMp3File.h"
#include "CMp3Frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Size of the scratch area each Feed call decodes into; a chunk is copied into the wave buffer
// only when all of it still fits within the buffer's capacity.
constexpr int kDecodeChunk = 10240;
}

// Without an available device nothing else is set up: m_device stays null and no buffers are made,
// so Play returns at once and BuffersQueued counts none.
CWavePlayer::CWavePlayer(CMp3File *file, int startFrame, QObject *parent)
    : QObject(parent), m_file(file), m_startFrame(startFrame), m_currentFrame(startFrame)
{
    m_deviceAvailable = CWaveOut::DeviceAvailable();
    if (!m_deviceAvailable)
        return;
    m_device = std::make_unique<CWaveOut>([this](WaveBuffer *b) { OnBufferDone(b); });
    if (m_file && m_file->Count() > 0) {
        // The device format is taken from frame 0 alone; later frames are decoded into that same
        // format.
        m_rate = m_file->Frame(0)->SampleRate();
        m_channels = m_file->Frame(0)->Channels();
    }
    m_device->Open(m_rate, m_channels); // a zero format or refused device leaves it closed
    // The buffers are made even when Open failed; Play refuses to start while DeviceOpen() is
    // false.
    for (auto &b : m_buffers)
        b = std::make_unique<WaveBuffer>(kBufferBytes);
}

CWavePlayer::~CWavePlayer()
{
    CloseDevice();
    m_device.reset(); // ends the device thread: no callback can run after this
}

// Only m_playing is checked, so a seek right after Stop() is accepted while the old run's buffers
// may still be queued.
bool CWavePlayer::Seek(int frame)
{
    if (m_playing)
        return false;
    m_startFrame = frame;
    m_currentFrame = frame;
    // false: the device goes on counting stream bytes, so m_streamQueued keeps matching its count
    // and later spans still line up.
    ForgetSpans(false);
    // A refill that began before Stop() may still be running on the device thread: apply the
    // frame once more after it, so the next run starts here.
    if (m_device)
        m_device->Post([this, frame] {
            m_currentFrame = frame;
            ForgetSpans(false);
        });
    return true;
}

void CWavePlayer::Play()
{
    if (!m_deviceAvailable || m_playing || !DeviceOpen())
        return;
    m_playing = true;
    // The run begins on the device thread, where the buffers and the decoder are used.
    m_device->Post([this] { BeginRun(); });
}

void CWavePlayer::Stop()
{
    m_playing = false;
}

void CWavePlayer::Halt()
{
    // Read before the run is cleared and the spans forgotten; converting to int drops the heard
    // part, so 12.5 resumes at frame 12.
    const int heard = static_cast<int>(PlayingFrame());
    // The exchange is always evaluated first; buffers that a Stop() left queued also count as a
    // run to cut off.
    const bool running = m_playing.exchange(false) || BuffersQueued() > 0;
    // Opening closes first: queued buffers come back without callbacks, the sink's data is gone.
    if (running && m_device && m_device->IsOpen()) {
        // A reopen restarts the device's stream byte count, which is why m_streamQueued is zeroed
        // with the spans.
        m_device->Open(m_rate, m_channels);
        ForgetSpans(true);
    }
    // m_playing is false by now, so this Seek is never refused.
    Seek(heard);
}

void CWavePlayer::CloseDevice()
{
    m_playing = false;
    if (m_device)
        m_device->Close();
    ForgetSpans(true);
}

// Taken under the mutex because FillBuffer appends spans on the device thread while the GUI thread
// reads them.
void CWavePlayer::ForgetSpans(bool deviceReopened)
{
    std::lock_guard<std::mutex> lock(m_spanMutex);
    m_spans.clear();
    if (deviceReopened)
        m_streamQueued = 0;
}

// The spans are walked in queue order to find the first one that is not yet fully played, and the
// position is interpolated inside it: for a span of bytes 0..40000 holding frames 10..14 (first
// 10, frames 5) with 10000 bytes played, the result is 10 + 5 × 0.25 = 11.25.
double CWavePlayer::PlayingFrame() const
{
    std::lock_guard<std::mutex> lock(m_spanMutex);
    // No spans means no run is in progress or a seek has just happened, so the frame the next run
    // starts at is returned.
    if (m_spans.empty() || !m_device)
        return m_currentFrame.load();
    const qint64 played = m_device->PlayedStreamBytes();
    for (const Span &span : m_spans) {
        if (played >= span.streamEnd)
            continue;
        if (played <= span.streamStart)
            return span.first;
        const double part = double(played - span.streamStart) / double(span.streamEnd - span.streamStart);
        return span.first + span.frames * part;
    }
    const Span &last = m_spans.back();
    return last.first + last.frames;
}

// Null buffers (when there is no device) count as not queued.
int CWavePlayer::BuffersQueued() const
{
    int n = 0;
    for (const auto &b : m_buffers)
        if (b && (b->flags & WaveBuffer::Queued))
            ++n;
    return n;
}

void CWavePlayer::BeginRun()
{
    // The new run waits until the old run's buffers come back; OnBufferDone starts it when the
    // last one returns.
    if (BuffersQueued() > 0)
        m_restartPending = true; // buffers of the stopped run are still with the device
    else
        StartRun();
}

void CWavePlayer::StartRun()
{
    m_restartPending = false;
    // Stop or Halt may run between the Post and this call, so the flag is checked again here.
    if (!m_playing)
        return;
    // Both buffers are filled before either is queued, taking consecutive frame ranges (f..f+4
    // then f+5..f+9), so the device gets them in the order their spans were recorded.
    for (auto &b : m_buffers) {
        b->valid = 0;
        b->flags = 0;
        FillBuffer(b.get());
        m_device->Prepare(b.get());
    }
    for (auto &b : m_buffers) {
        // If a queue call fails, the run ends; a buffer that was already queued still plays out.
        if (!m_device->Queue(b.get())) {
            m_playing = false;
            return;
        }
    }
}

void CWavePlayer::FillBuffer(WaveBuffer *buffer)
{
    std::vector<uint8_t> bytes;
    const int first = m_currentFrame;
    const int count = m_file ? m_file->Count() : 0;
    // Indices outside the file and frames that report no length are skipped, so a buffer near the
    // end holds fewer than five frames.
    for (int i = first; i < first + kFramesPerBuffer; ++i) {
        if (i < 0 || i >= count)
            continue;
        CMp3Frame *frame = m_file->Frame(i);
        const int length = frame->Length(true);
        if (length <= 0)
            continue;
        const size_t at = bytes.size();
        bytes.resize(at + length);
        const int got = frame->ReadBytes(bytes.data() + at);
        // The vector is shrunk to the bytes actually read; a negative count adds nothing.
        bytes.resize(at + std::max(got, 0));
    }
    // The cursor advances by five frames even past the end of the file; OnBufferDone uses this to
    // detect the end.
    m_currentFrame = first + kFramesPerBuffer;

    uint8_t pcm[kDecodeChunk];
    int produced = 0;
    const uint8_t *input = bytes.empty() ? nullptr : bytes.data();
    int size = static_cast<int>(bytes.size());
    // The first call hands over all the input, and the following calls pass no input to drain the
    // remaining decoded output until Feed stops returning Ok.
    while (m_decoder.Feed(input, size, pcm, kDecodeChunk, &produced) == CMp3Decoder::Ok) {
        if (produced > 0 && buffer->valid + produced <= buffer->capacity) {
            memcpy(buffer->data + buffer->valid, pcm, produced);
            buffer->valid += produced;
        }
        produced = 0;
        input = nullptr;
        size = 0;
    }
    // Buffers are queued in the order they are filled: the span follows the previous one.
    const int frames = std::clamp(count - first, 0, kFramesPerBuffer);
    std::lock_guard<std::mutex> lock(m_spanMutex);
    if (buffer->valid > 0 && frames > 0) {
        // The span starts at m_streamQueued, which is where this buffer's bytes will fall in the
        // device's stream count.
        m_spans.push_back({ m_streamQueued, m_streamQueued + buffer->valid, std::max(first, 0),
                            frames });
        // Only two buffers are in flight, so spans older than the last four have already been
        // played.
        if (m_spans.size() > 4)
            m_spans.pop_front();
    }
    // This grows even when no span is recorded, so later spans still match the device's byte
    // count.
    m_streamQueued += buffer->valid;
}

void CWavePlayer::OnBufferDone(WaveBuffer *buffer)
{
    // While a restart is pending, buffers of the old run are not refilled, and the new run starts
    // once the last of them is back.
    if (m_restartPending) {
        if (BuffersQueued() == 0)
            StartRun();
        return;
    }
    if (!m_playing)
        return; // left prepared, not refilled
    m_device->Unprepare(buffer);
    const int count = m_file ? m_file->Count() : 0;
    // m_playing is read again because Stop() can clear it from another thread at any moment.
    if (m_currentFrame <= count - 1 && m_playing) {
        Q_EMIT FramePlayed(m_currentFrame);
        buffer->valid = 0;
        buffer->flags = 0;
        FillBuffer(buffer);
        m_device->Prepare(buffer);
        if (!m_device->Queue(buffer))
            m_playing = false;
    } else if (BuffersQueued() == 0) {
        m_playing = false;
        Q_EMIT PlaybackEnded();
    }
}
