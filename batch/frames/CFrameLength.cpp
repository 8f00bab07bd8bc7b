// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameLength.h"

#include "CFrameTimeline.h"
#include "CMp3File.h"
#include "FileAccess.h"

CFrameLength CFrameLength::Of(const std::string &path)
{
    CFrameLength length;
    CMp3File file(path);
    // An unopened file keeps zero frames and ticks; only the error text is set.
    if (file.Fd() < 0) {
        length.m_error = FileAccess::ErrorText(file.OpenError());
        return length;
    }
    length.m_opened = true;
    // Scanned before the timeline counts its frames.
    file.Scan();
    const CFrameTimeline timeline(file);
    length.m_frames = timeline.Count();
    length.m_ticks = timeline.TotalTicks();
    length.m_freeFormat = timeline.FreeFormat();
    return length;
}

int64_t CFrameLength::Hundredths() const
{
    // Integer division rounds down, so a partial hundredth is dropped.
    return m_ticks / CFrameTimeline::kTicksPerHundredth;
}
