// SPDX-License-Identifier: GPL-3.0-or-later
// split FILE OUTDIR [--id3 MODE] P1 P2 ...: writes the pieces between the cut points P1 P2 ...
// with the wizard's segment writer (numbered names from 0, base name = the file's name, tag mode
// MODE, default 2), its reports handled on this thread as the wizard's progress page does.
// A source that cannot be opened or holds no audio frame, and cut points that would make a piece
// without audio frames (two on one frame, one on the last frame, one outside the file), are
// reported and nothing is written (exit status 1).

#include "BenchCommands.h"

#include "CMp3File.h"
#include "CSegmentSaver.h"
#include "FileAccess.h"
#include "SaveJob.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Counts the reports on the receiving thread, as a progress page would take them.
struct Receiver final : QObject {
    long long reports = 0;
};

} // namespace

bool SplitSourceOpened(const CMp3File &file, const std::string &path)
{
    if (file.Fd() >= 0)
        return true;
    // Nothing is written for a source that cannot be read (missing, a folder, unreadable).
    std::fprintf(stderr, "无法打开源文件 %s：%s\n", path.c_str(),
                 FileAccess::ErrorText(file.OpenError()).c_str());
    return false;
}

bool SplitSourceHasFrames(const CMp3File &file, const std::string &path)
{
    if (file.Count() > 0)
        return true;
    // Pieces without audio would be files that no player accepts.
    std::fprintf(stderr, "源文件 %s 中没有找到 MPEG 音频帧，未写入任何文件\n", path.c_str());
    return false;
}

std::vector<std::pair<int, int>> SplitRanges(const std::vector<int> &points, int frames)
{
    std::vector<std::pair<int, int>> ranges;
    int start = 0;
    for (int p : points) {
        ranges.emplace_back(start, p);
        start = p + 1;
    }
    ranges.emplace_back(start, frames - 1);
    return ranges;
}

bool SplitPointsHoldAudio(const CMp3File &file, const std::vector<int> &points)
{
    const std::pair<int, int> audio = SaveJob::AudioFrames(file);
    if (audio.first >= audio.second) {
        std::fprintf(stderr, "源文件 %s 中没有 MPEG 音频帧，未写出任何文件\n",
                     file.FileName().c_str());
        return false;
    }
    int start = 0;
    for (size_t k = 0; k <= points.size(); ++k) {
        const int last = k < points.size() ? points[k] : file.Count() - 1;
        if (!SaveJob::HoldsAudio(start, last, audio)) {
            const int point = k < points.size() ? points[k] : points.back();
            std::fprintf(stderr,
                         "分割点 %d 会产生没有音频帧的第 %zu 段（帧 %d 至 %d），未写出任何文件\n",
                         point, k + 1, start, last);
            return false;
        }
        start = last == INT_MAX ? INT_MAX : last + 1;
    }
    return true;
}

int CmdSplit(const BenchArgs &args)
{
    if (HasExactFlag(args))
        return RunExactSplit(args);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvel-bench split FILE OUTDIR [--id3 MODE] [--exact] P1 P2 ...\n");
        return 2;
    }
    int mode = 2;
    std::vector<int> points;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--id3" && i + 1 < args.size())
            mode = std::atoi(args[++i].c_str());
        else
            points.push_back(std::atoi(args[i].c_str()));
    }
    std::sort(points.begin(), points.end());

    QElapsedTimer clock;
    clock.start();
    CMp3File file(args[0]);
    if (!SplitSourceOpened(file, args[0]))
        return 1;
    file.Scan();
    const double indexSeconds = clock.nsecsElapsed() / 1e9;
    if (!SplitSourceHasFrames(file, args[0]) || !SplitPointsHoldAudio(file, points))
        return 1;
    const std::vector<std::pair<int, int>> ranges = SplitRanges(points, file.Count());
    const QString source = QFile::decodeName(QByteArray::fromStdString(args[0]));
    const SaveJob job = SaveJob::Make(ranges, &file, source,
                                      QFileInfo(QFile::decodeName(args[1].c_str())).absoluteFilePath());

    // Normal priority: the benchmark measures the work, not the competition for a shared CPU.
    CSegmentSaver saver(job, mode, CWorkerThread::kNormalPriority);
    Receiver receiver;
    QEventLoop loop;
    const auto blocking = Qt::BlockingQueuedConnection;
    QObject::connect(&saver, &CSegmentSaver::FileProgress, &receiver,
                     [&receiver](int, const QString &) { ++receiver.reports; }, blocking);
    QObject::connect(&saver, &CSegmentSaver::TotalSet, &receiver,
                     [&receiver](qint64) { ++receiver.reports; }, blocking);
    QObject::connect(&saver, &CSegmentSaver::FramePosition, &receiver,
                     [&receiver](int) { ++receiver.reports; }, blocking);
    QObject::connect(&saver, &CSegmentSaver::Done, &receiver, [&receiver, &loop] {
        ++receiver.reports;
        loop.quit();
    }, blocking);
    clock.restart();
    if (saver.Resume() < 0) {
        std::fprintf(stderr, "cannot start the segment writer\n");
        return 1;
    }
    loop.exec();
    saver.Wait();
    const double writeSeconds = clock.nsecsElapsed() / 1e9;
    for (const CSegmentSaver::Failure &failure : saver.Failures())
        std::fprintf(stderr, "%s: %s\n", failure.path.toLocal8Bit().constData(),
                     failure.reason.toLocal8Bit().constData());
    // The index is what opening the file builds; the pieces are written from it afterwards.
    std::printf("frames=%d\nfiles=%zu\nreports=%lld\nindex_seconds=%.4f\nwrite_seconds=%.4f\n",
                file.Count(), ranges.size(), receiver.reports, indexSeconds, writeSeconds);
    return saver.Failures().empty() ? 0 : 1;
}
