// SPDX-License-Identifier: GPL-3.0-or-later
#include "CZoomGeometry.h"

#include <algorithm>
#include <climits>

namespace {

// Largest ladder value: beyond it nobody has a file long enough.
constexpr long long kTop = 1000000000LL;

// The smallest value of the ladder 1, 2, 5, 10, ... that is at least `value`.
long long LadderAtLeast(long long value)
{
    // Walks the decades 1, 10, 100 ... up to kTop and tries each decade times 1, 2 and 5 in rising
    // order, so the first step that reaches `value` is the smallest one. For example, 7 tries 1, 2
    // and 5, then returns 10.
    for (long long decade = 1; decade <= kTop; decade *= 10) {
        for (long long step : { decade, 2 * decade, 5 * decade }) {
            if (step >= value)
                return step;
        }
    }
    // Only values past every step tried reach this line, and they get kTop.
    return kTop;
}

int ToInt(long long value)
{
    // Clamping to 0 ... INT_MAX / 2 before the cast keeps a long long result from wrapping when
    // narrowed to int.
    return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX / 2));
}

} // namespace

int CZoomGeometry::ZoomIn(int framesPerColumn)
{
    // Levels of one frame per column or less, including zero and negatives, stay at kClosest.
    if (framesPerColumn <= kClosest)
        return kClosest;
    // The largest ladder value below the current level.
    long long best = kClosest;
    // Same walk as LadderAtLeast, but it remembers the step before the first one that reaches the
    // current level. For example, 7 and 10 both stop at 10 and return 5.
    for (long long decade = 1; decade <= kTop; decade *= 10) {
        for (long long step : { decade, 2 * decade, 5 * decade }) {
            if (step >= framesPerColumn)
                return ToInt(best);
            best = step;
        }
    }
    return ToInt(best);
}

int CZoomGeometry::ZoomOut(int framesPerColumn, int maximum)
{
    // The + 1 moves a level that is already on the ladder to the next step: 5 looks for at least 6
    // and gets 10.
    const long long next = LadderAtLeast(static_cast<long long>(std::max(framesPerColumn, 0)) + 1);
    // `maximum` caps the step first, then kClosest floors it, so a maximum below 1 still gives 1.
    return ToInt(std::max<long long>(std::min<long long>(next, maximum), kClosest));
}

int CZoomGeometry::FitLevel(int frameCount, int width)
{
    // Columns 0 ... width - 1 show frames first ... first + k * width - 1; the whole file fits
    // when N <= k * width.
    const long long frames = std::max(frameCount, 1);
    const long long columns = std::max(width, 1);
    // Ceiling division, so the last column takes the remainder. For example, 1000 frames in 300
    // columns give (1000 + 299) / 300 = 4. A frame count or width of zero counts as 1.
    return ToInt(std::max<long long>((frames + columns - 1) / columns, kClosest));
}

int CZoomGeometry::MaxLevel(int frameCount, int width)
{
    // For example, 1000 frames in 300 columns fit at 4, so the offered maximum is kDefault, 5.
    return std::max(FitLevel(frameCount, width), kDefault);
}

int CZoomGeometry::Clamp(int framesPerColumn, int frameCount, int width)
{
    return std::clamp(framesPerColumn, kClosest, MaxLevel(frameCount, width));
}

int CZoomGeometry::LevelFor(int first, int end, int width, int frameCount)
{
    // An empty or reversed stretch counts as one frame.
    const long long frames = std::max(end - first, 1);
    const long long columns = std::max(width, 1);
    return Clamp(ToInt((frames + columns - 1) / columns), frameCount, width);
}

int CZoomGeometry::AnchorScroll(int frame, int x, int framesPerColumn)
{
    const long long k = std::max(framesPerColumn, 1);
    // The view must start k * x frames before `frame`. For example, frame 100, x 10 and k 5 give
    // frame 50, which is column 10. Results at or before the file start pin to column 0.
    const long long first = static_cast<long long>(frame) - k * x;
    return first <= 0 ? 0 : ToInt(first / k);
}

int CZoomGeometry::CentreScroll(int frame, int width, int framesPerColumn)
{
    return AnchorScroll(frame, std::max(width, 0) / 2, framesPerColumn);
}

bool CZoomGeometry::IsInView(int frame, int first, int width, int framesPerColumn)
{
    // The end is summed in long long so that first + k * width cannot overflow int.
    const long long end = first + static_cast<long long>(std::max(framesPerColumn, 1)) * width;
    return frame >= first && frame < end;
}

int CZoomGeometry::FollowScroll(int cursor, int first, int width, int framesPerColumn)
{
    // -1 tells the caller to keep the scroll. Otherwise the cursor goes to column 0, which pages
    // the view on.
    if (IsInView(cursor, first, width, framesPerColumn))
        return -1;
    return AnchorScroll(cursor, 0, framesPerColumn);
}
