// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCommandLine.h"
#include "CSplitterApp.h"

// Handles the command line before any Qt application exists; when HandleInfoOptions returns a
// status, the program ends with it and no window or application object is created.
int main(int argc, char *argv[])
{
    const CCommandLine::Program program{
        QStringLiteral("quorvel"), QStringLiteral("Quorvel"),
        QStringLiteral("打开一个 MP3 文件，设置分割点并保存各段，不重新编码。"),
        QStringLiteral("[文件]"), QStringLiteral("要打开的 MP3 文件；Quorvel 已在运行时交给它打开")};
    if (const auto status = CCommandLine::HandleInfoOptions(argc, argv, program))
        return *status;
    CSplitterApp app(argc, argv);
    // Sets the desktop entry name the desktop environment uses to match the window to its
    // launcher.
    CSplitterApp::setDesktopFileName(QStringLiteral("org.belmora.Quorvel"));
    return app.Run();
}
