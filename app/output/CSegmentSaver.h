// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Background writer of the save wizard: writes every selected segment of its own copy of the job
// as one file (the ID3v2 tag the job asks for, the segment's frames or an exact piece of them
// when the job asks for one, then the ID3v1 tag the ID3 mode asks for) and reports progress.
// It reads frames through the shared CMp3File, which it does not own and which must outlive the
// thread. Connect its signals blocking queued from the page that shows the progress.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "CReportThrottle.h"
#include "CWorkerThread.h"
#include "SaveJob.h"

class CSegmentSaver final : public QObject, public CWorkerThread {
    Q_OBJECT
public:
    // One output file that could not be written as it should.
    struct Failure {
        int segment;
        QString path;
        QString reason;
    };

    // Copies the job (segments, folder, names) and keeps its file. id3Mode: 0 the segment's own
    // tag image, 1 the source's ID3v1 tag, anything else no tag.
    CSegmentSaver(const SaveJob &job, int id3Mode, int priority = kIdlePriority);
    ~CSegmentSaver() override;

    // The worker stops after the frames in progress (the first frame of a piece, or a block of
    // at most 1 MiB of the frames after it). The piece it was writing is incomplete: it is
    // removed and listed among the failures, unless SetKeepIncomplete(true) was called, in which
    // case it is closed with its tag and not listed.
    void RequestCancel() { m_cancel.store(true); }
    // Whether a piece cut short by a failure or a cancel stays on disk (default false: it is
    // removed and its failure reason says so). Call before Resume().
    void SetKeepIncomplete(bool keep) { m_keepIncomplete = keep; }
    bool CancelRequested() const { return m_cancel.load(); }
    // While paused the worker writes no further frame; it waits between blocks of frames.
    void SetPaused(bool paused);
    // True while the worker waits for the pause to end (it writes and reports nothing then).
    bool IsHeld() const { return m_held.load(); }

    // Files that failed; complete once Done has been sent or the thread has ended.
    std::vector<Failure> Failures() const;
    // Notes of the exact writer for the user (a piece copied plainly, and why), each once;
    // complete once Done has been sent or the thread has ended.
    QStringList Notes() const;
    // Output paths of the segments (empty for unselected ones), fixed at construction.
    const std::vector<QString> &Paths() const { return m_paths; }

    // Writes segment [first, last] to `path` with the worker's tag mode; returns false with
    // `reason` set when the file could not be written completely or the run was cancelled
    // before its last frame (the file is then removed unless incomplete pieces are kept).
    // Used by Run().
    bool WriteSegmentFile(int first, int last, const QString &path, int k, QString &reason);

signals:
    void FileProgress(int percent, const QString &path); // before a frame: % of this file
    void TotalSet(qint64 total);                         // once: sum of (end - start)
    void FramePosition(int frame);                       // at the start with 0, then per frame
    void Done();                                         // every segment done, not cancelled

protected:
    int Run(void *argument) override;

private:
    void WaitWhilePaused();
    void ReportFrame(int frame, int percent, const QString &path, bool edge);
    void AddFailure(int k, const QString &path, const QString &reason);
    QByteArray TagBytes(int k);
    // The ID3v2 tag in front of piece k (empty when the job writes none).
    QByteArray Id3v2Bytes(int k) const;
    // The exact piece of segment [first, last]; a cancelled or failed piece is always removed.
    bool WriteExactFile(int first, int last, const QString &path, int k, QString &reason);

    std::atomic<bool> m_cancel{false};
    int m_id3Mode;
    bool m_keepIncomplete = false;
    SaveJob m_job; // own copy; its file pointer is shared
    std::vector<QString> m_paths;

    mutable std::mutex m_mutex; // guards the pause flag and the failures
    std::condition_variable m_resumed;
    bool m_paused = false;
    std::atomic<bool> m_pauseRequested{false};
    std::atomic<bool> m_held{false};
    std::vector<Failure> m_failures;
    QStringList m_notes;

    // Coalescing of the reports: only changes the page can show are sent, and no faster than the
    // screen shows them.
    int64_t m_total = 0;
    int m_lastPercent = -1;
    int64_t m_lastFrame = 0;
    CReportThrottle m_throttle;
};
