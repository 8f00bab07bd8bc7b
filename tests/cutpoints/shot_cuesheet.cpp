// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the real main window with an MP3 file open and a CUE sheet imported for a screenshot,
// saved with grab(): shot_cuesheet FILE.mp3 SHEET.cue OUT.png. Run offscreen by
// make_screenshots.sh, not as a test.
#include "CCutPointCommands.h"
#include "CMainFrame.h"
#include "CWavePanel.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    app.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    QTemporaryDir settings;
    CMainFrame frame(settings.filePath(QStringLiteral("quorvel.ini")));
    frame.resize(1200, 560);
    frame.show();
    QSignalSpy loaded(&frame, &CMainFrame::FileLoaded);
    frame.OpenMp3File(QString::fromLocal8Bit(argv[1]));
    if (!loaded.wait(60000) || !frame.CurrentFile())
        return 1;
    frame.CutPointCommands()->ImportCueFile(QString::fromLocal8Bit(argv[2]));
    frame.WavePanel()->SetCursorFrame(frame.WavePanel()->CutPoints().At(2));
    frame.WavePanel()->RepaintNow();
    app.processEvents();
    return frame.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
