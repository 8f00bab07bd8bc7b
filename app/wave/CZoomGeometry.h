// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The zoom of the waveform panel as plain arithmetic: the ladder of zoom levels (frames per
// pixel column), the level that fits the whole file or one stretch into the panel, the scroll
// position that keeps a frame under the pointer while zooming, and where the view pages to so
// that a moving cursor stays visible. It reads no file and paints nothing.

class CZoomGeometry final {
public:
    static constexpr int kDefault = 5; // frames per column when nothing else was chosen
    static constexpr int kClosest = 1; // one frame per column

    // The next level in (fewer frames per column) on the ladder 1, 2, 5, 10, 20, 50, ...;
    // 1 stays 1.
    static int ZoomIn(int framesPerColumn);
    // The next level out on the ladder, but not past `maximum`.
    static int ZoomOut(int framesPerColumn, int maximum);
    // Frames per column that show all `frameCount` frames in `width` columns (at least 1).
    static int FitLevel(int frameCount, int width);
    // The most frames per column the panel offers: the whole file, or five when that is less.
    static int MaxLevel(int frameCount, int width);
    // `framesPerColumn` kept within 1 ... MaxLevel().
    static int Clamp(int framesPerColumn, int frameCount, int width);
    // Frames per column that show the frames [first, end) in `width` columns.
    static int LevelFor(int first, int end, int width, int frameCount);

    // Scroll position (in columns) at `framesPerColumn` that puts `frame` in column x, as far as
    // the start of the file allows.
    static int AnchorScroll(int frame, int x, int framesPerColumn);
    // Scroll position that puts `frame` in the middle of a `width`-column view.
    static int CentreScroll(int frame, int width, int framesPerColumn);
    // While playback runs: the scroll position of the page that starts at `cursor` when the
    // cursor left the view [first, first + k * width); -1 while it is in view.
    static int FollowScroll(int cursor, int first, int width, int framesPerColumn);
    // True when `frame` lies in the columns of a view starting at `first`.
    static bool IsInView(int frame, int first, int width, int framesPerColumn);
};
