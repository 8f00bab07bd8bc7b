// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time texts of frames as the main window, the information panel and the cut point editor show
// them: "%d:%d:%d(fr=%d)" from exact sample counts of the file, either where a frame starts or
// where it ends (where the next one starts), and the whole seconds a stretch of frames lasts.
#include <QString>

#include <cstdint>

class CMp3File;

class CFrameTimeText final {
public:
    // Start of frame n (CMp3File::FormatFrameTime); empty for a file without frames.
    static QString Start(CMp3File *file, int n);
    // End of frame n with its number: the time of frame n + 1, so that the last frame of a
    // 60-minute file reads 1:0:0; empty for a file without frames.
    static QString End(CMp3File *file, int n);
    // Whole seconds (truncated) from the start of `first` to the end of `last`, both inclusive;
    // 0 for a file without frames.
    static int64_t Seconds(CMp3File *file, int first, int last);
    // A typed time as microseconds: "H:MM:SS.ss", "MM:SS.ss" (minutes and seconds below 60 after
    // a colon) or seconds with a decimal point or an "s" ("75.5", "75.", "75s"). False for
    // anything else, whole numbers included: those are frame numbers.
    static bool ParseTime(const QString &text, int64_t *microseconds);
    // Length of the file as "H:MM:SS.ss" (hundredths truncated), for messages.
    static QString Duration(CMp3File *file);
};
