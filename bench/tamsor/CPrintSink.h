// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prints the message boxes of an engine operation as "caption: text" lines on standard output
// (a failure with its file and reason) and remembers the last one; progress is not shown. An
// output that an operation abandons unfinished is deleted, as the window deletes it.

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
