// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows that wizard pages 3 and 5 show for the segment list: start frame, end frame and the
// duration in whole seconds from the file's exact sample counts, so a segment shows the same
// length as in every other window. It reads the file's index only.

#include <QStringList>

#include <cstdint>

class CMp3File;
struct SegmentRecord;

class CSegmentRows final {
public:
    // Whole seconds (truncated) of the frames start ... end, end included:
    // SamplesBefore(end + 1) - SamplesBefore(start) over the sample rate; 0 without frames or
    // for a segment whose end lies before its start.
    static int64_t DurationSeconds(const CMp3File *file, const SegmentRecord &segment);
    // "开始帧", "结束帧", "时长(秒)" texts of one row.
    static QStringList Row(const CMp3File *file, const SegmentRecord &segment);
    static QStringList Headers();
};
