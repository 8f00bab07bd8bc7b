// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a long MP3 file in the real main window (offscreen) and measures what the user meets:
//   usable_seconds   from the open until the window is enabled and has painted the file's
//                    waveform and overview (the loading task's index and hand-over included)
//   max_event_delay_ms  the largest lateness of a 20 ms timer while the levels are measured
//                    in the background (how usable the window stays meanwhile)
//   levels_seconds   from the open until every fifth level is known (with --wait-levels)
//   peak_rss_mb      the process's peak resident memory at the end
//
//   scale-bench FILE.mp3 [--levels-first] [--wait-levels] [--watch SECONDS]
// --levels-first measures the levels before the hand-over (the BackgroundLevels setting off).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "CLevelFiller.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: scale-bench FILE.mp3 [--levels-first] [--wait-levels] [--watch S]\n");
        return 2;
    }
    bool levelsFirst = false;
    bool waitLevels = false;
    double watch = 3.0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--levels-first") == 0)
            levelsFirst = true;
        else if (std::strcmp(argv[i], "--wait-levels") == 0)
            waitLevels = true;
        else if (std::strcmp(argv[i], "--watch") == 0 && i + 1 < argc)
            watch = std::atof(argv[++i]);
    }
    QTemporaryDir settings;
    CMainFrame frame(settings.filePath("quorvel.ini"));
    frame.Settings()->SetBackgroundLevels(!levelsFirst);
    frame.setGeometry(0, 0, 1280, 760);
    frame.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&frame, &CMainFrame::FileLoaded, &loop, &QEventLoop::quit);
    frame.OpenMp3File(QString::fromLocal8Bit(argv[1]));
    loop.exec();
    if (!frame.CurrentFile()) {
        std::fprintf(stderr, "the file was not loaded\n");
        return 1;
    }
    // Painted: the waveform panel and the overview draw the levels they show.
    frame.grab();
    const double usable = clock.nsecsElapsed() / 1e9;
    CMp3File *file = frame.CurrentFile();
    std::printf("frames=%d\nusable_seconds=%.3f\n", file->Count(), usable);

    // A timer that should fire every 20 ms; how late it comes while the levels are measured.
    // The panel is scrolled on each tick, so each tick also paints a new stretch of waveform.
    QElapsedTimer tick;
    double worst = 0;
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double late = tick.nsecsElapsed() / 1e6 - 20.0;
        worst = std::max(worst, late);
        tick.restart();
        ++ticks;
        frame.WavePanel()->ScrollToFrame((ticks * 997) % std::max(file->Count(), 1));
        frame.WavePanel()->RepaintNow();
    });
    tick.start();
    timer.start(20);
    QTimer::singleShot(int(watch * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    timer.stop();
    std::printf("max_event_delay_ms=%.1f\nticks=%d\n", worst, ticks);

    if (waitLevels && file->BackgroundLevels()) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (file->BackgroundLevels()->Finished())
                loop.quit();
        });
        poll.start(50);
        loop.exec();
    }
    if (waitLevels)
        std::printf("levels_seconds=%.3f\n", clock.nsecsElapsed() / 1e9);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_mb=%.1f\n", usage.ru_maxrss / 1024.0);
    return 0;
}
