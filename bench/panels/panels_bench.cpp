// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how long the waveform panel and the position control take to repaint on a long
// file: the panel after each scroll (its waveform layer drawn anew from known levels), the panel
// when only the cursor moved (the layer copied), and the overview. It also counts the levels
// each phase computes, so a level computed twice would show. Runs offscreen unless told otherwise.
//
//   panels-bench FILE.mp3 [--quickload] [--width W] [--height H] [--scrolls N] [--screenshot PNG]
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CPosControl.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "CWorkspaceView.h"

namespace {

constexpr double kTargetMs = 8.0;

struct Stats {
    double median;
    double p95;
    double max;
};

Stats Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return { 0, 0, 0 };
    return { ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back() };
}

int LevelsKnown(const CMp3File &file)
{
    int n = 0;
    for (int i = 0; i < file.Count(); ++i)
        n += file.Frame(i)->HasLevel() ? 1 : 0;
    return n;
}

// CPU time of this thread: on a shared machine wall time also counts the other processes.
double ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Wall and CPU milliseconds of each run of some work.
struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Time(const std::function<void()> &work)
    {
        QElapsedTimer t;
        const double c0 = ThreadCpuMs();
        t.start();
        work();
        wall.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        cpu.push_back(ThreadCpuMs() - c0);
    }
};

void Report(const char *name, const Samples &samples, bool target)
{
    const Stats w = Summarise(samples.wall);
    const Stats c = Summarise(samples.cpu);
    std::printf("%-42s wall median %6.2f p95 %6.2f max %6.2f | cpu median %6.2f p95 %6.2f ms", name,
        w.median, w.p95, w.max, c.median, c.p95);
    if (target)
        std::printf("  (target %.0f ms: ratio wall %.2f, cpu %.2f)", kTargetMs,
            w.median / kTargetMs, c.median / kTargetMs);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr,
            "usage: panels-bench FILE.mp3 [--quickload] [--width W] [--height H] "
            "[--scrolls N] [--screenshot PNG]\n");
        return 2;
    }
    const QString path = args.at(1);
    bool quickLoad = false;
    int width = 1920;
    int height = 600;
    int scrolls = 200;
    QString screenshot;
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == "--quickload")
            quickLoad = true;
        else if (a == "--width")
            width = next.toInt(), ++i;
        else if (a == "--height")
            height = next.toInt(), ++i;
        else if (a == "--scrolls")
            scrolls = std::max(1, next.toInt()), ++i;
        else if (a == "--screenshot")
            screenshot = next, ++i;
    }

    CMp3File file(path.toStdString());
    QElapsedTimer load;
    load.start();
    file.Scan();
    const double scanMs = static_cast<double>(load.nsecsElapsed()) / 1e6;
    load.restart();
    double levelMs = 0;
    if (!quickLoad) {
        file.PrecomputeLevels(5);
        levelMs = static_cast<double>(load.nsecsElapsed()) / 1e6;
    } else if (file.Count() > 0)
        file.Frame(0)->Level();
    const int n = file.Count();
    if (n == 0) {
        std::fprintf(stderr, "panels-bench: no frames in %s\n", qPrintable(path));
        return 1;
    }
    std::string last;
    file.FormatFrameTime(n, last);
    std::printf("file %s: %d frames (%s), scan %.0f ms, levels at load %.0f ms (%s)\n",
        qPrintable(path), n, last.c_str(), scanMs, levelMs,
        quickLoad ? "quick load: frame 0 only" : "every fifth frame");

    QTemporaryDir dir;
    CSettingsStore settings(dir.filePath("settings.ini"));
    settings.SetQuickLoad(quickLoad);
    CWorkspaceView view(&settings);
    view.resize(width + 2 * view.frameWidth(), height + 2 * view.frameWidth());
    const int knownAtLoad = LevelsKnown(file);
    Samples firstPaint;
    firstPaint.Time([&] {
        view.show();
        view.SetFile(&file);
        app.processEvents();
    });
    const int firstPaintNew = LevelsKnown(file) - knownAtLoad;
    CWavePanel *wave = view.WavePanel();
    CPosControl *pos = view.PosControl();
    std::printf("panel %d x %d px, overview %d x %d px, %d scroll positions spread over the file\n",
        wave->viewport()->width(), wave->viewport()->height(), pos->width(), pos->height(),
        scrolls);

    // The first paint of the view measured the levels of its columns that were not known yet
    // (the overview's columns are not every fifth frame); later repaints must measure none.
    int before = 0;
    Samples overview;
    before = LevelsKnown(file);
    for (int i = 0; i < 50; ++i)
        overview.Time([&] { pos->repaint(); });
    const int overviewAgain = LevelsKnown(file) - before;

    // Waveform panel: a first visit to each position (computing any missing level), then a
    // second visit to the same positions with every level known.
    const int maxScroll = wave->horizontalScrollBar()->maximum();
    std::vector<int> positions;
    for (int i = 0; i < scrolls; ++i)
        positions.push_back(
            static_cast<int>(static_cast<long long>(maxScroll) * (i * 37 % scrolls) / scrolls));
    Samples firstVisit;
    Samples known;
    const int drawsBefore = wave->LayerDrawCount();
    before = LevelsKnown(file);
    for (int p : positions)
        firstVisit.Time([&] { wave->SetScrollPosition(p); });
    const int waveNew = LevelsKnown(file) - before;
    before = LevelsKnown(file);
    for (int p : positions)
        known.Time([&] { wave->SetScrollPosition(p); });
    const int waveAgain = LevelsKnown(file) - before;
    const int layerDraws = wave->LayerDrawCount() - drawsBefore;

    // Cursor moves only: the cached layer is copied.
    Samples cursorOnly;
    for (int i = 0; i < 100; ++i) {
        wave->SetCursorFrame(wave->DrawnFirstFrame() + 5 * (i % width));
        cursorOnly.Time([&] { wave->RepaintNow(); });
    }

    std::printf("\n");
    std::printf("first paint of the view: %.1f ms wall, %.1f ms cpu, %d levels computed\n",
        firstPaint.wall.front(), firstPaint.cpu.front(), firstPaintNew);
    Report("overview repaint (levels known)", overview, true);
    Report("panel repaint after scroll, first visit", firstVisit, false);
    Report("panel repaint after scroll (levels known)", known, true);
    Report("panel repaint, cursor moved (layer cached)", cursorOnly, true);
    std::printf("levels computed: overview again %d, first visits %d, second visits %d\n",
        overviewAgain, waveNew, waveAgain);
    std::printf("waveform layer drawn %d times for %d scrolls (positions repeat only on the second "
                "visit)\n",
        layerDraws, 2 * scrolls);
    // Median repaint / 8 ms, by this thread's CPU time and by wall time.
    std::printf(
        "ratio panels_scroll_repaint_cpu %.2f target 1\n", Summarise(known.cpu).median / kTargetMs);
    std::printf("ratio panels_scroll_repaint_wall %.2f target 1\n",
        Summarise(known.wall).median / kTargetMs);
    std::printf("ratio panels_overview_repaint_cpu %.2f target 1\n",
        Summarise(overview.cpu).median / kTargetMs);
    std::printf("ratio panels_overview_repaint_wall %.2f target 1\n",
        Summarise(overview.wall).median / kTargetMs);

    if (!screenshot.isEmpty()) {
        wave->InsertEqualParts(6);
        wave->ScrollToFrame(n / 3);
        wave->SetCursorFrame(n / 3 + 5 * width / 3);
        wave->RepaintNow();
        app.processEvents();
        view.grab().save(screenshot);
        std::printf("screenshot %s\n", qPrintable(screenshot));
    }
    return overviewAgain == 0 && waveAgain == 0 ? 0 : 1;
}
