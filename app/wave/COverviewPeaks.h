// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level of each pixel column of the overview: the largest level known among the column's
// frames (every fifth frame, as the load measures them, once a column holds five frames or more;
// every frame otherwise), or -1 while none of them is known. Columns are worked out when first
// asked for and again only where levels arrived. It reads the kept levels of the file and never
// measures one; it does not own the file.
#include <utility>
#include <vector>

class CMp3File;

class COverviewPeaks final {
public:
    static constexpr int kStep = 5; // frames measured by the load: 0, 5, 10, ...

    // Columns of `file` (none: nothing) in a control `width` pixels wide; forgets every column
    // when the file, its frame count or the width changed.
    void Map(CMp3File *file, int width);
    int Width() const { return m_width; }

    // Frames [first, end) of column x: N * x / W up to N * (x + 1) / W, at least one frame.
    std::pair<int, int> Frames(int x) const;
    // The frames of column x whose levels count, from the first: step and first frame.
    int SampleStep(int x) const;
    int FirstSample(int x) const;
    // Columns that hold a frame of first ... last (inclusive), as (first column, last column);
    // an empty range (1, 0) when nothing is mapped.
    std::pair<int, int> ColumnsOf(int first, int last) const;

    // The column's peak, -1 while no level of it is known.
    int Peak(int x);
    // Levels of frames first ... last arrived (or were measured): their columns are worked out
    // again when next asked for.
    void Invalidate(int first, int last);

private:
    static constexpr int kUnknown = -2; // not worked out yet

    CMp3File *m_file = nullptr;
    int m_frameCount = 0;
    int m_width = 0;
    std::vector<int> m_peaks;
};
