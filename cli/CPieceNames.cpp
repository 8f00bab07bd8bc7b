// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPieceNames.h"

#include "CNameComposer.h"
#include "CNamePattern.h"
#include "SaveJob.h"

#include <QFileInfo>
#include <QSet>

// With no pattern, the wizard's own names are returned as they are, with no de-duplication here.
QStringList CPieceNames::Make(const SaveJob &job, const QString &source, const QString &pattern,
                              const std::vector<CSplitPlan::Piece> &pieces)
{
    QStringList paths;
    if (pattern.isEmpty()) {
        for (const QString &path : CNameComposer::Paths(job))
            paths << path;
        return paths;
    }
    const QFileInfo info(source);
    CNamePattern::Fields fields;
    fields.file = info.fileName();
    fields.name = info.completeBaseName();
    fields.count = int(pieces.size());
    QSet<QString> used;
    for (size_t k = 0; k < pieces.size(); ++k) {
        fields.number = int(k) + 1;
        fields.title = pieces[k].title;
        fields.artist = pieces[k].artist;
        fields.album = pieces[k].album;
        // The expanded name is trimmed and passed through WithoutLeadingDotsAndSpaces before it is
        // tested for being empty.
        QString name = CNameComposer::WithoutLeadingDotsAndSpaces(
                CNamePattern::Expand(pattern, fields).trimmed());
        QString wanted;
        if (name.isEmpty()) {
            // The fallback uses the wizard's numbering from startNumber, added in 64 bits.
            wanted = CNameComposer::NumberedPath(job.outputFolder, job.baseName,
                                                 int64_t(job.startNumber) + int64_t(k));
        } else {
            // An ".mp3" ending in any case is kept; "Track 1" becomes "Track 1.MP3".
            if (!name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
                name += QLatin1String(".MP3");
            wanted = CNameComposer::Join(job.outputFolder, name);
        }
        QString path = wanted;
        // Only names made in this call are compared. The first "a.MP3" keeps its name, the next
        // gets WithSuffix(wanted, 2), and the third gets 3.
        for (int n = 2; used.contains(path); ++n)
            path = CNameComposer::WithSuffix(wanted, n);
        used.insert(path);
        paths << path;
    }
    return paths;
}
