// SPDX-License-Identifier: GPL-3.0-or-later
#include "CId3v1Tag.h"

#include <cstring>

#include "CMp3File.h"
#include "Id3v1Record.h"

CId3v1Tag::CId3v1Tag(const CMp3File *owner) : m_owner(owner) { Read(); }

bool CId3v1Tag::Read()
{
    if (!m_owner)
        return false;
    const int64_t size = m_owner->CurrentFileSize();
    // A file shorter than 128 bytes cannot end in an ID3v1 block.
    if (size < Id3v1Record::kSize)
        return false;
    uint8_t block[Id3v1Record::kSize];
    if (m_owner->ReadAt(size - Id3v1Record::kSize, block, Id3v1Record::kSize) != Id3v1Record::kSize)
        return false;
    if (std::memcmp(block, "TAG", 3) != 0)
        return false;
    // When the block is unchanged, the buffers are left untouched so that readers on other threads
    // never see them refilled. It still counts as found.
    if (m_hasBlock && std::memcmp(block, m_block.data(), sizeof block) == 0)
        return true;
    std::memcpy(m_block.data(), block, sizeof block);
    m_hasBlock = true;
    auto take = [&block](Buffer &buffer, int offset, int width) {
        // Each 1024-byte buffer is zeroed before its field is copied in. Because the field widths
        // are at most 30, every buffer stays NUL-terminated, and bytes left from a longer earlier
        // value cannot remain.
        buffer.fill(0);
        std::memcpy(buffer.data(), block + offset, static_cast<size_t>(width));
    };
    take(m_title, Id3v1Record::kTitleOffset, TagFields::kTitleWidth);
    take(m_artist, Id3v1Record::kArtistOffset, TagFields::kArtistWidth);
    take(m_album, Id3v1Record::kAlbumOffset, TagFields::kAlbumWidth);
    take(m_year, Id3v1Record::kYearOffset, TagFields::kYearWidth);
    take(m_comment, Id3v1Record::kCommentOffset, TagFields::kCommentWidth);
    return true;
}

int CId3v1Tag::Serialize(uint8_t out[128]) const
{
    std::memset(out, 0, Id3v1Record::kSize);
    std::memcpy(out, "TAG", 3);
    // The buffers are zero behind each field's width, so whole widths copy the raw bytes back,
    // including an ID3v1.1 track number inside the comment.
    std::memcpy(out + Id3v1Record::kTitleOffset, m_title.data(), TagFields::kTitleWidth);
    std::memcpy(out + Id3v1Record::kArtistOffset, m_artist.data(), TagFields::kArtistWidth);
    std::memcpy(out + Id3v1Record::kAlbumOffset, m_album.data(), TagFields::kAlbumWidth);
    std::memcpy(out + Id3v1Record::kYearOffset, m_year.data(), TagFields::kYearWidth);
    std::memcpy(out + Id3v1Record::kCommentOffset, m_comment.data(), TagFields::kCommentWidth);
    // The genre comes from the block last read. Without a block it is kNoGenre.
    out[Id3v1Record::kGenreOffset]
        = m_hasBlock ? m_block[Id3v1Record::kGenreOffset] : Id3v1Record::kNoGenre;
    return Id3v1Record::kSize;
}

TagFields CId3v1Tag::Fields() const
{
    auto field = [](const Buffer &buffer, int width) {
        // Text ends at the first NUL within the width, or at the full width when there is none. An
        // ID3v1.1 track byte after a zero in the comment is therefore left out of `comment`.
        const size_t n = strnlen(buffer.data(), size_t(width));
        return QByteArray(buffer.data(), static_cast<qsizetype>(n));
    };
    TagFields f;
    f.title = field(m_title, TagFields::kTitleWidth);
    f.artist = field(m_artist, TagFields::kArtistWidth);
    f.album = field(m_album, TagFields::kAlbumWidth);
    f.year = field(m_year, TagFields::kYearWidth);
    f.comment = field(m_comment, TagFields::kCommentWidth);
    return f;
}
