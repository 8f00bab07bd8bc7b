// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Background task that converts a whole MP3 file into a 16-bit PCM WAV file: leading ID3v2 tags
// skipped, every frame decoded as it is read through a CFrameStream of its own (memory does not
// grow with the file), the 44-byte header rewritten at the end. Gapless, the encoder delay and
// padding a LAME header names are left out, so the WAV holds what a gapless player plays
// (CTimeline's playing length); otherwise every decoded sample is written. It owns its streams and decoder; it does not own the windows it reports to.
// Connect Progress and Finished queued (the default across threads) or blocking queued; delete
// the task once IsFinished() or after Finished has been handled (never inside a blocking slot).

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>

#include "CWorkerThread.h"

class CWavExportThread final : public QObject, public CWorkerThread {
    Q_OBJECT
public:
    // Idle priority as every task; a benchmark may ask for normal priority to measure the work
    // alone on a busy machine.
    CWavExportThread(const std::string &source, const std::string &destination,
                     int priority = kIdlePriority);
    ~CWavExportThread() override;

    // Before Resume(): leave out the encoder delay and padding (off by default).
    void SetGapless(bool on) { m_gapless = on; }
    bool Gapless() const { return m_gapless; }

    bool IsBusy() const { return m_busy.load(); }
    // Results, valid once Finished has been sent.
    bool Succeeded() const { return m_ok; }
    const QString &ErrorText() const { return m_error; }
    int64_t PcmBytes() const { return m_pcmBytes; }
    int Frames() const { return m_frames; }

signals:
    // Percentage of the source's audio bytes decoded so far, 0..99, sent when it changes.
    void Progress(int percent);
    // The last report. ok false: nothing usable was written (no half-written destination is
    // left behind, a file that had its name stays as it was; a source that grew shorter while
    // it was read counts as a failure) and `error` says why, in words for the user.
    void Finished(bool ok, const QString &error);

protected:
    int Run(void *argument) override;

private:
    bool Convert();
    bool Fail(const QString &error);
    QString ReadFailure(int error) const;

    std::string m_source;
    std::string m_destination;
    bool m_gapless = false;
    std::atomic<bool> m_busy{false};
    bool m_ok = false;
    QString m_error;
    int64_t m_pcmBytes = 0;
    int m_frames = 0;
};
