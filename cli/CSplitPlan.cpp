// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSplitPlan.h"

#include "CCliSource.h"
#include "CCutPointImport.h"
#include "CExactSource.h"
#include "CFrameGrid.h"
#include "CJobProgress.h"
#include "CMp3File.h"
#include "CSilenceDetector.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts that leave a piece without frames (at or after the last frame) are dropped with a note.
void DropEmptyEnd(std::vector<int> &cuts, std::vector<CCutPointImport::Piece> *pieces, int count,
                  QStringList &notes)
{
    // A cut c ends its piece at frame c and the next piece starts at c + 1, so c ≥ count − 1
    // leaves nothing. With 100 frames, a cut at 99 is dropped and one at 98 is kept. Cuts are
    // taken from the back, which relies on their ascending order. A sheet text is dropped along
    // with a cut only while there are more texts than pieces left.
    while (!cuts.empty() && cuts.back() >= count - 1) {
        notes << QStringLiteral("帧 %1 处的分割点会留下空的最后一段，已忽略").arg(cuts.back());
        cuts.pop_back();
        if (pieces && pieces->size() > cuts.size() + 1)
            pieces->pop_back();
    }
}

} // namespace

// Cuts are inclusive ends in ascending order. Cuts {9, 19} with 30 frames give [0, 9], [10, 19]
// and [20, 29]. No cuts give one piece of the whole file.
std::vector<CSplitPlan::Piece> CSplitPlan::Segments(const std::vector<int> &cuts, int count)
{
    std::vector<Piece> pieces;
    pieces.reserve(cuts.size() + 1);
    int start = 0;
    for (int cut : cuts) {
        pieces.push_back({start, cut, {}, {}, {}});
        start = cut + 1;
    }
    pieces.push_back({start, count - 1, {}, {}, {}});
    return pieces;
}

// Each piece gets count / parts frames and the remainder goes to the last. For example, 10 frames
// in 3 parts gives a = 3, cuts 2 and 5, and pieces of 3, 3 and 4 frames. One part, or more parts
// than frames, gives no cuts.
std::vector<int> CSplitPlan::EqualParts(int parts, int count)
{
    std::vector<int> cuts;
    if (parts <= 1 || parts > count)
        return cuts;
    const int a = count / parts;
    for (int k = 1; k < parts; ++k)
        cuts.push_back(k * a - 1);
    return cuts;
}

// Each time becomes a frame that must lie in [1, count − 2]. The frames are then sorted, and two
// times that land on one frame are refused rather than merged.
bool CSplitPlan::FromTimes(const CliRequest &request, const CMp3File &file, const QString &path,
                           std::vector<int> &cuts, QString &error)
{
    const int count = file.Count();
    std::vector<std::pair<int, QString>> frames;
    for (const CCliTime::Value &value : request.at) {
        const int64_t frame = CCliTime::FrameOf(file, value);
        // A cut ends its piece: frame 0 would leave the header frame alone, the last frame an
        // empty last piece.
        if (frame < 1 || frame > count - 2) {
            error = QStringLiteral("分割点“%1”不在“%2”之内：须在开头之后、结尾之前（时长 %3，"
                                   "共 %4 帧）")
                            .arg(value.text, path,
                                 CCliTime::Format(file.SecondsBefore(count)))
                            .arg(count);
            return false;
        }
        frames.emplace_back(int(frame), value.text);
    }
    // Sorting by frame puts the cuts in order, whatever order --at gave them. It also makes ties
    // adjacent for the duplicate check.
    std::sort(frames.begin(), frames.end());
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].first == frames[i - 1].first) {
            error = QStringLiteral("分割点“%1”和“%2”落在“%3”的同一帧（%4）")
                            .arg(frames[i - 1].second, frames[i].second, path)
                            .arg(frames[i].first);
            return false;
        }
    }
    for (const auto &f : frames)
        cuts.push_back(f.first);
    return true;
}

std::vector<int> CSplitPlan::Every(const CMp3File &file, int64_t microseconds)
{
    // Pieces are counted on the playing length (the gapless one where the header gives it), so
    // that a file of exactly k pieces' length gets no last piece of a header frame's worth.
    const CExactSource source(file);
    const int rate = file.SampleRate();
    const int64_t samples = source.Eligible()
            ? source.TotalSamples()
            : file.SamplesBefore(file.Count() - source.HeaderFrames());
    // The length is in microseconds, from samples and rate. A rate of 0 gives length 0 and so no
    // cuts.
    const int64_t length = rate > 0 ? samples * 1000000 / rate : 0;
    std::vector<int> cuts;
    const CFrameGrid grid = CFrameGrid::Of(file);
    // A cut is placed only strictly before the end. A 180-second file cut every 60 seconds gets
    // cuts at 60 and 120 seconds: three pieces, not a fourth, empty one.
    for (int64_t k = 1; k * microseconds < length; ++k) {
        const int64_t frame = grid.FrameOfMicroseconds(k * microseconds);
        // Once a time maps past frame count − 2, no later time can fit. When a short interval maps
        // two times to one frame, only one cut is kept, so the cuts rise strictly.
        if (frame > file.Count() - 2)
            break;
        if (cuts.empty() || frame > cuts.back())
            cuts.push_back(int(frame));
    }
    return cuts;
}

// Each mode yields ascending cuts, and Segments then turns them into pieces. A mode that finds no
// cuts without an error (Every, Parts of 1, NoMode) gives one piece of the whole file.
bool CSplitPlan::Make(const CliRequest &request, CMp3File &file, const QString &path,
                      CJobProgress &progress, std::vector<Piece> &pieces, QStringList &notes,
                      QString &error)
{
    const int count = file.Count();
    std::vector<int> cuts;
    std::vector<CCutPointImport::Piece> texts;
    switch (request.splitMode) {
    case CliRequest::At:
        if (!FromTimes(request, file, path, cuts, error))
            return false;
        break;
    case CliRequest::Cue:
    case CliRequest::Labels: {
        bool ok = false;
        CCutPointImport imported = request.splitMode == CliRequest::Cue
                ? CCutPointImport::FromCueFile(request.sheet, file, &ok)
                : CCutPointImport::FromLabelFile(request.sheet, file, &ok);
        // A failed import reports its first warning as the error; after a successful import, every
        // warning becomes a note.
        if (!ok) {
            error = imported.warnings.value(0);
            return false;
        }
        notes << imported.warnings;
        cuts = imported.cuts;
        texts = imported.pieces;
        DropEmptyEnd(cuts, &texts, count, notes);
        if (cuts.empty()) {
            error = QStringLiteral("“%1”没有给出“%2”之内的分割点").arg(request.sheet, path);
            return false;
        }
        break;
    }
    case CliRequest::Silence: {
        CSilenceDetector detector(file);
        // The measuring phase advances as levels are measured. A stop ends the plan with the stop
        // message.
        if (!detector.MeasureLevels([&](int done, int total) {
                progress.Set(done, total);
                return !progress.Stopped();
            })) {
            error = CCliSource::StoppedMessage(path);
            return false;
        }
        CSilenceDetector::Settings settings;
        settings.thresholdDb = request.thresholdDb;
        settings.minPauseSeconds = request.minPauseSeconds;
        const CSilenceDetector::Result found = detector.Analyse(settings);
        cuts = found.cuts;
        DropEmptyEnd(cuts, nullptr, count, notes);
        if (cuts.empty()) {
            error = QStringLiteral("“%1”中没有找到低于 %2 dB、至少 %3 秒的停顿")
                            .arg(path)
                            .arg(request.thresholdDb)
                            .arg(request.minPauseSeconds);
            if (found.hasSuggestion)
                error += QStringLiteral("（可试 --threshold %1）")
                                 .arg(std::ceil(found.suggestedDb * 10) / 10);
            return false;
        }
        break;
    }
    case CliRequest::Every:
        cuts = Every(file, request.everyMicroseconds);
        break;
    case CliRequest::Parts:
        // Only too many parts is an error; zero or one part yields a single piece.
        if (request.parts > count) {
            error = QStringLiteral("“%1”只有 %2 帧，不能分成 %3 份")
                            .arg(path)
                            .arg(count)
                            .arg(request.parts);
            return false;
        }
        cuts = EqualParts(request.parts, count);
        break;
    case CliRequest::NoMode:
        break;
    }
    pieces = Segments(cuts, count);
    // Sheet texts match pieces by index. Pieces beyond the last text keep empty fields.
    for (size_t k = 0; k < pieces.size() && k < texts.size(); ++k) {
        pieces[k].title = texts[k].title;
        pieces[k].artist = texts[k].artist;
        pieces[k].album = texts[k].album;
    }
    return true;
}
