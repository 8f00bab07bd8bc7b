// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameJobSink.h"

#include "CPageSink.h"
#include "FrameTexts.h"

CFrameJobSink::CFrameJobSink(CPageSink &page) : m_page(page) { }

FrameJobControl CFrameJobSink::Control()
{
    FrameJobControl control;
    // The job polls this lambda; it asks the page sink's StopRequested, which pumps waiting events
    // at most every 50 ms, so a click on the job's button is seen.
    control.cancelRequested = [this] { return m_page.StopRequested(); };
    return control;
}

void CFrameJobSink::SetRange(int low, int high)
{
    m_page.SetRange(low, high);
}

void CFrameJobSink::SetPosition(int position)
{
    m_page.SetPosition(position);
}

void CFrameJobSink::Report(const CBatchMessage &message)
{
    // EndJob shows its own cancelled box, so the job's matching report is skipped once the page
    // sink says the job was cancelled; every other report passes on.
    if (m_page.Cancelled() && message.text == FrameTexts::Cancelled)
        return;
    m_page.Report(message);
}

void CFrameJobSink::FileWritten(const std::string &path)
{
    m_page.FileWritten(path);
}
