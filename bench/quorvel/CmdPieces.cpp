// SPDX-License-Identifier: GPL-3.0-or-later
// pieces FILE OUTDIR [--cue SHEET] [P1 P2 ...]: writes the pieces as the save wizard does with
// the default settings (exact pieces, the ID3 mode, ID3v2 tags and names a fresh profile has),
// tags started from the source's tags and the sheet's titles. P1 P2 ... are cut points as the
// window holds them (frame numbers, each the last frame of a piece), added to the sheet's.
// Prints one line "file=PATH" per file written; failures go to stderr (exit status 1).

#include "BenchCommands.h"

#include "CCutPointImport.h"
#include "CMp3File.h"
#include "CSegmentSaver.h"
#include "CSegmentTag.h"
#include "CSettingsStore.h"
#include "SaveJob.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

int CmdPieces(const BenchArgs &args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvel-bench pieces FILE OUTDIR [--cue SHEET] [P1 P2 ...]\n");
        return 2;
    }
    QString sheet;
    std::vector<int> points;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--cue" && i + 1 < args.size())
            sheet = QFile::decodeName(args[++i].c_str());
        else
            points.push_back(std::atoi(args[i].c_str()));
    }

    CMp3File file(args[0]);
    if (!SplitSourceOpened(file, args[0]))
        return 1;
    file.Scan();
    if (!SplitSourceHasFrames(file, args[0]))
        return 1;
    // The sheet's cut frames become cut points with their titles, as the window imports them.
    std::map<int, CCutPointImport::Piece> titles;
    if (!sheet.isEmpty()) {
        bool ok = false;
        const CCutPointImport cue = CCutPointImport::FromCueFile(sheet, file, &ok);
        for (const QString &warning : cue.warnings)
            std::fprintf(stderr, "%s\n", warning.toUtf8().constData());
        if (!ok)
            return 1;
        points.insert(points.end(), cue.cuts.begin(), cue.cuts.end());
        for (size_t k = 0; k < cue.pieces.size(); ++k)
            titles[k == 0 ? 0 : cue.cuts[k - 1]] = cue.pieces[k];
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (!SplitPointsHoldAudio(file, points))
        return 1;

    const std::vector<std::pair<int, int>> ranges = SplitRanges(points, file.Count());
    const QString source = QFile::decodeName(QByteArray::fromStdString(args[0]));
    SaveJob job = SaveJob::Make(ranges, &file, source,
                                QFileInfo(QFile::decodeName(args[1].c_str())).absoluteFilePath());
    for (size_t k = 0; k < job.segments.size(); ++k) {
        const auto it = titles.find(k == 0 ? 0 : points[k - 1]);
        if (it != titles.end())
            CSegmentTag::Assign(job.segments[k],
                                {it->second.title, it->second.artist, it->second.album, {}, {}},
                                true);
    }
    // A fresh profile: its settings are the defaults.
    QTemporaryDir profile;
    const CSettingsStore settings(profile.filePath(QStringLiteral("quorvel.ini")));
    job.TakeSettings(settings);
    job.PrepareTags(settings.ID3SaveType());

    CSegmentSaver saver(job, settings.ID3SaveType(), CWorkerThread::kNormalPriority);
    if (saver.Resume() < 0) {
        std::fprintf(stderr, "cannot start the segment writer\n");
        return 1;
    }
    saver.Wait(); // nothing listens to its reports: it never waits for this thread
    const std::vector<CSegmentSaver::Failure> failures = saver.Failures();
    for (size_t k = 0; k < saver.Paths().size(); ++k) {
        const bool failed = std::any_of(failures.begin(), failures.end(),
                                        [k](const CSegmentSaver::Failure &f) {
                                            return f.segment == int(k);
                                        });
        if (!saver.Paths()[k].isEmpty() && !failed)
            std::printf("file=%s\n", saver.Paths()[k].toUtf8().constData());
    }
    for (const CSegmentSaver::Failure &failure : failures)
        std::fprintf(stderr, "%s: %s\n", failure.path.toUtf8().constData(),
                     failure.reason.toUtf8().constData());
    for (const QString &note : saver.Notes())
        std::fprintf(stderr, "%s\n", note.toUtf8().constData());
    return failures.empty() ? 0 : 1;
}
