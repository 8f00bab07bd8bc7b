#include "CSplitterApp.h"

int main(int argc, char *argv[])
{
    CSplitterApp app(argc, argv);
    return app.Run();
}
