// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameTimeline.h"

#include <algorithm>

CFrameTimeline::CFrameTimeline(const CMp3File &file) : m_timeline(file) {}

int CFrameTimeline::Audio(int p) const
{
    // An index number is turned into a timeline number and clamped to [0, Count()], so the header
    // frame maps to 0 and anything past the audio maps to Count().
    return std::clamp(p - HeaderFrames(), 0, Count());
}

int CFrameTimeline::NearestFrame(int64_t ticks) const
{
    return Audio(m_timeline.NearestFrame(ticks));
}

int CFrameTimeline::FrameAt(int64_t ticks) const
{
    // Negative times are raised to 0 before the lookup.
    return Audio(m_timeline.FrameAt(std::max<int64_t>(ticks, 0)));
}
