// SPDX-License-Identifier: GPL-3.0-or-later
#include "CBatchCutterApp.h"

#include "CBatchCutterDlg.h"
#include "CCutRangePage.h"
#include "CDesktopSettings.h"
#include "CMergePage.h"
#include "CPageTabCtrl.h"
#include "CSingleInstance.h"
#include "CSplitByTimePage.h"
#include "CSplitBySizePage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool CBatchCutterApp::InstallChineseTranslation(QCoreApplication &app)
{
    // The translator's parent is the application, so on success the application owns it; on a
    // failed load it is deleted at once.
    auto *translator = new QTranslator(&app);
    // Looks for a file built from "qtbase", "_" and the Chinese (China) locale in Qt's
    // translations folder.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void CBatchCutterApp::AddFilesToCurrentPage(CBatchCutterDlg &dialog, const QStringList &files)
{
    // An empty list would leave no first file for the cut page, so nothing is done.
    if (files.isEmpty())
        return;
    QWidget *page = dialog.Tabs()->currentWidget();
    // The page is found by comparing the shown widget with each page; a page that matches none
    // gets no files.
    if (page == dialog.CutRangePage())
        dialog.CutRangePage()->SetSource(files.first());
    else if (page == dialog.SplitBySizePage())
        dialog.SplitBySizePage()->AddFiles(files);
    else if (page == dialog.SplitByTimePage())
        dialog.SplitByTimePage()->AddFiles(files);
    else if (page == dialog.MergePage())
        dialog.MergePage()->AddFiles(files);
}

int CBatchCutterApp::Run()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tamsor"));
    // The result is ignored: a missing translation only leaves Qt's own buttons untranslated.
    InstallChineseTranslation(*QCoreApplication::instance());
    // The dialogs use a 9-point font; "宋体" falls back to the installed CJK font.
    QFont font = QApplication::font();
    // The families are tried in this order, and the first one installed is used.
    font.setFamilies({ QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                       QStringLiteral("Noto Sans CJK SC") });
    font.setPointSize(9);
    QApplication::setFont(font);

    CBatchCutterDlg dialog;
    // File arguments (from the desktop's "open with" or a shell) go on the first page's list.
    if (CDesktopSettings(QStringLiteral("Belmora Software"), QStringLiteral("Tamsor")).CommandLine())
        AddFilesToCurrentPage(dialog, CSingleInstance::FileArguments(QCoreApplication::arguments()));
    // Choosing exit on the welcome picture ends the run before the main dialog appears.
    if (!dialog.ShowWelcome())
        return 0;
    // The dialog's result is not used; every run returns 0.
    dialog.exec();
    return 0;
}
