// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWaveGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

CWaveGeometry::CWaveGeometry(int frameCount, int width, int scrollPosition, int framesPerColumn)
    : m_frameCount(std::max(frameCount, 0)), m_perColumn(std::max(framesPerColumn, 1))
{
    const long long wide = static_cast<long long>(m_perColumn) * std::max(width, 0);
    const int span = static_cast<int>(std::min<long long>(wide, INT_MAX / 2));
    m_first = static_cast<int>(
        std::min<long long>(static_cast<long long>(m_perColumn) * scrollPosition, INT_MAX / 2));
    // A view whose last column would start past the last frame is pulled back so that the last
    // column holds the last frame; a file shorter than the panel starts at its left edge.
    const int end = static_cast<int>(std::min<long long>(
        static_cast<long long>(ScrollMaximum(m_frameCount, width, m_perColumn)) * m_perColumn,
        INT_MAX / 2));
    m_first = std::min(m_first, end);
    m_last = m_first + span;
}

int CWaveGeometry::ColumnOf(int frame) const
{
    const long long column = (static_cast<long long>(frame) - m_first) / m_perColumn;
    return static_cast<int>(std::clamp<long long>(column, INT_MIN / 2, INT_MAX / 2));
}

int CWaveGeometry::FrameUnderPointer(int x, int first, int frameCount, int framesPerColumn)
{
    const int k = std::max(framesPerColumn, 1);
    int f = first + k * x;
    if (f > frameCount - 1)
        f = (frameCount - 1) / k * k;
    return f;
}

int CWaveGeometry::ScrollMaximum(int frameCount, int width, int framesPerColumn)
{
    // Columns 0 ... W - 1 show frames first ... first + k * W - 1: the last frame lies in the
    // last column from first = N - 1 - k * (W - 1) on (rounded down to the zoom).
    const long long k = std::max(framesPerColumn, 1);
    const long long before = k * (std::max(width, 1) - 1);
    const long long room = static_cast<long long>(frameCount) - 1 - before;
    return room <= 0 ? 0 : static_cast<int>(std::min<long long>(room / k, INT_MAX / 2));
}

CWaveGeometry::Ticks CWaveGeometry::TickSpacing(int framesPerColumn)
{
    const long long room = static_cast<long long>(kLabelRoom) * std::max(framesPerColumn, 1);
    long long label = 1;
    for (long long decade = 1;; decade *= 10) {
        const long long steps[] = { decade, 2 * decade, 5 * decade };
        const long long *fit = std::find_if(
            std::begin(steps), std::end(steps), [room](long long s) { return s >= room; });
        if (fit != std::end(steps)) {
            label = *fit;
            break;
        }
    }
    label = std::min<long long>(label, 1000000000LL);
    return { static_cast<int>(label / 5), static_cast<int>(label) };
}

bool CWaveGeometry::IsClick(int pressX, int releaseX)
{
    return releaseX - pressX < kClickLimit;
}

bool CWaveGeometry::IsWithinReach(int frame, int point, int framesPerColumn)
{
    return std::abs(static_cast<long long>(frame) - point) <= Reach(framesPerColumn);
}

int CWaveGeometry::FindPointNear(const std::vector<int> &points, int frame, int framesPerColumn)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (IsWithinReach(frame, points[i], framesPerColumn))
            return static_cast<int>(i);
    }
    return -1;
}

int CWaveGeometry::Smooth(int previous, int level)
{
    return previous + static_cast<int>((level - previous) * kSmoothing);
}

CWaveGeometry::Bar CWaveGeometry::LevelBar(int shown, int height)
{
    const int area = height - kTitleHeight;
    int g = static_cast<int>(static_cast<double>(area - 120) * shown / kFullScale);
    if (g > area)
        g = area;
    const int middle = area / 2;
    // The bar runs from middle - g to middle + g (end excluded), shifted below the ruler's
    // centre; a negative g (a panel too low for bars) draws the same span upside down.
    Bar bar { middle - std::abs(g) + kTitleHeight / 2,
        middle + std::abs(g) + kTitleHeight / 2 - 1 };
    // Loud frames would reach over the time ruler and out of the panel: keep the bar below the
    // ruler and inside the panel.
    bar.top = std::max(bar.top, kTitleHeight);
    bar.bottom = std::min(bar.bottom, height - 1);
    return bar;
}
