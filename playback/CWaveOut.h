// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small wave-out device over QAudioSink: it plays queued PCM buffers in order and calls back
// when each buffer has been handed to the sound system. It owns the sink and a thread of its
// own, on which the sink lives and every buffer-done callback runs (after the buffer's last
// byte has been played); it owns no buffer.

#include <QAudioFormat>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class QAudioSink;
class QIODevice;
class QObject;
class QThread;
class QTimer;

// One PCM buffer as the device sees it: data, valid bytes and the device's flags.
struct WaveBuffer {
    enum Flag { Prepared = 1, Queued = 2, Done = 4 };
    explicit WaveBuffer(int capacity) : data(new char[capacity]), capacity(capacity) { }
    ~WaveBuffer() { delete[] data; }
    WaveBuffer(const WaveBuffer &) = delete;
    WaveBuffer &operator=(const WaveBuffer &) = delete;
    char *data;
    int capacity;
    int valid = 0;
    std::atomic<int> flags{0};
};

class CWaveOut final {
public:
    using DoneCallback = std::function<void(WaveBuffer *)>;

    // `onDone` runs on the device's own thread, once for each buffer after its last byte has
    // been played by the sound system.
    explicit CWaveOut(DoneCallback onDone);
    CWaveOut(const CWaveOut &) = delete;
    CWaveOut &operator=(const CWaveOut &) = delete;
    ~CWaveOut(); // closes the device and ends its thread

    // True when the platform reports at least one audio output.
    static bool DeviceAvailable();

    // Opens the default output with 16-bit PCM; false for a zero format or a refused device.
    bool Open(int sampleRate, int channels);
    bool IsOpen() const { return m_open.load(); }
    void Prepare(WaveBuffer *buffer) { buffer->flags |= WaveBuffer::Prepared; }
    void Unprepare(WaveBuffer *buffer) { buffer->flags &= ~WaveBuffer::Prepared; }
    // Appends a prepared buffer to the play queue; false when the device is not open.
    bool Queue(WaveBuffer *buffer);
    // Stops at once, marks queued buffers done without callbacks, closes the sink. Never waits
    // for anything but the device's own thread, which never waits for the caller.
    void Close();
    // Buffers queued and not yet played to their end.
    int PendingBuffers() const;
    // Bytes of the queued stream (the buffers' valid bytes one after another since the device
    // opened) that the sound system has played; follows the device's clock as it pumps.
    qint64 PlayedStreamBytes() const { return m_playedStream.load(); }
    QThread *DeviceThread() const { return m_thread; }
    // True when the sound system has nothing left to play (or the device is closed).
    bool SinkIdle();
    // Runs `work` on the device's thread, after what is already waiting there.
    void Post(std::function<void()> work);

private:
    void OpenOnThread(int sampleRate, int channels, bool *ok);
    void CloseOnThread();
    void Pump();
    qint64 PlayedBytes() const; // device thread

    struct InSink {
        WaveBuffer *buffer;
        qint64 end; // m_written after its last byte
    };

    DoneCallback m_onDone;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives on m_thread; everything of the sink runs through it
    QAudioSink *m_sink = nullptr; // lives on m_thread
    QIODevice *m_io = nullptr;    // the sink's push device
    QTimer *m_timer = nullptr;    // lives on m_thread
    mutable std::mutex m_mutex;   // guards m_queue and m_offset
    std::deque<WaveBuffer *> m_queue;
    std::deque<InSink> m_inSink; // written to the sink, not yet played out
    int m_offset = 0;            // bytes of m_queue.front() already written
    qint64 m_written = 0;        // bytes written since the device opened
    qint64 m_clockBase = 0;      // played-clock lead gained while the sink ran dry
    QAudioFormat m_format;
    std::atomic<bool> m_open{false};
    std::atomic<qint64> m_playedStream{0};
};
