// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveJob.h"

#include "CLameHeader.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CNameComposer.h"
#include "CSegmentTag.h"
#include "CSettingsStore.h"
#include "CSourceTags.h"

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

void SaveJob::TakeSettings(const CSettingsStore &settings)
{
    exact = settings.ExactCuts();
    nameStyle = settings.NameStyle();
    id3v2 = {settings.Id3v2Version(), settings.KeepSourceFrames()};
    // Library-style names always restart the numbering at 1.
    if (nameStyle == LibraryNames)
        startNumber = 1;
}

void SaveJob::ReadSourceTags()
{
    // The source tags are read at most once per job, and only when a file is set. Copies of the
    // job share them through the shared pointer.
    if (!sourceTags && file)
        sourceTags = std::make_shared<const CSourceTags>(CSourceTags::Read(file->FileName()));
}

void SaveJob::PrepareTags(int id3Mode)
{
    if (id3Mode == 1) {
        // Mode 1 gives every segment the source's own ID3v1 image. When the source has none, the
        // images stay as they were.
        if (const auto source = CSegmentTag::FromSource(file)) {
            for (SegmentRecord &segment : segments)
                segment.tag = *source;
        }
    }
    StartTexts(id3Mode);
}

void SaveJob::StartTexts(int id3Mode)
{
    ReadSourceTags();
    TagTexts source = sourceTags ? sourceTags->Texts() : TagTexts();
    if (id3Mode != 1)
        source.title.clear(); // a piece is not the whole source: no title unless it has its own
    for (SegmentRecord &segment : segments) {
        TagTexts texts = CSegmentTag::TextsOf(segment);
        texts.FillFrom(source);
        segment.texts = texts;
        if (id3Mode == 0)
            segment.tag = CSegmentTag::BuildFrom(texts, segment.tag[0] != 0);
    }
}

int SaveJob::Ordinal(int k) const
{
    // Ordinal counts the selected segments before k. With selection [yes, no, yes], Ordinal(2) is
    // 1, so PieceTexts gives track 2 of 2.
    if (k < 0 || size_t(k) >= segments.size() || !segments[size_t(k)].selected)
        return -1;
    return int(std::count_if(segments.begin(), segments.begin() + k,
                             [](const SegmentRecord &s) { return s.selected; }));
}

int SaveJob::SelectedCount() const
{
    return int(std::count_if(segments.begin(), segments.end(),
                             [](const SegmentRecord &s) { return s.selected; }));
}

TagTexts SaveJob::PieceTexts(int k) const
{
    TagTexts texts = CSegmentTag::TextsOf(segments[size_t(k)]);
    texts.track = Ordinal(k) + 1;
    texts.trackCount = SelectedCount();
    return texts;
}

QString SaveJob::ProposedFolder(const QString &remembered, const QString &sourcePath)
{
    // A remembered folder is used only while it still exists as a directory; otherwise the
    // source's own folder is used.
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
    // A first frame that holds a LAME header carries no audio, so counting starts at frame 1.
    if (got > 0 && tag.Read(bytes, size_t(got)))
        first = 1;
    int end = count;
    while (end > first) {
        CMp3Frame *last = file.Frame(end - 1);
        // Trailing frames that reach past the end of the file are dropped. For example, with 10
        // frames and frame 9 running past the file size, end becomes 9.
        if (last->FrameStart() + last->StoredLength() <= file.FileSize())
            break;
        --end;
    }
    // end is exclusive, and the max keeps end from falling below first.
    return {first, std::max(end, first)};
}

bool SaveJob::HoldsAudio(int first, int last, std::pair<int, int> audio)
{
    // The segment is inclusive and the audio range is half-open. With audio {1, 9}, a segment 0–0
    // gives max 1 against min 0, so it holds no audio. With no file, audio is {0, 0} and no
    // segment qualifies.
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
