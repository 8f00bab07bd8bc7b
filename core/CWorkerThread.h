// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Base of the background tasks: the thread is made on the first Resume() at the chosen priority
// (idle for every task) and runs Run() once. The object outlives its thread; the owner deletes a
// finished task. It owns the thread only, never the data a task works on.

#include <atomic>
#include <memory>

class CWorkerThread {
public:
    static constexpr int kIdlePriority = -15;
    static constexpr int kNormalPriority = 0;

    // priority: the classic scale, -15 = idle (every task uses it), -2..2 lowest..highest,
    // 15 = time critical. `unused` is kept for the historical signature.
    explicit CWorkerThread(void *argument = nullptr, int priority = kIdlePriority, int unused = 64);
    // Waits for a running Run() to return; never kills it. A subclass whose members Run() uses
    // calls Wait() in its own destructor, because its part is gone when this one runs. Never
    // delete a running task from a slot that the task waits on (a blocking queued connection).
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread &) = delete;
    CWorkerThread &operator=(const CWorkerThread &) = delete;

    // Starts the thread; returns 1 when it was started, -1 when the thread could not be made
    // (then Run never runs), 0 when it had already been started.
    int Resume();
    bool Created() const { return m_thread != nullptr; } // a thread was made by Resume()
    bool IsRunning() const { return m_running.load(); }
    bool IsFinished() const { return m_finished.load(); }
    // Waits up to `ms` milliseconds (-1 = forever) for Run() to return; true when it has, or when
    // the thread was never made.
    bool Wait(int ms = -1);
    int ExitCode() const { return m_exitCode.load(); }

    // Test hook: the next Resume() behaves as if the platform refused to create the thread.
    void SimulateCreationFailure() { m_failCreation = true; }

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
    bool m_refused = false;
};
