// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tamsor's start-up: Qt's own texts in Chinese, the dialog font, the files named on the command
// line, the welcome picture and then the main dialog, modally. Owns nothing beyond one run.
#include <QStringList>

class CBatchCutterDlg;
class QCoreApplication;

class CBatchCutterApp final
{
public:
    // Loads Qt's Chinese translation of its own buttons; false when it is not installed.
    static bool InstallChineseTranslation(QCoreApplication &app);
    // Puts `files` on the list of the page shown; the cut page holds one source, the first file.
    static void AddFilesToCurrentPage(CBatchCutterDlg &dialog, const QStringList &files);
    static int Run();
};
