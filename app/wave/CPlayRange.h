// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stretches of frames that the panel's play and zoom commands use, as plain arithmetic over
// the cut point list: the segment around the cursor, the stretch around the nearest cut point and
// the cut points either side of the cursor. Ranges are [first, end); an empty range (first ==
// end) means there is nothing to play.
#include <utility>
#include <vector>

class CPlayRange final {
public:
    using Range = std::pair<int, int>;

    // The segment holding `cursor`: from the last cut point at or before it (frame 0 without
    // one) to the next cut point after it (the end of the file without one). Points outside
    // the file are ignored; the list need not be sorted.
    static Range Segment(const std::vector<int> &points, int cursor, int frameCount);
    // The cut point nearest to `cursor` (the earlier one on a tie), or -1 without points in the
    // file.
    static int NearestPoint(const std::vector<int> &points, int cursor, int frameCount);
    // The last cut point before `cursor` and the first one after it (inside the file), or -1.
    static int PreviousPoint(const std::vector<int> &points, int cursor, int frameCount);
    static int NextPoint(const std::vector<int> &points, int cursor, int frameCount);
    // `before` frames before and `after` frames after `point`, kept inside the file.
    static Range Around(int point, int before, int after, int frameCount);
};
