#include "CBatchCutterApp.h"

#include "CBatchCutterDlg.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool CBatchCutterApp::InstallChineseTranslation(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

int CBatchCutterApp::Run()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tamsor"));
    InstallChineseTranslation(*QCoreApplication::instance());
    // The dialogs use a 9-point font; "宋体" falls back to the installed CJK font.
    QFont font = QApplication::font();
    font.setFamilies({ QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                       QStringLiteral("Noto Sans CJK SC") });
    font.setPointSize(9);
    QApplication::setFont(font);

    CBatchCutterDlg dialog;
    if (!dialog.ShowWelcome())
        return 0;
    dialog.exec();
    return 0;
}
