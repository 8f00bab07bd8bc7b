#include "CCliApp.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return CCliApp::Run(QCoreApplication::arguments());
}
