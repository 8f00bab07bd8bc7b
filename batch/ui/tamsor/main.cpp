// Tamsor, the batch cutter: cuts a range out of an MP3 file, splits files by size or by time and
// merges files, copying bytes without re-encoding.
#include "CBatchCutterApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return CBatchCutterApp::Run();
}
