#pragma once
// Plays the open MP3 file from a chosen frame: five frames at a time are decoded into one of two
// alternating 102400-byte buffers and queued with the wave-out device, and the frame about to be
// refilled is reported as FramePlayed (the cursor follows). It owns its device, buffers and
// decoder instance; it does not own the file.

#include <QObject>

#include <atomic>
#include <memory>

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
};
