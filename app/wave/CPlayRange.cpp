// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPlayRange.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

CPlayRange::Range CPlayRange::Segment(const std::vector<int> &points, int cursor, int frameCount)
{
    if (frameCount <= 0)
        return { 0, 0 };
    // A cursor before the start or past the end is treated as the first or last frame, so it still
    // lands in a segment.
    cursor = std::clamp(cursor, 0, frameCount - 1);
    int first = 0;
    int end = frameCount;
    for (int p : points) {
        if (p < 0 || p >= frameCount)
            continue;
        // A point at the cursor starts the segment: points {100, 300} with the cursor at 300 give
        // [300, frameCount).
        if (p <= cursor)
            first = std::max(first, p);
        else
            end = std::min(end, p);
    }
    return { first, end };
}

int CPlayRange::NearestPoint(const std::vector<int> &points, int cursor, int frameCount)
{
    int best = -1;
    long long bestDistance = LLONG_MAX;
    for (int p : points) {
        if (p < 0 || p >= frameCount)
            continue;
        // Distances are taken in long long so that subtracting far-apart ints cannot overflow.
        const long long d = std::llabs(static_cast<long long>(p) - cursor);
        // On equal distance the smaller point wins: points {90, 110} with the cursor at 100 give
        // 90.
        if (d < bestDistance || (d == bestDistance && p < best)) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

CPlayRange::Range CPlayRange::Around(int point, int before, int after, int frameCount)
{
    if (frameCount <= 0 || point < 0)
        return { 0, 0 };
    // Worked in long long so point ± before/after cannot overflow; e.g. point 50, before 100,
    // after 20, 60 frames gives [0, 60).
    const long long first = std::max(0LL, static_cast<long long>(point) - std::max(before, 0));
    const long long end
        = std::min<long long>(frameCount, static_cast<long long>(point) + std::max(after, 0));
    // The max keeps a point past the end from giving end < first; such a range is empty instead.
    return { static_cast<int>(first), static_cast<int>(std::max(first, end)) };
}

int CPlayRange::PreviousPoint(const std::vector<int> &points, int cursor, int frameCount)
{
    int best = -1;
    for (int p : points) {
        // Strict comparisons: a point exactly at the cursor is neither the previous nor the next
        // one.
        if (p >= 0 && p < frameCount && p < cursor)
            best = std::max(best, p);
    }
    return best;
}

int CPlayRange::NextPoint(const std::vector<int> &points, int cursor, int frameCount)
{
    int best = -1;
    for (int p : points) {
        if (p >= 0 && p < frameCount && p > cursor && (best < 0 || p < best))
            best = p;
    }
    return best;
}
