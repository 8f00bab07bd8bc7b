#include "CPrintSink.h"

#include <cstdio>

void CPrintSink::Report(const CBatchMessage &message)
{
    std::string text = message.text;
    for (char &c : text) {
        if (c == '\n')
            c = ' ';
    }
    std::printf("%s: %s\n", message.caption.c_str(), text.c_str());
    std::fflush(stdout);
    m_last = message;
}
