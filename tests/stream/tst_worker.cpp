// SPDX-License-Identifier: GPL-3.0-or-later
// The worker base: started only by Resume(), Run() once on its own idle thread, -1 when no thread
// can be made, deletion of finished and never-started tasks, a report waited on by a window.

#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

#include "CWorkerThread.h"

namespace {

class CountingTask final : public CWorkerThread {
public:
    explicit CountingTask(void *argument = nullptr, int priority = kIdlePriority)
        : CWorkerThread(argument, priority, 64) {}
    ~CountingTask() override { Wait(); }

    std::atomic<int> runs{0};
    std::atomic<void *> seenArgument{nullptr};
    std::atomic<QThread *> seenThread{nullptr};
    std::atomic<int> seenPriority{-1};

protected:
    int Run(void *argument) override
    {
        ++runs;
        seenArgument = argument;
        seenThread = QThread::currentThread();
        seenPriority = QThread::currentThread()->priority();
        return 42;
    }
};

// A task that reports to an object of the main thread and waits until the slot has run.
class ReportingTask final : public QObject, public CWorkerThread {
    Q_OBJECT
public:
    ~ReportingTask() override { Wait(); }
    std::atomic<int> answerSeen{0};
    int answer = 0; // written by the slot on the main thread
signals:
    void Report(int value);

protected:
    int Run(void *) override
    {
        for (int i = 1; i <= 3; ++i)
            emit Report(i);
        answerSeen = answer; // the blocking connection ran the slot before emit returned
        return 0;
    }
};

} // namespace

class CWorkerThreadTest final : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAfterResume();
    void runsAtIdlePriorityOnItsOwnThread();
    void resumeFailsWhenNoThreadCanBeMade();
    void deletesFinishedAndNeverStartedTasks();
    void blockingReportWaitsForTheWindow();
};

void CWorkerThreadTest::runsOnceAfterResume()
{
    int argument = 7;
    CountingTask task(&argument);
    // Created suspended: no thread exists before Resume(), so nothing can run.
    QVERIFY(!task.Created());
    QCOMPARE(task.runs.load(), 0);
    QVERIFY(!task.IsRunning());
    QCOMPARE(task.Resume(), 1);
    QVERIFY(task.Created());
    QVERIFY(task.Wait(10000));
    QCOMPARE(task.runs.load(), 1);
    QCOMPARE(task.seenArgument.load(), static_cast<void *>(&argument));
    QVERIFY(task.IsFinished());
    QVERIFY(!task.IsRunning());
    QCOMPARE(task.ExitCode(), 42);
    QCOMPARE(task.Resume(), 0); // a second Resume starts nothing
    QVERIFY(task.Wait(10000));
    QCOMPARE(task.runs.load(), 1);
}

void CWorkerThreadTest::runsAtIdlePriorityOnItsOwnThread()
{
    CountingTask task;
    QCOMPARE(task.Resume(), 1);
    QVERIFY(task.Wait(10000));
    QVERIFY(task.seenThread.load() != nullptr);
    QVERIFY(task.seenThread.load() != QThread::currentThread());
    QCOMPARE(task.seenPriority.load(), int(QThread::IdlePriority));

    CountingTask normal(nullptr, CWorkerThread::kNormalPriority);
    QCOMPARE(normal.Resume(), 1);
    QVERIFY(normal.Wait(10000));
    QCOMPARE(normal.seenPriority.load(), int(QThread::NormalPriority));
}

void CWorkerThreadTest::resumeFailsWhenNoThreadCanBeMade()
{
    CountingTask task;
    task.SimulateCreationFailure();
    QCOMPARE(task.Resume(), -1);
    QCOMPARE(task.Resume(), -1); // stays refused
    QVERIFY(!task.Created());
    QVERIFY(task.Wait(0));
    QCOMPARE(task.runs.load(), 0);
    QVERIFY(!task.IsRunning());
    QVERIFY(!task.IsFinished());
}

void CWorkerThreadTest::deletesFinishedAndNeverStartedTasks()
{
    // Never resumed: no thread exists, deletion neither hangs nor leaks (checked under ASan).
    delete new CountingTask;
    auto *refused = new CountingTask;
    refused->SimulateCreationFailure();
    QCOMPARE(refused->Resume(), -1);
    delete refused;

    // Finished: the owner deletes it, as the next task of its kind starts.
    for (int i = 0; i < 20; ++i) {
        auto *task = new CountingTask;
        QCOMPARE(task->Resume(), 1);
        QVERIFY(task->Wait(10000));
        QCOMPARE(task->runs.load(), 1);
        delete task;
    }
    // Deleted right after Resume: the destructor waits for Run() to return.
    auto *early = new CountingTask;
    QCOMPARE(early->Resume(), 1);
    delete early;
}

void CWorkerThreadTest::blockingReportWaitsForTheWindow()
{
    ReportingTask task;
    QList<int> seen;
    QObject window;
    connect(&task, &ReportingTask::Report, &window,
            [&](int value) {
                QCOMPARE(QThread::currentThread(), window.thread());
                seen << value;
                task.answer = value * 10;
            },
            Qt::BlockingQueuedConnection);
    QCOMPARE(task.Resume(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(task.IsFinished(), 10000); // keeps the event loop running
    QVERIFY(task.Wait(10000));
    QCOMPARE(seen, (QList<int>{1, 2, 3}));
    QCOMPARE(task.answerSeen.load(), 30);
}

QTEST_GUILESS_MAIN(CWorkerThreadTest)
#include "tst_worker.moc"
