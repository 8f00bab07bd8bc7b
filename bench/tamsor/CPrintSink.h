#pragma once
// Prints the message boxes of an engine operation as "caption: text" lines on standard output
// and remembers the last one; progress is not shown.

#include "CBatchSink.h"

class CPrintSink final : public CBatchSink
{
public:
    void SetRange(int, int) override { }
    void SetPosition(int) override { }
    void Report(const CBatchMessage &message) override;

    const CBatchMessage &Last() const { return m_last; }

private:
    CBatchMessage m_last;
};
