// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays the open MP3 file from a chosen frame: five frames at a time are decoded into one of two
// alternating 102400-byte buffers and queued with the wave-out device, and the frame about to be
// refilled is reported as FramePlayed (the cursor follows); PlayingFrame() tells the frame the
// sound system is playing from the device's clock. It owns its device, buffers and decoder
// instance; it does not own the file.

#include <QObject>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "CMp3Decoder.h"
#include "CWaveOut.h"

class CMp3File;

class CWavePlayer final : public QObject {
    Q_OBJECT
public:
    static constexpr int kBufferBytes = 102400;
    static constexpr int kFramesPerBuffer = 5;

    CWavePlayer(CMp3File *file, int startFrame, QObject *parent = nullptr);
    ~CWavePlayer() override; // closes the device before anything else goes

    // Sets the start and current frame; refused (false) while playing.
    bool Seek(int frame);
    // Starts from the current frame; nothing without a device, a usable format, or while playing.
    // Right after Stop() the new run waits until the device has given back both buffers.
    void Play();
    // Ends the run: queued buffers play to their end, nothing is refilled.
    void Stop();
    // Ends the run at once: what the device holds is dropped (its sink is opened afresh) and
    // the next Play starts at the frame that was being heard.
    void Halt();
    bool IsPlaying() const { return m_playing.load(); }
    void CloseDevice();

    bool DeviceAvailable() const { return m_deviceAvailable; }
    bool DeviceOpen() const { return m_device && m_device->IsOpen(); }
    int CurrentFrame() const { return m_currentFrame.load(); }
    int StartFrame() const { return m_startFrame.load(); }
    // True when nothing is queued and the sound system has played out what it was given.
    bool Silent() const { return !DeviceOpen() || (BuffersQueued() == 0 && m_device->SinkIdle()); }
    // Buffers still held by the device (0, 1 or 2).
    int BuffersQueued() const;
    // The point the sound system is playing, in frames of the index with the part of that frame
    // already heard (12.5: half of frame 12), from the device's clock; between runs the frame
    // the next run starts at, or where the last run was heard to end.
    double PlayingFrame() const;

Q_SIGNALS:
    // Playback reached `frame`: the first frame of the buffer now being refilled. Emitted on the
    // device's thread; receivers on the GUI thread get it queued, in order.
    void FramePlayed(int frame);
    // The run ended by itself at the end of the file (not emitted after Stop()).
    void PlaybackEnded();

private:
    void BeginRun();  // device thread
    void StartRun();  // device thread
    void FillBuffer(WaveBuffer *buffer);
    void ForgetSpans(bool deviceReopened);
    void OnBufferDone(WaveBuffer *buffer); // device thread

    CMp3File *m_file;
    std::atomic<int> m_startFrame;
    std::atomic<int> m_currentFrame;
    std::atomic<bool> m_playing{false};
    bool m_deviceAvailable = false;
    bool m_restartPending = false; // device thread only
    std::unique_ptr<WaveBuffer> m_buffers[2];
    CMp3Decoder m_decoder; // used on the device thread only
    std::unique_ptr<CWaveOut> m_device;
    int m_rate = 0;
    int m_channels = 0;

    // Which frames each queued buffer holds, in the device's stream bytes (PlayingFrame).
    struct Span {
        qint64 streamStart;
        qint64 streamEnd;
        int first;
        int frames;
    };
    mutable std::mutex m_spanMutex; // guards m_spans and m_streamQueued
    std::deque<Span> m_spans;
    qint64 m_streamQueued = 0;      // stream bytes handed to the device since it opened
};
