#pragma once
// Base of the background tasks: the thread is created suspended at idle priority and runs Run()
// once after Resume(). The object outlives its thread; the owner deletes a finished task. It owns
// the thread only, never the data a task works on.

#include <atomic>
#include <memory>

class QThread;

class CWorkerThread {
public:
    // priority: -15 = idle (every task uses it); `unused` is kept for the historical signature.
    explicit CWorkerThread(void *argument = nullptr, int priority = -15, int unused = 64);
    virtual ~CWorkerThread(); // waits for a running Run() to return; never kills it

    // Starts the thread; returns 1 when it was started, -1 when the thread could not be made
    // (then Run never runs), 0 when it had already been started.
    int Resume();
    bool Created() const;
    bool IsRunning() const { return m_running.load(); }
    bool IsFinished() const { return m_finished.load(); }
    // Waits up to `ms` milliseconds (-1 = forever) for Run() to return; true when it has.
    bool Wait(int ms = -1);
    int ExitCode() const { return m_exitCode.load(); }

protected:
    virtual int Run(void *argument) = 0;

private:
    class Thread;
    void *m_argument;
    int m_priority;
    std::unique_ptr<Thread> m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_exitCode{0};
    bool m_failCreation = false;

    friend class CWorkerThreadTest;
public:
    // Test hook: the next Resume() behaves as if the platform refused to create the thread.
    void SimulateCreationFailure() { m_failCreation = true; }
};
