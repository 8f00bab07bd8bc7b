// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPieceWriter.h"

#include "CExactPiece.h"
#include "CFrameCopier.h"
#include "CMp3File.h"

#include <QFile>

CPieceWriter::Outcome CPieceWriter::WriteExact(CMp3File &file, int first, int end,
                                               const QString &path, const QByteArray &trailer,
                                               const Progress &progress)
{
    Outcome outcome;
    ExactOptions options;
    options.trailer.assign(trailer.begin(), trailer.end());
    // An empty progress function never stops the write. The first false answer is kept in
    // `stopped` and passed on to the exact writer as its stop.
    options.progress = [&](int64_t done, int64_t total) {
        outcome.stopped = progress && !progress(double(done), double(total));
        return !outcome.stopped;
    };
    ExactOutcome exact;
    // The writer removes an output it could not complete.
    outcome.ok = CExactPiece::Write(file, first, end, QFile::encodeName(path).toStdString(),
                                    options, &exact);
    outcome.note = QString::fromStdString(exact.note);
    // A stop leaves `error` empty, so callers can tell a stop from a failure.
    if (!outcome.ok && !outcome.stopped)
        outcome.error = QString::fromStdString(exact.error);
    return outcome;
}

CPieceWriter::Outcome CPieceWriter::Write(CMp3File &file, int first, int end, const QString &path,
                                          bool exact, const QByteArray &trailer,
                                          const Progress &progress)
{
    if (exact)
        return WriteExact(file, first, end, path, trailer, progress);
    Outcome outcome;
    CFrameCopier copier(&file);
    if (!copier.Create(path)) {
        outcome.error = QStringLiteral("无法写入“%1”：%2").arg(path, copier.Error());
        return outcome;
    }
    // Progress and the stop are checked before each block. AppendFrames returns the index to go on
    // from, so each pass copies about kBlockBytes of frames. A copier failure ends the loop and
    // shows up at Close().
    for (int i = first; i < end && !copier.Failed();) {
        if (progress && !progress(double(i - first), double(end - first))) {
            outcome.stopped = true;
            copier.RemoveOutput();
            return outcome;
        }
        i = copier.AppendFrames(i, end, kBlockBytes);
    }
    // The trailer follows the last frame; an empty trailer adds nothing.
    copier.AppendBytes(reinterpret_cast<const uint8_t *>(trailer.constData()),
                       int(trailer.size()));
    if (!copier.Close()) {
        outcome.error = QStringLiteral("无法写入“%1”：%2").arg(path, copier.Error());
        copier.RemoveOutput();
        return outcome;
    }
    // The final report fills the bar. Its answer is ignored, since the piece is already complete.
    if (progress)
        progress(double(end - first), double(end - first));
    outcome.ok = true;
    return outcome;
}
