// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tag field set of a piece of audio: title, artist, album, year and comment as raw bytes
// (GBK for Chinese text), with the widths the ID3v1 record gives them. No genre, no track.
// It does not know how the fields are laid out in a file; Id3v1Record does.

#include <QByteArray>

struct TagFields final {
    static constexpr int kTitleWidth = 30;
    static constexpr int kArtistWidth = 30;
    static constexpr int kAlbumWidth = 30;
    static constexpr int kYearWidth = 4;
    static constexpr int kCommentWidth = 30;

    QByteArray title;
    QByteArray artist;
    QByteArray album;
    QByteArray year;
    QByteArray comment;

    bool operator==(const TagFields &) const = default;
};
