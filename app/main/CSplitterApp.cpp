#include "CSplitterApp.h"

#include <QMainWindow>

CSplitterApp::CSplitterApp(int &argc, char **argv) : QApplication(argc, argv) { }

int CSplitterApp::Run()
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel Version 2.51"));
    window.resize(800, 600);
    window.show();
    return exec();
}
