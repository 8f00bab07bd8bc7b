#pragma once
// Tamsor's start-up: Qt's own texts in Chinese, the dialog font, the welcome picture and then
// the main dialog, modally. Owns nothing beyond one run.

class QCoreApplication;

class CBatchCutterApp final
{
public:
    // Loads Qt's Chinese translation of its own buttons; false when it is not installed.
    static bool InstallChineseTranslation(QCoreApplication &app);
    static int Run();
};
