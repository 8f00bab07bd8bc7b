// SPDX-License-Identifier: GPL-3.0-or-later
#include "Id3v1Record.h"

#include <algorithm>
#include <cstring>

namespace {
// The whole field is zeroed first, then up to `width` bytes are copied: a 35-byte title keeps its
// first 30 bytes with no zero after them, and a 10-byte one leaves 20 zero bytes.
void PutField(uint8_t *record, int offset, int width, const QByteArray &text)
{
    const int n = std::min<int>(width, static_cast<int>(text.size()));
    std::memset(record + offset, 0, static_cast<size_t>(width));
    if (n > 0)
        std::memcpy(record + offset, text.constData(), static_cast<size_t>(n));
}

// The result stops at the first zero byte, or takes the full width when the field has none.
QByteArray GetField(const uint8_t *record, int offset, int width)
{
    const auto *begin = reinterpret_cast<const char *>(record + offset);
    const auto *nul = static_cast<const char *>(std::memchr(begin, 0, static_cast<size_t>(width)));
    return QByteArray(begin, nul ? nul - begin : width);
}
} // namespace

// The caller must pass all 128 bytes; they are copied, not referenced.
Id3v1Record::Id3v1Record(const uint8_t bytes[kSize]) { std::memcpy(m_bytes.data(), bytes, kSize); }

Id3v1Record Id3v1Record::FromFields(const TagFields &fields)
{
    Id3v1Record r;
    uint8_t *b = r.m_bytes.data();
    PutField(b, kTitleOffset, TagFields::kTitleWidth, fields.title);
    PutField(b, kArtistOffset, TagFields::kArtistWidth, fields.artist);
    PutField(b, kAlbumOffset, TagFields::kAlbumWidth, fields.album);
    PutField(b, kYearOffset, TagFields::kYearWidth, fields.year);
    PutField(b, kCommentOffset, TagFields::kCommentWidth, fields.comment);
    // The marker bytes 0-2 stay zero from the default constructor; the caller sets them with
    // SetMarker.
    b[kGenreOffset] = kNoGenre;
    return r;
}

TagFields Id3v1Record::Fields() const
{
    const uint8_t *b = m_bytes.data();
    TagFields f;
    f.title = GetField(b, kTitleOffset, TagFields::kTitleWidth);
    f.artist = GetField(b, kArtistOffset, TagFields::kArtistWidth);
    f.album = GetField(b, kAlbumOffset, TagFields::kAlbumWidth);
    f.year = GetField(b, kYearOffset, TagFields::kYearWidth);
    // For an ID3v1.1 record, the zero byte ahead of the track number ends the comment, so the
    // track is not part of it; the genre is read through Genre(), not here.
    f.comment = GetField(b, kCommentOffset, TagFields::kCommentWidth);
    return f;
}

bool Id3v1Record::HasMarker() const { return std::memcmp(m_bytes.data(), "TAG", 3) == 0; }

void Id3v1Record::SetMarker() { std::memcpy(m_bytes.data(), "TAG", 3); }
