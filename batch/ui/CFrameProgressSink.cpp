// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameProgressSink.h"

#include "CPageSink.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int kPercentSteps = 1000; // the within-file progress handed to the page sink

} // namespace

CFrameProgressSink::CFrameProgressSink(CPageSink &page, CBatchSink &next, std::vector<uint64_t> weights,
                                       bool positionCountsStarted)
    : m_page(page), m_next(next), m_positionCountsStarted(positionCountsStarted)
{
    if (weights.empty())
        weights.push_back(1);
    double total = double(std::accumulate(weights.begin(), weights.end(), uint64_t(0)));
    if (total <= 0) {
        std::fill(weights.begin(), weights.end(), uint64_t(1));
        total = double(weights.size());
    }
    double sum = 0;
    for (uint64_t w : weights) {
        sum += double(w);
        m_ends.push_back(sum / total);
    }
    m_ends.back() = 1.0;
}

CFrameProgressSink::Point CFrameProgressSink::At(double fraction) const
{
    const int files = int(m_ends.size());
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction >= 1.0)
        return { files - 1, 1.0 };
    // The first file whose end lies beyond the fraction (a file of no weight is passed over).
    const int file = int(std::upper_bound(m_ends.begin(), m_ends.end(), fraction) - m_ends.begin());
    const double start = file > 0 ? m_ends[size_t(file) - 1] : 0.0;
    const double end = m_ends[size_t(file)];
    return { file, end > start ? (fraction - start) / (end - start) : 0.0 };
}

void CFrameProgressSink::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
    m_page.SetRange(0, int(m_ends.size()));
}

void CFrameProgressSink::SetPosition(int position)
{
    const double fraction = m_high > m_low ? double(position - m_low) / double(m_high - m_low) : 1.0;
    const Point point = At(fraction);
    const int files = int(m_ends.size());
    if (fraction >= 1.0) {
        m_page.SetPosition(files);
        m_page.FileProgress(1, 1);
        return;
    }
    // The bar stands at the files done (or started, as the page's job counts them).
    m_page.SetPosition(m_positionCountsStarted ? point.file + 1 : point.file);
    m_page.FileProgress(uint64_t(point.within * kPercentSteps), kPercentSteps);
}
