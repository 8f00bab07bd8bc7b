// SPDX-License-Identifier: GPL-3.0-or-later
// Writes docs/screenshots/help-window.png: Quorvel's help index in the help window, with a word
// found on the page. Usage: shot_helpwindow OUT.png [tamsor] (Tamsor's help index instead)
#include "CHelpWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextBrowser>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFont font = QApplication::font();
    font.setFamilies({ QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC") });
    QApplication::setFont(font);
    CHelpWindow help;
    help.resize(760, 520);
    const bool tamsor = argc > 2 && QByteArray(argv[2]) == "tamsor";
    if (!help.OpenPage(tamsor ? QStringLiteral(TAMSOR_HELP_DIR "/index.html")
                              : QStringLiteral(QUORVEL_HELP_DIR "/index.html")))
        return 1;
    help.show();
    help.FindBox()->setText(tamsor ? QStringLiteral("按帧精确切割") : QStringLiteral("分割点"));
    help.Find(false);
    QApplication::processEvents();
    return help.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
