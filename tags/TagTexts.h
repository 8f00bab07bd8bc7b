// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of one piece's tag as the user sees them (Unicode, any length): title, artist,
// album, year, genre and comment, and the track number as n of N (0 when none). How they are
// laid out in a file is for Id3v1Record (cut to 30 GBK bytes) and CId3v2Builder (whole).

#include <QString>

struct TagTexts final {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString genre;
    QString comment;
    int track = 0;      // n of "n/N"; 0 writes no track number
    int trackCount = 0; // N; 0 writes "n" alone

    bool IsEmpty() const
    {
        return title.isEmpty() && artist.isEmpty() && album.isEmpty() && year.isEmpty()
            && genre.isEmpty() && comment.isEmpty() && track <= 0;
    }
    // Each empty text of this one taken from `other` (track numbers untouched).
    void FillFrom(const TagTexts &other)
    {
        const auto fill = [](QString &mine, const QString &theirs) {
            if (mine.isEmpty())
                mine = theirs;
        };
        fill(title, other.title);
        fill(artist, other.artist);
        fill(album, other.album);
        fill(year, other.year);
        fill(genre, other.genre);
        fill(comment, other.comment);
    }
    bool operator==(const TagTexts &) const = default;
};
