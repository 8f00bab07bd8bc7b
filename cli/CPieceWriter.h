// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes one piece of a scanned source the way Quorvel's save wizard (CSegmentSaver) and
// save-block dialog (CBlockSaver) write theirs: index frames [first, end) as an exact piece
// (CExactPiece: own header frame, sample-exact) or as the frames themselves (CFrameCopier),
// then the trailer bytes (an ID3v1 tag, or none). It reports progress, stops when the progress
// function says so, and removes a piece it could not complete. It does not own the file.

#include <QByteArray>
#include <QString>

#include <functional>

class CMp3File;

class CPieceWriter final {
public:
    struct Outcome {
        bool ok = false;
        bool stopped = false; // the progress function asked to stop
        QString error;        // Chinese, names the file
        QString note;         // the exact writer's note (a piece copied plainly, and why)
    };
    // done / total of the piece; returning false stops the write.
    using Progress = std::function<bool(double done, double total)>;

    static Outcome Write(CMp3File &file, int first, int end, const QString &path, bool exact,
                         const QByteArray &trailer, const Progress &progress);

    // Bytes of frames copied between two looks at progress and stop in a plain copy.
    static constexpr int64_t kBlockBytes = 1024 * 1024;

private:
    static Outcome WriteExact(CMp3File &file, int first, int end, const QString &path,
                              const QByteArray &trailer, const Progress &progress);
};
