// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveJob.h"

#include "CLameHeader.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CNameComposer.h"

#include <QFileInfo>

#include <algorithm>

SaveJob SaveJob::Make(const std::vector<std::pair<int, int>> &ranges, CMp3File *file,
                      const QString &sourcePath, const QString &outputFolder)
{
    SaveJob job;
    job.segments.reserve(ranges.size());
    for (const auto &[first, last] : ranges)
        job.segments.emplace_back(first, last, true);
    job.file = file;
    job.outputFolder = outputFolder;
    job.baseName = CNameComposer::BaseNameOf(sourcePath);
    job.nameTokens = CNameComposer::DefaultTokens();
    return job;
}

QString SaveJob::ProposedFolder(const QString &remembered, const QString &sourcePath)
{
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return QFileInfo(sourcePath).absolutePath();
}

std::pair<int, int> SaveJob::AudioFrames(const CMp3File &file)
{
    const int count = file.Count();
    if (count == 0)
        return {0, 0};
    int first = 0;
    CMp3Frame *head = file.Frame(0);
    uint8_t bytes[CMp3Frame::kMaxLength];
    const int got = head->ReadBytes(bytes);
    CLameHeader tag;
    if (got > 0 && tag.Read(bytes, size_t(got)))
        first = 1;
    int end = count;
    while (end > first) {
        CMp3Frame *last = file.Frame(end - 1);
        if (last->FrameStart() + last->StoredLength() <= file.FileSize())
            break;
        --end;
    }
    return {first, std::max(end, first)};
}

bool SaveJob::HoldsAudio(int first, int last, std::pair<int, int> audio)
{
    return std::max(first, audio.first) <= std::min(last, audio.second - 1);
}

int SaveJob::UnselectSilent()
{
    const std::pair<int, int> audio = file ? AudioFrames(*file) : std::pair<int, int>(0, 0);
    int unselected = 0;
    for (SegmentRecord &segment : segments) {
        if (segment.selected && !HoldsAudio(segment.start, segment.end, audio)) {
            segment.selected = false;
            ++unselected;
        }
    }
    return unselected;
}
