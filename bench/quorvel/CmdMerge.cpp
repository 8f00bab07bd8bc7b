// SPDX-License-Identifier: GPL-3.0-or-later
// merge OUT IN...: joins the frames of the inputs into OUT with the merge dialog's job, its
// progress reports handled on this thread as the dialog does. The job refuses an empty list and
// an output that is one of the inputs (exit status 1, nothing written).

#include "BenchCommands.h"

#include "MergeJob.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>

#include <cstdio>

int CmdMerge(const BenchArgs &args)
{
    if (HasExactFlag(args))
        return RunExactMerge(args);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvel-bench merge OUT [--exact] IN...\n");
        return 2;
    }
    QStringList inputs;
    for (size_t i = 1; i < args.size(); ++i)
        inputs << QFile::decodeName(args[i].c_str());
    // Normal priority: the benchmark measures the work, not the competition for a shared CPU.
    MergeJob job(inputs, QFile::decodeName(args[0].c_str()), CWorkerThread::kNormalPriority);
    QObject receiver;
    QEventLoop loop;
    long long reports = 0;
    QObject::connect(&job, &MergeJob::Progress, &receiver, [&reports](int) { ++reports; },
                     Qt::BlockingQueuedConnection);
    QObject::connect(&job, &MergeJob::Done, &receiver, [&loop] { loop.quit(); },
                     Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    if (job.Resume() < 0) {
        std::fprintf(stderr, "cannot start the merge job\n");
        return 1;
    }
    loop.exec();
    job.Wait();
    const double jobSeconds = clock.nsecsElapsed() / 1e9;
    if (job.OutputFailed() || !job.UnreadableInputs().isEmpty()) {
        std::fprintf(stderr, "%s %s\n", job.OutputError().toLocal8Bit().constData(),
                     job.UnreadableInputs().join(QLatin1Char(' ')).toLocal8Bit().constData());
        for (const QString &line : job.InputErrors())
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        return 1;
    }
    std::printf("frames=%d\nreports=%lld\njob_seconds=%.4f\n", job.Frames(), reports, jobSeconds);
    return 0;
}
