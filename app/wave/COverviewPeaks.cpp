// SPDX-License-Identifier: GPL-3.0-or-later
#include "COverviewPeaks.h"

#include "CMp3File.h"
#include "CMp3Frame.h"

#include <algorithm>
#include <cstdint>

// Each call rebuilds nothing when the file, its frame count and the width are unchanged, so the
// cached peaks survive repaints; any change sets every column back to unknown.
void COverviewPeaks::Map(CMp3File *file, int width)
{
    const int count = file ? file->Count() : 0;
    width = std::max(width, 0);
    if (file == m_file && count == m_frameCount && width == m_width)
        return;
    m_file = file;
    m_frameCount = count;
    // A file without frames maps no columns, so Frames(), Peak() and Invalidate() then see width 0
    // and do nothing.
    m_width = count > 0 ? width : 0;
    m_peaks.assign(static_cast<size_t>(m_width), kUnknown);
}

std::pair<int, int> COverviewPeaks::Frames(int x) const
{
    if (m_width <= 0 || x < 0 || x >= m_width)
        return { 0, 0 };
    const int64_t n = m_frameCount;
    // 64-bit products keep N * x from overflowing. Example with N = 10 and W = 4: the columns hold
    // [0,2), [2,5), [5,7) and [7,10).
    const int first = static_cast<int>(n * x / m_width);
    const int end = static_cast<int>(n * (x + 1) / m_width);
    // With fewer frames than columns the span can be empty; e.g. N = 3, W = 5, column 0 gives
    // [0,0), widened to [0,1).
    return { first, std::max(end, first + 1) };
}

int COverviewPeaks::SampleStep(int x) const
{
    const auto [first, end] = Frames(x);
    return end - first >= kStep ? kStep : 1;
}

int COverviewPeaks::FirstSample(int x) const
{
    const int step = SampleStep(x);
    // Rounds the first frame up to a multiple of the step, so only frames the load measures are
    // read; e.g. first 7, step 5 gives 10.
    return (Frames(x).first + step - 1) / step * step;
}

std::pair<int, int> COverviewPeaks::ColumnsOf(int first, int last) const
{
    if (m_width <= 0 || last < first)
        return { 1, 0 };
    const int64_t n = m_frameCount;
    const int64_t w = m_width;
    // Column x starts at frame N * x / W: the last column holding `last` is the last one that
    // starts at or before it; the first one holding `first` lies at first * W / N or just after.
    const int hi
        = static_cast<int>(std::clamp<int64_t>(((int64_t(last) + 1) * w - 1) / n, 0, w - 1));
    int lo = static_cast<int>(std::clamp<int64_t>(int64_t(first) * w / n, 0, w - 1));
    // The first guess can land on a column that ends at or before `first`; stepping past it gives
    // the first column that really holds it.
    while (lo < hi && Frames(lo).second <= first)
        ++lo;
    return { lo, hi };
}

int COverviewPeaks::Peak(int x)
{
    if (x < 0 || x >= m_width)
        return -1;
    // A reference into the cache, so the worked-out value is stored for the next call.
    int &peak = m_peaks[static_cast<size_t>(x)];
    if (peak != kUnknown)
        return peak;
    const int end = std::min(Frames(x).second, m_frameCount);
    const int step = SampleStep(x);
    int best = -1;
    for (int i = FirstSample(x); i < end; i += step) {
        CMp3Frame *frame = m_file->Frame(i);
        if (frame->HasLevel())
            best = std::max(best, frame->Level());
    }
    peak = best;
    return peak;
}

void COverviewPeaks::Invalidate(int first, int last)
{
    const auto [lo, hi] = ColumnsOf(first, last);
    // An unmapped control gets the empty range (1, 0) here, so the loop does not run.
    for (int x = lo; x <= hi; ++x)
        m_peaks[static_cast<size_t>(x)] = kUnknown;
}
