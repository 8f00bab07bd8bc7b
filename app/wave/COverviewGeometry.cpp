// SPDX-License-Identifier: GPL-3.0-or-later
#include "COverviewGeometry.h"

#include <algorithm>

namespace {

// Truncates toward zero, keeping far-off values (points typed or read far beyond the file)
// inside the int range.
int Truncate(double value)
{
    return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

} // namespace

COverviewGeometry::COverviewGeometry(int frameCount, int width)
    : m_frameCount(std::max(frameCount, 0)), m_width(std::max(width, 0))
{
}

int COverviewGeometry::XOfFrame(int frame) const
{
    if (IsEmpty())
        return 0;
    return Truncate(static_cast<double>(frame) * m_width / m_frameCount + 1);
}

int COverviewGeometry::FrameOfColumn(int x) const
{
    if (IsEmpty())
        return 0;
    return Truncate(static_cast<double>(m_frameCount) * x / m_width + 1);
}

void COverviewGeometry::PlaceWindow(int firstFrame, int framesPerColumn)
{
    m_perColumn = std::max(framesPerColumn, 1);
    m_left = XOfFrame(firstFrame);
    const long long shown = static_cast<long long>(m_perColumn) * m_width;
    const int width = XOfFrame(static_cast<int>(std::min<long long>(shown, 1000000000LL)));
    if (m_left + width > m_width)
        m_left = m_width - width;
    m_right = m_left + width;
}

int COverviewGeometry::DragBy(int dx)
{
    m_left += dx;
    m_right += dx;
    return FrameOfColumn(m_left) / m_perColumn;
}

int COverviewGeometry::CentreAt(int x) const
{
    const int width = m_right - m_left;
    const int left = x - width / 2;
    if (left <= 0)
        return 0;
    // At the right end: the panel's last position (it keeps any position within its range).
    if (left >= m_width - width)
        return 1000000000;
    return FrameOfColumn(left) / m_perColumn;
}

int COverviewGeometry::DimComponent(int component)
{
    return std::max(component - 100, 0);
}
