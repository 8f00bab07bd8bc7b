#pragma once
// The rows that wizard pages 3 and 5 show for the segment list: start frame, end frame and the
// duration in seconds from frame 0's length and bit rate. It reads the file's index only.

#include <QStringList>

#include <cstdint>

class CMp3File;
struct SegmentRecord;

class CSegmentRows final {
public:
    // (end - start) x length x 8 / bit rate of frame 0, in 64-bit arithmetic so that long
    // segments do not wrap; 0 when the file has no frame 0 or its bit rate is 0.
    static int64_t DurationSeconds(CMp3File *file, const SegmentRecord &segment);
    // "开始帧", "结束帧", "时长(秒)" texts of one row.
    static QStringList Row(CMp3File *file, const SegmentRecord &segment);
    static QStringList Headers();
};
