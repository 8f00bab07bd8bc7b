// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the real main window for a screenshot: opens the MP3 file given, sets a few cut points
// and, on request, opens a menu; prints READY when the picture is complete and then waits until
// it is ended. Run through make_screenshots.sh under Xvfb, not as a test. With --zoom it zooms
// the waveform (frames per column, or "all" for the whole file) around the cursor, waits until
// the background has measured the levels the view needs, saves the window's picture (grab) to
// OUT and ends; that works offscreen too. With --levels it saves the window's picture once the
// view's own levels are in while the status bar still says that the file's levels are being
// measured (FILE must be long enough for that).
//   shot_mainframe FILE [menu-index]
//   shot_mainframe FILE --zoom K|all OUT
//   shot_mainframe FILE --levels OUT
#include "CLevelArrivals.h"
#include "CLevelFiller.h"
#include "CLevelIndicator.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "resource.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || (argc > 2 && QByteArray(argv[2]) == "--zoom" && argc < 5)
        || (argc > 2 && QByteArray(argv[2]) == "--levels" && argc < 4))
        return 2;
    QTranslator qt;
    if (qt.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qt);
    QTemporaryDir settings;
    CMainFrame frame(settings.filePath("quorvel.ini"));
    frame.Settings()->AddRecentFile(QStringLiteral("/home/user/音乐/访谈.mp3"));
    frame.RebuildRecentMenu();
    frame.setGeometry(20, 20, 1200, 720);
    frame.show();

    QSignalSpy loaded(&frame, &CMainFrame::FileLoaded);
    frame.OpenMp3File(QString::fromLocal8Bit(argv[1]));
    if (!loaded.wait(60000) || !frame.CurrentFile())
        return 1;
    CWavePanel *panel = frame.WavePanel();
    for (int frameNo : { 1200, 2600, 4100, 5000 }) {
        panel->SetCursorFrame(frameNo);
        frame.OnCommand(ID_SET_CUTPOINT);
    }
    panel->SetCursorFrame(3300);
    panel->RepaintNow();

    if (argc > 3 && QByteArray(argv[2]) == "--zoom") {
        panel->SetCursorFrame(2590);
        panel->SetFramesPerColumn(5);
        panel->ScrollToFrame(2590 - 5 * panel->VisibleColumns() / 2);
        if (QByteArray(argv[3]) == "all")
            frame.OnCommand(ID_ZOOM_FIT);
        else
            panel->SetFramesPerColumn(atoi(argv[3]));
        panel->RepaintNow();
        while (!panel->Levels()->IsIdle())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The news of the last arrivals comes a moment later.
        QThread::msleep(2 * CLevelArrivals::kDelayMs);
        QCoreApplication::processEvents();
        panel->RepaintNow();
        return frame.grab().save(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
    }

    if (argc > 3 && QByteArray(argv[2]) == "--levels") {
        const CLevelFiller *filler = frame.CurrentFile()->BackgroundLevels();
        CLevelIndicator *note = frame.LevelIndicator();
        while (filler && !filler->Finished() && (!note->isVisible() || !panel->Levels()->IsIdle()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2 * CLevelArrivals::kDelayMs);
        QCoreApplication::processEvents();
        panel->RepaintNow();
        if (!note->isVisible())
            return 1;
        return frame.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }

    const int menuIndex = argc > 2 ? atoi(argv[2]) : -1;
    QTimer::singleShot(800, [&] {
        if (menuIndex >= 0) {
            QAction *popup = frame.menuBar()->actions().value(menuIndex);
            frame.menuBar()->setActiveAction(popup);
            if (menuIndex == 0)
                QTimer::singleShot(300, [&frame] {
                    QMenu *file = frame.menuBar()->actions().value(0)->menu();
                    file->setActiveAction(file->actions().value(3)); // recent files
                });
        }
        QTimer::singleShot(900, [] {
            std::printf("READY\n");
            std::fflush(stdout);
        });
    });
    return app.exec();
}
