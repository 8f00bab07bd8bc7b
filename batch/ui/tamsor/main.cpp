// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor, the batch cutter: cuts a range out of an MP3 file, splits files by size or by time and
// merges files, copying bytes without re-encoding.
#include "CBatchCutterApp.h"
#include "CCommandLine.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const CCommandLine::Program program{
        QStringLiteral("tamsor"), QStringLiteral("Tamsor"),
        QStringLiteral("从 MP3 文件中切出一段，按大小或时间分割文件，合并文件，不重新编码。"),
        QStringLiteral("[文件…]"), QStringLiteral("放到当前页面列表中的 MP3 文件")};
    if (const auto status = CCommandLine::HandleInfoOptions(argc, argv, program))
        return *status;
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("org.belmora.Tamsor"));
    return CBatchCutterApp::Run();
}
