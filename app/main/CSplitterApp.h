#pragma once
// The application object of Quorvel: Chinese translations of Qt's own texts, the main window.
#include <QApplication>

class CSplitterApp final : public QApplication {
public:
    CSplitterApp(int &argc, char **argv);
    int Run();
};
