// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliApp.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // The application object must exist before arguments() returns the command line.
    QCoreApplication app(argc, argv);
    return CCliApp::Run(QCoreApplication::arguments());
}
