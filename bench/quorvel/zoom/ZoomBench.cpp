// SPDX-License-Identifier: GPL-3.0-or-later
// The "zoom" command of quorvel-bench, built as a module that the driver loads only for this
// command, so the other commands start without the widget libraries. Shows the real workspace
// view offscreen with a 1920-pixel waveform panel on FILE (levels of every fifth frame measured
// as a load does) and prints:
//   - repaint medians after a scroll at 1, 5 and 500 frames per column and after a zoom step,
//     as "ratio zoom_repaint_<what> VALUE target 1" (median / 8 ms, CPU time of the GUI thread;
//     wall times on their own lines),
//   - the time until a view at one frame per column is complete (every level measured in the
//     background and drawn) after a jump to an unmeasured place, "ratio zoom_complete_view
//     VALUE target 1" (median / 50 ms),
//   - the frames whose level was measured twice (must be 0).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "CLevelFiller.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "CWorkspaceView.h"

namespace {

constexpr double kRepaintTargetMs = 8.0;
constexpr double kCompleteTargetMs = 50.0;
constexpr int kWidth = 1920;
constexpr int kSamples = 60;

double ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Timing {
    std::vector<double> cpu;
    std::vector<double> wall;
    void Run(const std::function<void()> &work)
    {
        QElapsedTimer wallTimer;
        wallTimer.start();
        const double c0 = ThreadCpuMs();
        work();
        cpu.push_back(ThreadCpuMs() - c0);
        wall.push_back(static_cast<double>(wallTimer.nsecsElapsed()) / 1e6);
    }
};

int KnownLevels(const CMp3File &file)
{
    int n = 0;
    for (int i = 0; i < file.Count(); ++i)
        n += file.Frame(i)->HasLevel() ? 1 : 0;
    return n;
}

bool ViewComplete(CWavePanel *wave, const CMp3File &file)
{
    const int last = std::min(wave->DrawnLastFrame(), file.Count() - 1);
    for (int i = wave->DrawnFirstFrame(); i < last; ++i) {
        if (!file.Frame(i)->HasLevel())
            return false;
    }
    return true;
}

void Report(const char *name, const Timing &t)
{
    const double cpu = Median(t.cpu);
    const double wall = Median(t.wall);
    std::printf("%s: median cpu %.2f ms, wall %.2f ms (%zu samples)\n", name, cpu, wall,
        t.cpu.size());
    std::printf("ratio zoom_repaint_%s %.2f target 1\n", name, cpu / kRepaintTargetMs);
    std::printf("ratio zoom_repaint_%s_wall %.2f target 1\n", name, wall / kRepaintTargetMs);
}

} // namespace

extern "C" int QuorvelBenchZoom(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quorvel-bench zoom FILE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    CMp3File file(argv[2]);
    if (file.Fd() < 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    file.Scan();
    file.PrecomputeLevels(5);
    const int n = file.Count();
    if (n == 0) {
        std::fprintf(stderr, "no frames in %s\n", argv[2]);
        return 1;
    }
    const int knownAtLoad = KnownLevels(file);

    QTemporaryDir dir;
    CSettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    CWorkspaceView view(&settings);
    view.resize(kWidth + 2 * view.frameWidth(), 700);
    view.show();
    CWavePanel *wave = view.WavePanel();
    view.SetFile(&file);
    QApplication::processEvents();
    CLevelFiller &levels = *wave->Levels();
    const auto settle = [&levels] {
        while (!levels.IsIdle())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
    };
    std::printf("file %s: %d frames, panel %d px, %d worker threads\n", argv[2], n,
        wave->VisibleColumns(), CLevelFiller::ThreadCount());

    // First, while only the load's levels are known: a jump at one frame per column to a place
    // nothing has measured yet, until the view is complete.
    {
        wave->SetFramesPerColumn(1, 0);
        settle();
        std::vector<double> complete;
        for (int i = 0; i < 9; ++i) {
            const int to = static_cast<int>((static_cast<long long>(2 * i + 1) * n) / 19);
            QElapsedTimer timer;
            timer.start();
            wave->ScrollToFrame(to);
            wave->RepaintNow();
            while (!(levels.IsIdle() && ViewComplete(wave, file)))
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            wave->RepaintNow(); // the last arrivals drawn
            complete.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        const double median = Median(complete);
        std::printf("complete view at 1 frame per column after a jump: median %.1f ms (max %.1f)\n",
            median, *std::max_element(complete.begin(), complete.end()));
        std::printf("ratio zoom_complete_view %.2f target 1\n", median / kCompleteTargetMs);
    }

    // Repaint after a scroll: one screen on each time, spread over the file; what a jump asks of
    // the background is let finish between samples, outside the timing.
    for (int k : { 1, 5, 500 }) {
        wave->SetFramesPerColumn(k, 0);
        settle();
        Timing t;
        const long long screen = static_cast<long long>(k) * wave->VisibleColumns();
        for (int i = 0; i < kSamples; ++i) {
            const long long spread = static_cast<long long>(i) * 7919 * screen;
            const int to = static_cast<int>(spread % std::max(n, 1));
            t.Run([&] {
                wave->MarkStale(); // drawn anew even where the whole file is in view already
                wave->ScrollToFrame(to);
                wave->RepaintNow();
            });
            settle();
        }
        Report(k == 1 ? "1" : k == 5 ? "5" : "500", t);
    }

    // A zoom step around the middle of the panel: in and out between 5 and 10 frames per column.
    {
        wave->SetFramesPerColumn(5, 0);
        wave->ScrollToFrame(n / 3);
        settle();
        Timing t;
        for (int i = 0; i < kSamples; ++i) {
            t.Run([&] {
                if (i % 2 == 0)
                    wave->ZoomOut(kWidth / 2);
                else
                    wave->ZoomIn(kWidth / 2);
            });
            settle();
        }
        Report("zoom_step", t);
    }

    // Every level was measured once: the frames holding one now are those of the load plus each
    // measurement made since.
    const long long measured = levels.MeasuredInBackground() + levels.MeasuredNow();
    const long long twice = levels.MeasuredTwice() + (knownAtLoad + measured - KnownLevels(file));
    std::printf("levels measured: background %lld, while painting %lld\n",
        static_cast<long long>(levels.MeasuredInBackground()),
        static_cast<long long>(levels.MeasuredNow()));
    std::printf("frames_measured_twice=%lld\n", twice);
    view.SetFile(nullptr);
    return twice == 0 ? 0 : 1;
}
