// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWorkerThread.h"

#include <QDeadlineTimer>
#include <QThread>

// The QThread that carries one task: it calls the task's Run() once and records the result.
class CWorkerThread::Thread final : public QThread {
public:
    explicit Thread(CWorkerThread *task) : m_task(task) {}

protected:
    void run() override
    {
        const int code = m_task->Run(m_task->m_argument);
        m_task->m_exitCode.store(code);
        m_task->m_running.store(false);
        m_task->m_finished.store(true);
    }

private:
    CWorkerThread *m_task;
};

namespace {

// The classic thread priority scale onto Qt's.
QThread::Priority ToQtPriority(int priority)
{
    if (priority <= CWorkerThread::kIdlePriority)
        return QThread::IdlePriority;
    if (priority >= 15)
        return QThread::TimeCriticalPriority;
    switch (priority) {
    case -2: return QThread::LowestPriority;
    case -1: return QThread::LowPriority;
    case 1: return QThread::HighPriority;
    case 2: return QThread::HighestPriority;
    default: return priority < 0 ? QThread::LowPriority : priority > 0 ? QThread::HighPriority
                                                                        : QThread::NormalPriority;
    }
}

} // namespace

CWorkerThread::CWorkerThread(void *argument, int priority, int /*unused*/)
    : m_argument(argument), m_priority(priority)
{
}

CWorkerThread::~CWorkerThread()
{
    Wait();
}

int CWorkerThread::Resume()
{
    if (m_refused || m_failCreation) {
        m_refused = true;
        return -1;
    }
    if (m_thread)
        return 0;
    auto thread = std::make_unique<Thread>(this);
    m_running.store(true);
    thread->start(ToQtPriority(m_priority));
    // QThread::start() leaves the thread neither running nor finished when the platform refused
    // to create it.
    if (!thread->isRunning() && !thread->isFinished() && !m_finished.load()) {
        m_running.store(false);
        m_refused = true;
        return -1;
    }
    m_thread = std::move(thread);
    return 1;
}

bool CWorkerThread::Wait(int ms)
{
    if (!m_thread)
        return true;
    const bool done = ms < 0 ? m_thread->wait() : m_thread->wait(QDeadlineTimer(ms));
    // Acquire what Run() wrote before it set the flag, visibly to the thread checkers too.
    return done && m_finished.load(std::memory_order_acquire);
}
