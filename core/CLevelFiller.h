// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measuring queue of a scanned CMp3File's waveform levels. Worker threads, each with a decoder
// and level meter of its own, measure two kinds of work: the front (the frames a view lacks now,
// asked for by Request(), on threads just below the window's priority) and, once started, the
// background (every step-th frame of the whole file in file order, on idle-priority threads).
// Every frame is claimed once, by a worker or by LevelNow() on the calling thread, so no frame is
// measured twice; the background claims each frame only as it starts measuring it, so the view
// never waits on idle-priority work. Levels are stored in the file's index entries as they are
// measured, and a listener hears (on a worker thread) that some have arrived. It uses, but does
// not own, the file, which must outlive it; Stop() (and the destructor) end the workers.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CMp3File;

class CLevelFiller final {
public:
    static constexpr int kChunk = 48; // front frames a worker measures per claim

    // The claims cover the frames the file has now.
    explicit CLevelFiller(CMp3File &file);
    ~CLevelFiller(); // Stop()
    CLevelFiller(const CLevelFiller &) = delete;
    CLevelFiller &operator=(const CLevelFiller &) = delete;

    // ---- Background: every step-th frame of the file ----
    // Starts the background workers (`threads` <= 0: ThreadCount()); once only.
    void StartBackground(int step, int threads = 0);
    bool BackgroundStarted() const { return m_backgroundStarted; }
    // Frames the background measures (every step-th) and how many of them have been handled
    // (measured, or found measured or claimed by the front); 0 before it started.
    int Total() const { return m_total; }
    int Done() const { return m_done.load(std::memory_order_relaxed); }
    // No background worker runs: not started, stopped, or every frame handled.
    bool Finished() const { return m_backgroundRunning.load() == 0; }

    // ---- Front: what a view needs now ----
    // Frames (ascending) a view needs now. Those without a level that nobody has claimed are
    // queued ahead of the background, in place of whatever the previous request left waiting.
    void Request(const std::vector<int> &frames);
    // A frame's level for painting: the kept level, 0 while a worker has it (it arrives later),
    // or else measured now on the calling thread with the file's own decoder (GUI thread only).
    int LevelNow(int frame);
    // Claimed by a worker (waiting in the front queue or being measured) and not measured yet.
    bool IsPending(int frame) const;
    // No front frame waits or is being measured.
    bool IsIdle() const;

    // Called on a worker thread when levels have arrived, once until TakeArrived() is called
    // (nullptr = nobody listens). After SetListener returns, the previous listener is not
    // called any more.
    void SetListener(std::function<void()> listener);
    // The stretch (first, last) of the frames stored since the last call, (-1, -1) for none.
    std::pair<int, int> TakeArrived();

    // Stops the workers after the frame in progress and waits for them; frames waiting in the
    // front queue are forgotten. The background does not resume; a later Request() starts the
    // front workers again.
    void Stop();

    // Counts: levels measured by the workers, levels measured by LevelNow(), and levels that
    // arrived for a frame that had one already (measured outside this queue meanwhile).
    int64_t MeasuredInBackground() const { return m_measured.load(); }
    int64_t MeasuredNow() const { return m_now.load(); }
    int64_t MeasuredTwice() const { return m_twice.load(); }

    // Worker threads of each kind: one per core, at most four.
    static int ThreadCount();

private:
    bool Claim(int frame);
    void Release(int frame);
    void StartFront();
    void FrontWork();
    void BackgroundWork();
    // Stores the measured levels and tells the listener; returns how many there were.
    // `front`: a front chunk has ended.
    int Deliver(const std::vector<std::pair<int, int>> &measured, bool front);

    CMp3File &m_file;
    const int m_count; // frames covered by the claims
    std::unique_ptr<std::atomic<uint8_t>[]> m_claims; // 1 = claimed (measured or in work)
    std::atomic<bool> m_stop { false };

    // Background.
    bool m_backgroundStarted = false;
    int m_step = 1;
    int m_total = 0;
    std::atomic<int> m_nextRun { 0 }; // runs of background targets handed out
    std::atomic<int> m_done { 0 };
    std::atomic<int> m_backgroundRunning { 0 };
    std::vector<std::thread> m_backgroundThreads;

    // Front; guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::vector<int>> m_queue; // chunks in the order they are taken (back first)
    int m_busy = 0;
    bool m_frontStop = false;
    int m_arrivedFirst = -1;
    int m_arrivedLast = -1;
    bool m_posted = false;
    std::vector<std::thread> m_frontThreads;

    std::mutex m_listenerMutex;
    std::function<void()> m_listener;

    std::atomic<int64_t> m_measured { 0 };
    std::atomic<int64_t> m_now { 0 };
    std::atomic<int64_t> m_twice { 0 };
};
