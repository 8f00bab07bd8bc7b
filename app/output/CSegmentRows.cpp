// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSegmentRows.h"

#include "CMp3File.h"
#include "SaveJob.h"

#include <cstdint>

int64_t CSegmentRows::DurationSeconds(const CMp3File *file, const SegmentRecord &segment)
{
    // A null file or a non-positive sample rate gives 0 seconds.
    const int rate = file ? file->SampleRate() : 0;
    if (rate <= 0 || segment.end < segment.start)
        return 0;
    // The end frame is included, so samples are counted up to end + 1; an end of INT32_MAX stays
    // as it is, since adding 1 would overflow. Example: 100,000 samples at 44,100 Hz give 2
    // (truncated).
    const int after = segment.end == INT32_MAX ? INT32_MAX : segment.end + 1;
    return (file->SamplesBefore(after) - file->SamplesBefore(segment.start)) / rate;
}

QStringList CSegmentRows::Row(const CMp3File *file, const SegmentRecord &segment)
{
    return {QString::number(segment.start), QString::number(segment.end),
            QString::number(DurationSeconds(file, segment))};
}

QStringList CSegmentRows::Headers()
{
    return {QStringLiteral("开始帧"), QStringLiteral("结束帧"), QStringLiteral("时长(秒)")};
}
