// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the silence dialog with a finished search on a fixture for a screenshot and saves it
// with grab(): shot_silence OUT.png. Run offscreen by make_screenshots.sh, not as a test.
#include "CMp3File.h"
#include "CSilenceDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QPixmap>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    app.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    CMp3File mp3(FIXTURE_DIR "/silence/pauses_floor_60.mp3");
    mp3.Scan();
    CSilenceDlg dlg(mp3);
    dlg.resize(620, 520);
    dlg.show();
    QEventLoop loop;
    QObject::connect(&dlg, &CSilenceDlg::PausesFound, &loop, &QEventLoop::quit);
    dlg.StartSearch();
    loop.exec();
    return dlg.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
