#pragma once
// Measures the waveform levels of every step-th frame of a scanned CMp3File in the background,
// while the file is already shown: a few worker threads at idle priority claim runs of frames
// in file order, each with a decoder and level meter of its own, and store each level in its
// index entry (the panels may measure a frame they draw meanwhile; both keep the same value).
// It uses, but does not own, the file, which must outlive it; Stop() (and the destructor) end
// the workers.

#include <atomic>
#include <thread>
#include <vector>

class CMp3File;

class CLevelFiller final {
public:
    CLevelFiller(CMp3File &file, int step);
    ~CLevelFiller(); // Stop()
    CLevelFiller(const CLevelFiller &) = delete;
    CLevelFiller &operator=(const CLevelFiller &) = delete;

    // Starts the workers (`threads` <= 0: one per core, at most four).
    void Start(int threads = 0);
    // Asks the workers to stop after the frame in progress and waits for them.
    void Stop();
    // Frames to measure (every step-th) and how many of them have been handled so far.
    int Total() const { return m_total; }
    int Done() const { return m_done.load(std::memory_order_relaxed); }
    bool Finished() const { return m_running.load() == 0; }

private:
    void Work();

    CMp3File &m_file;
    int m_step;
    int m_total;
    std::atomic<int> m_nextRun{0}; // runs of kRun targets handed out
    std::atomic<int> m_done{0};
    std::atomic<int> m_running{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};
