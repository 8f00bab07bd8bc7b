// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reader of the ID3v1 block at the end of an open MP3 file: keeps the raw bytes of title,
// artist, album, year and comment of the block last read and renders them back as a 128-byte
// record with the block's own genre byte. It does not own the file; converting the bytes to text is GbkCodec's job.

#include <array>
#include <cstdint>

#include "TagFields.h"

class CMp3File;

class CId3v1Tag final {
public:
    static constexpr int kBufferSize = 1024;

    explicit CId3v1Tag(const CMp3File *owner); // runs Read() once
    ~CId3v1Tag() = default;
    CId3v1Tag(const CId3v1Tag &) = delete;
    CId3v1Tag &operator=(const CId3v1Tag &) = delete;

    // Reads the file's last 128 bytes with one positioned read. True when they start with "TAG":
    // the five buffers then hold the fields (zero after each field's width). Otherwise false and
    // the buffers keep what they held.
    bool Read();
    // Writes the 128-byte record of the five buffers ("TAG", fields, the genre byte of the block
    // read; 255, none, when no block was read); returns 128.
    int Serialize(uint8_t out[128]) const;

    // Raw field bytes, NUL-terminated (at most 30, 30, 30, 4 and 30 bytes of text).
    const char *Title() const { return m_title.data(); }
    const char *Artist() const { return m_artist.data(); }
    const char *Album() const { return m_album.data(); }
    const char *Year() const { return m_year.data(); }
    const char *Comment() const { return m_comment.data(); }
    TagFields Fields() const;

private:
    using Buffer = std::array<char, kBufferSize>;
    const CMp3File *m_owner;
    std::array<uint8_t, 128> m_block{}; // the block last taken, to leave the buffers alone when
                                        // it has not changed (readers on other threads)
    bool m_hasBlock = false;
    Buffer m_title{};
    Buffer m_artist{};
    Buffer m_album{};
    Buffer m_year{};
    Buffer m_comment{};
};
