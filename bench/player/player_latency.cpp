// SPDX-License-Identifier: GPL-3.0-or-later
// Measures, on the default output device, the time from Play() to the first position report and
// from Stop() to silence (no buffer queued and the sink played out). Prints medians in ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CMp3File.h"
#include "CWavePlayer.h"

// Waits while delivering queued reports, so that none is left over for the next run.
static void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

static double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: player-latency FILE.mp3 [runs]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    CMp3File file(argv[1]);
    file.Scan();
    CWavePlayer player(&file, 0);
    if (!player.DeviceOpen()) {
        std::fprintf(stderr, "no usable sound output\n");
        return 1;
    }
    int reports = 0;
    QObject::connect(&player, &CWavePlayer::FramePlayed, &app, [&reports](int) { ++reports; });

    std::vector<double> toReport, toSilence;
    for (int r = 0; r < runs; ++r) {
        reports = 0;
        player.Seek(0);
        QElapsedTimer t;
        t.start();
        player.Play();
        while (reports == 0 && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        toReport.push_back(t.nsecsElapsed() / 1e6);
        Pump(400);
        t.restart();
        player.Stop();
        while (!player.Silent() && t.elapsed() < 3000)
            QThread::usleep(500);
        toSilence.push_back(t.nsecsElapsed() / 1e6);
        Pump(200);
        Pump(100);
    }
    std::printf("latency play_to_first_report_ms %.1f target 200\n", Median(toReport));
    std::printf("latency stop_to_silence_ms %.1f target 300\n", Median(toSilence));
    return 0;
}
