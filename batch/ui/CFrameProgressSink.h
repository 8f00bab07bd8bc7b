// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a frame-accurate job's progress the way the proportional jobs show theirs: the page's bar
// counts files and its text says "第 x/y 个文件 n%". The jobs report steps over all their work
// (a split: the same number of steps for every file; a cut or a merge: one output); the weights
// say how those steps divide among the files shown (a merge: its inputs' sizes). Progress goes
// to the page's sink, everything else on to the next sink. Owns nothing.

#include "CBatchSink.h"

#include <cstdint>
#include <vector>

class CPageSink;

class CFrameProgressSink final : public CBatchSink
{
public:
    // `weights`: one per file shown (all zero or none: equal shares); `positionCountsStarted` as
    // the page sink's job was begun with.
    CFrameProgressSink(CPageSink &page, CBatchSink &next, std::vector<uint64_t> weights,
                       bool positionCountsStarted = false);

    void SetRange(int low, int high) override;
    void SetPosition(int position) override;
    void Report(const CBatchMessage &message) override { m_next.Report(message); }
    void FileWritten(const std::string &path) override { m_next.FileWritten(path); }
    bool StopRequested() override { return m_next.StopRequested(); }

    // The file (0-based) and its part done (0..1) at `fraction` of the whole work.
    struct Point {
        int file;
        double within;
    };
    Point At(double fraction) const;

private:
    CPageSink &m_page;
    CBatchSink &m_next;
    std::vector<double> m_ends; // each file's end as a fraction of the whole work
    bool m_positionCountsStarted;
    int m_low = 0;
    int m_high = 0;
};
