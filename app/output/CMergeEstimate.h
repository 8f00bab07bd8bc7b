// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures the merge dialog shows for one input file: the first frame's bit rate and a
// playing time estimated from the whole file size at that bit rate. It reads the file's head
// only; it does not keep the file.

#include <QString>

#include <cstdint>

class CMergeEstimate final {
public:
    struct Info {
        int bitrate = -1;  // bit/s of the first frame, -1 when none was found
        int64_t size = 0;  // bytes of the whole file, 0 when it cannot be found
        int64_t seconds = 0;
    };

    // Finds the first frame behind any leading ID3v2 tags of `path`.
    static Info ForFile(const QString &path);
    // size / (bitrate / 8), both divisions truncating; 0 when bitrate / 8 is 0.
    static int64_t Seconds(int64_t size, int bitrate);
    static QString BitrateText(int bitrate);       // "%d kbps" of bitrate / 1000
    static QString TimeText(int64_t seconds);      // "%d:%d:%d"
    static QString TotalText(int64_t seconds);     // "总时长： %d:%d:%d"
};
