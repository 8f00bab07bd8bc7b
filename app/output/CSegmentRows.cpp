#include "CSegmentRows.h"

#include "CMp3File.h"
#include "CMp3Frame.h"
#include "SaveJob.h"

int64_t CSegmentRows::DurationSeconds(CMp3File *file, const SegmentRecord &segment)
{
    CMp3Frame *first = file ? file->Frame(0) : nullptr;
    if (!first || first->Bitrate() <= 0)
        return 0;
    return (int64_t(segment.end) - segment.start) * first->Length(true) * 8 / first->Bitrate();
}

QStringList CSegmentRows::Row(CMp3File *file, const SegmentRecord &segment)
{
    return {QString::number(segment.start), QString::number(segment.end),
            QString::number(DurationSeconds(file, segment))};
}

QStringList CSegmentRows::Headers()
{
    return {QStringLiteral("开始帧"), QStringLiteral("结束帧"), QStringLiteral("时长(秒)")};
}
