// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSplitCommand.h"

#include "CCliSource.h"
#include "CId3v1Tag.h"
#include "CJobProgress.h"
#include "CMp3File.h"
#include "COutputClaims.h"
#include "CPieceNames.h"
#include "CPieceWriter.h"
#include "CSegmentTag.h"
#include "CSplitPlan.h"
#include "ID3SaveType.h"
#include "SaveJob.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The parts of a split job's progress: scanning, measuring levels (--silence), writing.
constexpr double kScanned = 0.15;
// Scanning fills 0 to 0.15 of the bar. With --silence, measuring fills 0.15 to 0.6 and writing the
// rest; otherwise writing takes 0.15 to 1.
constexpr double kMeasured = 0.6;

} // namespace

CliFileResult CSplitCommand::RunJob(int index, CJobProgress &progress)
{
    const QString path = m_request.inputs.value(index);
    CliFileResult result;
    result.input = path;

    progress.SetPhase(0.0, kScanned);
    const std::unique_ptr<CMp3File> file = CCliSource::Open(path, progress, result.error);
    if (!file)
        return result;
    const bool measures = m_request.splitMode == CliRequest::Silence;
    // Without measuring, this phase is empty, so any Set() during planning stays at 0.15.
    progress.SetPhase(kScanned, measures ? kMeasured : kScanned);
    std::vector<CSplitPlan::Piece> pieces;
    if (!CSplitPlan::Make(m_request, *file, path, progress, pieces, result.notes, result.error))
        return result;

    // With no -o, the pieces go beside their source.
    const QString folder = m_request.output.isEmpty() ? QFileInfo(path).path() : m_request.output;
    std::vector<std::pair<int, int>> ranges;
    for (const CSplitPlan::Piece &piece : pieces)
        ranges.emplace_back(piece.first, piece.last);
    // Piece ranges are inclusive. SaveJob::Make gives one segment per range, indexed like
    // `pieces`.
    SaveJob job = SaveJob::Make(ranges, file.get(), path, folder);
    job.exact = !m_request.plain;
    // Titles of a sheet go into the pieces' tags, as the wizard fills them.
    for (size_t k = 0; k < pieces.size(); ++k) {
        const CSplitPlan::Piece &piece = pieces[k];
        // Pieces with no sheet text keep the tag that SaveJob::Make gave their segment.
        if (piece.title.isEmpty() && piece.artist.isEmpty() && piece.album.isEmpty())
            continue;
        CSegmentTag::Texts texts;
        texts.title = piece.title;
        texts.artist = piece.artist;
        texts.album = piece.album;
        job.segments[k].tag = CSegmentTag::Build(texts, true);
    }
    const QStringList paths = CPieceNames::Make(job, path, m_request.namePattern, pieces);
    for (size_t k = 0; k < pieces.size(); ++k) {
        CliOutput output;
        output.path = paths.value(int(k));
        output.firstFrame = pieces[k].first;
        // endFrame is exclusive, so start and end are the seconds before the first frame and
        // before the frame after the last.
        output.endFrame = pieces[k].last + 1;
        output.start = file->SecondsBefore(output.firstFrame);
        output.end = file->SecondsBefore(output.endFrame);
        output.title = pieces[k].title;
        result.outputs.push_back(output);
    }
    // Outputs are listed before the claim, so a refusal still shows the planned names. Only this
    // input counts as the job's own source.
    if (!m_claims.Claim(paths, path, {path}, result.error))
        return result;
    // A dry run ends after planning and claiming, before any folder or file is made.
    if (m_request.dryRun) {
        result.ok = true;
        return result;
    }
    if (!MakeFolder(folder, result.error))
        return result;

    progress.SetPhase(measures ? kMeasured : kScanned, 1.0);
    // The tag after each piece, by the wizard's tag policy; the source's tag is read afresh for
    // every piece, as the wizard does.
    const ID3SaveType policy(m_request.tagMode);
    const auto sourceTag = [&file](uint8_t out[128]) {
        CId3v1Tag *tag = file->Id3v1Tag();
        if (!tag)
            return false;
        tag->Serialize(out);
        return true;
    };
    // Progress counts source frames. The pieces cover frames 0 to Count() − 1, `done` holds the
    // frames of pieces already written, and each piece's part is scaled by its frame count. With
    // 1000 frames, piece one of 400 done and piece two of 400 half written gives 600 of 1000.
    // Without measuring, the bar shows 0.15 + 0.85 × 0.6 = 0.66.
    const double total = double(file->Count());
    double done = 0.0;
    QStringList written;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const int first = pieces[k].first;
        const int end = pieces[k].last + 1;
        // The policy picks the trailer from this segment's tag image and the source tag read
        // through `sourceTag`.
        const QByteArray trailer = policy.BytesAfterSegment(job.segments[k].tag.data(), sourceTag);
        const CPieceWriter::Outcome outcome = CPieceWriter::Write(
                *file, first, end, paths[int(k)], job.exact, trailer,
                [&](double part, double whole) {
                    progress.Set(done + (whole > 0 ? (end - first) * part / whole : 0.0), total);
                    return !progress.Stopped();
                });
        // Each distinct note is kept once, however many pieces report it.
        if (!outcome.note.isEmpty() && !result.notes.contains(outcome.note))
            result.notes << outcome.note;
        if (!outcome.ok) {
            // A stop seen by the writer or by the flag gives the stop message instead of the
            // writer's error.
            if (outcome.stopped || progress.Stopped())
                result.error = CCliSource::StoppedMessage(path);
            else
                result.error = QStringLiteral("“%1”的第 %2 段没有写成：%3")
                                       .arg(path)
                                       .arg(k + 1)
                                       .arg(CCliSource::OneLine(outcome.error));
            // A source half split is no result: the pieces already written go again.
            for (const QString &piece : written)
                QFile::remove(piece);
            // No output is listed once the job fails. The earlier pieces are removed above, and
            // the failing one is removed by its writer.
            result.outputs.clear();
            return result;
        }
        written << paths[int(k)];
        done += end - first;
    }
    result.ok = true;
    return result;
}
