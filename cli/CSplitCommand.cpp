#include "CSplitCommand.h"

#include "CCliSource.h"
#include "CJobProgress.h"
#include "CMp3File.h"
#include "COutputClaims.h"
#include "CPieceNames.h"
#include "CSegmentSaver.h"
#include "CSegmentTag.h"
#include "CSplitPlan.h"
#include "SaveJob.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The parts of a split job's progress: scanning, measuring levels (--silence), writing.
constexpr double kScanned = 0.15;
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
    progress.SetPhase(kScanned, measures ? kMeasured : kScanned);
    std::vector<CSplitPlan::Piece> pieces;
    if (!CSplitPlan::Make(m_request, *file, path, progress, pieces, result.notes, result.error))
        return result;

    const QString folder = m_request.output.isEmpty() ? QFileInfo(path).path() : m_request.output;
    std::vector<std::pair<int, int>> ranges;
    for (const CSplitPlan::Piece &piece : pieces)
        ranges.emplace_back(piece.first, piece.last);
    SaveJob job = SaveJob::Make(ranges, file.get(), path, folder);
    job.exact = !m_request.plain;
    // Titles of a sheet go into the pieces' tags, as the wizard fills them.
    for (size_t k = 0; k < pieces.size(); ++k) {
        const CSplitPlan::Piece &piece = pieces[k];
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
        output.endFrame = pieces[k].last + 1;
        output.start = file->SecondsBefore(output.firstFrame);
        output.end = file->SecondsBefore(output.endFrame);
        output.title = pieces[k].title;
        result.outputs.push_back(output);
    }
    if (!m_claims.Claim(paths, path, {path}, result.error))
        return result;
    if (m_request.dryRun) {
        result.ok = true;
        return result;
    }
    if (!MakeFolder(folder, result.error))
        return result;

    progress.SetPhase(measures ? kMeasured : kScanned, 1.0);
    CSegmentSaver saver(job, m_request.tagMode, CWorkerThread::kNormalPriority);
    const double total = double(file->Count());
    double done = 0.0;
    double span = 0.0;
    QObject::connect(
            &saver, &CSegmentSaver::FileProgress, &saver,
            [&](int percent, const QString &) {
                progress.Set(done + span * percent / 100.0, total);
                if (progress.Stopped())
                    saver.RequestCancel();
            },
            Qt::DirectConnection);
    QStringList written;
    for (size_t k = 0; k < pieces.size(); ++k) {
        span = double(pieces[k].last - pieces[k].first + 1);
        QString reason;
        const bool ok = !progress.Stopped()
                && saver.WriteSegmentFile(pieces[k].first, pieces[k].last, paths[int(k)], int(k),
                                          reason);
        if (!ok) {
            if (progress.Stopped())
                reason = CCliSource::StoppedMessage(path);
            else if (reason.isEmpty())
                reason = QStringLiteral("写入失败");
            result.error = QStringLiteral("“%1”的第 %2 段（%3）没有写成：%4")
                                   .arg(path)
                                   .arg(k + 1)
                                   .arg(paths[int(k)], CCliSource::OneLine(reason));
            // A source half split is no result: the pieces already written go again.
            for (const QString &piece : written)
                QFile::remove(piece);
            result.outputs.clear();
            return result;
        }
        written << paths[int(k)];
        done += span;
        progress.Set(done, total);
    }
    result.notes << saver.Notes();
    result.ok = true;
    return result;
}
