// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preview player of page 1: opens and scans one file on a worker thread, then plays it with
// the project's own player (CWavePlayer over the wave-out device) and offers play, pause,
// resume, stop, seek and the position in milliseconds on the file's frame times (CFrameTimeline:
// the header frame adds no time, as in the cut). Owns the scanned file, its timeline and the
// player; a file it cannot play (unreadable, no frames, free format, no sound device) gives
// Error() and never plays.

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>

class CFrameTimeline;
class CMp3File;
class CWavePlayer;

class CPreviewPlayer final : public QObject
{
    Q_OBJECT
public:
    // Starts opening `path`; Opened() follows on this object's thread.
    explicit CPreviewPlayer(const QString &path, QObject *parent = nullptr);
    // Stops playing, stops the scan and waits for the worker.
    ~CPreviewPlayer() override;

    // True while the file is being opened and scanned.
    bool Opening() const { return m_opening; }
    // Why the file cannot be played (names the file); empty while opening or when it can.
    const QString &Error() const { return m_error; }

    // Plays from the position; asked while opening, it starts once the file is open.
    void Play();
    // Holds at the point being heard; Resume (or Play) goes on from there.
    void Pause();
    void Resume() { Play(); }
    // Ends playing at once and keeps the position.
    void Stop();
    // Goes to `milliseconds` (clamped to the file); playing goes on from there.
    void Seek(int64_t milliseconds);
    // Where playing is (or would start), in milliseconds.
    int64_t Position() const;
    // True from Play until Pause, Stop or the end of the file (also while a play waits for the
    // file to open).
    bool IsPlaying() const { return m_playing; }
    // The player once the file is open and playable, none else.
    CWavePlayer *WavePlayer() const { return m_wave.get(); }

    // The texts of Error().
    static QString OpenFailedText(const QString &path, const QString &reason);

signals:
    // Opening has ended: the file plays now, or Error() says why it cannot. Sent last, so a
    // receiver may replace the player.
    void Opened();
    // Playing reached the end of the file.
    void Finished();

private:
    struct Scanned;
    void OnScanned(const std::shared_ptr<Scanned> &scanned);
    void OnPlaybackEnded();
    int FrameAt(int64_t milliseconds) const;
    int64_t Milliseconds(double indexFrame) const;

    QString m_path;
    QThreadPool m_pool;
    std::atomic<bool> m_cancel { false };
    bool m_opening = true;
    QString m_error;
    bool m_playing = false;
    int64_t m_position = 0; // ms: where playing starts or was held
    std::unique_ptr<CMp3File> m_file;
    std::unique_ptr<CFrameTimeline> m_timeline; // reads m_file
    int m_firstIndex = 0;                       // the index frame of the timeline's frame 0
    std::unique_ptr<CWavePlayer> m_wave;        // plays m_file
};
