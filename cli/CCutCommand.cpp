// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCutCommand.h"

#include "CCliSource.h"
#include "CJobProgress.h"
#include "CMp3File.h"
#include "COutputClaims.h"
#include "CPieceWriter.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Share of the job's progress given to the scan; the write takes the rest, from 0.3 to 1.0.
constexpr double kScanned = 0.3;

} // namespace

// Scans the source and turns the request's start and end into an index range, then checks that
// range. It then claims the output path, makes its folder and writes the piece, stopping before
// the folder on a dry run.
CliFileResult CCutCommand::RunJob(int index, CJobProgress &progress)
{
    const QString path = m_request.inputs.value(index);
    CliFileResult result;
    result.input = path;

    progress.SetPhase(0.0, kScanned);
    const std::unique_ptr<CMp3File> file = CCliSource::Open(path, progress, result.error);
    if (!file)
        return result;
    const int count = file->Count();
    const int64_t first = CCliTime::FrameOf(*file, m_request.start);
    // End is capped at the frame count, so an end time past the file's end cuts to the end.
    const int64_t end = std::min<int64_t>(CCliTime::FrameOf(*file, m_request.end), count);
    // With 1000 frames, a start at frame 1000 fails here. Start 200 with end 200 fails at the next
    // check, since the range would be empty.
    if (first >= count) {
        result.error = QStringLiteral("开始时间“%1”超出“%2”的长度（时长 %3，共 %4 帧）")
                               .arg(m_request.start.text, path,
                                    CCliTime::Format(file->SecondsBefore(count)))
                               .arg(count);
        return result;
    }
    if (end <= first) {
        result.error = QStringLiteral("结束时间“%1”须在开始时间“%2”之后")
                               .arg(m_request.end.text, m_request.start.text);
        return result;
    }

    CliOutput output;
    // The output is filled in and added before the claim, so a dry run still reports the path,
    // frame range and times it would write.
    output.path = SingleOutput(path, QFileInfo(path).completeBaseName() + QLatin1String(".cut.MP3"));
    output.firstFrame = int(first);
    output.endFrame = int(end);
    output.start = file->SecondsBefore(output.firstFrame);
    output.end = file->SecondsBefore(output.endFrame);
    result.outputs.push_back(output);
    // A refused claim ends the job here, with the claim's error, before any folder is made or byte
    // written.
    if (!m_claims.Claim({output.path}, path, {path}, result.error))
        return result;
    if (m_request.dryRun) {
        result.ok = true;
        return result;
    }
    if (!MakeFolderFor(output.path, result.error))
        return result;

    progress.SetPhase(kScanned, 1.0);
    const CPieceWriter::Outcome outcome = CPieceWriter::Write(
            *file, output.firstFrame, output.endFrame, output.path, !m_request.plain, QByteArray(),
            [&progress](double done, double total) {
                progress.Set(done, total);
                return !progress.Stopped();
            });
    if (!outcome.ok) {
        result.error = outcome.stopped ? CCliSource::StoppedMessage(path)
                                       : CCliSource::OneLine(outcome.error);
        // Outputs are dropped on failure, so neither the report nor the progress line names a file
        // that was not written.
        result.outputs.clear();
        return result;
    }
    if (!outcome.note.isEmpty())
        result.notes << outcome.note;
    result.ok = true;
    return result;
}
