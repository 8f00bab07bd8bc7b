#pragma once
// Measures waveform levels that a view needs but the load did not measure, on background
// threads (one decoder and level meter each), and hands them to the GUI thread, which alone
// stores levels in the file's frames. A new request replaces the frames still waiting; frames in
// flight are never asked for again, and a frame waiting here is never measured on the GUI thread
// either, so no frame is measured twice. It does not own the file.
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CMp3File;

class CViewLevelFiller final : public QObject {
    Q_OBJECT
public:
    static constexpr int kChunk = 48; // frames a worker measures per claim

    explicit CViewLevelFiller(QObject *parent = nullptr);
    ~CViewLevelFiller() override; // stops and joins the workers

    // The file whose frames are measured (nullptr = none). Stops the work for the previous file
    // and forgets what it was asked for.
    void SetFile(CMp3File *file);
    CMp3File *File() const { return m_file; }

    // Frames (ascending) the view needs now. Those without a level that are neither waiting nor
    // in flight are queued in place of whatever still waited.
    void Request(const std::vector<int> &frames);
    // A frame's level for painting: the kept level, 0 while it waits here (it arrives later), or
    // else measured now on the calling (GUI) thread.
    int LevelNow(int frame);
    // Waiting here or being measured.
    bool IsPending(int frame) const;
    // Nothing waits, nothing is being measured and nothing is left to hand over.
    bool IsIdle() const;

    // Counts since the file was set: levels measured in the background, levels measured on the
    // GUI thread by LevelNow, and levels that arrived for a frame that had one already.
    int64_t MeasuredInBackground() const { return m_background; }
    int64_t MeasuredNow() const { return m_now; }
    int64_t MeasuredTwice() const { return m_twice; }

    // Worker threads used: one per core, at most four.
    static int ThreadCount();

Q_SIGNALS:
    // Levels of frames first ... last (some of them) have been stored.
    void LevelsArrived(int first, int last);

private:
    void Start();
    void Stop();
    void Work();
    void Deliver();

    CMp3File *m_file = nullptr;
    std::vector<uint8_t> m_pending; // GUI thread: 1 = waiting or in flight
    std::vector<std::thread> m_workers;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex:
    std::vector<std::vector<int>> m_queue; // chunks in the order they are taken (back first)
    std::vector<std::pair<int, int>> m_outbox; // (frame, level) measured, not yet stored
    int m_busy = 0;
    bool m_posted = false;
    bool m_stop = false;
    int64_t m_background = 0;
    int64_t m_now = 0;
    int64_t m_twice = 0;
};
