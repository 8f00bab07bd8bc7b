// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a frame-accurate job (CFrameCut, CFrameSplit, CFrameMerge) on a page through the page's
// CPageSink: progress, messages and written files pass through; the job's own "cancelled"
// report is dropped because the page sink says so when the job ends. Control() polls the page
// sink, so the job's button cancels. Owns nothing.

#include "CBatchSink.h"
#include "FrameTypes.h"

class CPageSink;

class CFrameJobSink final : public CBatchSink
{
public:
    explicit CFrameJobSink(CPageSink &page);

    FrameJobControl Control();

    void SetRange(int low, int high) override;
    void SetPosition(int position) override;
    void Report(const CBatchMessage &message) override;
    void FileWritten(const std::string &path) override;

private:
    CPageSink &m_page;
};
