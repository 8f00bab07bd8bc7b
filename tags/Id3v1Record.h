// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One 128-byte ID3v1 tag record: "TAG", title, artist, album (30 bytes each), year (4),
// comment (30, an ID3v1.1 track number carried inside it) and the genre byte. It builds and
// takes apart records; reading them from a file is CId3v1Tag's job.

#include <array>
#include <cstdint>

#include "TagFields.h"

class Id3v1Record final {
public:
    static constexpr int kSize = 128;
    static constexpr int kTitleOffset = 3;
    static constexpr int kArtistOffset = 33;
    static constexpr int kAlbumOffset = 63;
    static constexpr int kYearOffset = 93;
    static constexpr int kCommentOffset = 97;
    static constexpr int kGenreOffset = 127;
    // The genre byte of a record that names no genre (0 is "Blues" to every player).
    static constexpr uint8_t kNoGenre = 255;
    using Bytes = std::array<uint8_t, kSize>;

    Id3v1Record() { m_bytes.fill(0); } // 128 zero bytes, no marker yet
    explicit Id3v1Record(const uint8_t bytes[kSize]);

    // A segment tag: each field copied up to its width (longer texts are cut at the width in
    // bytes, shorter ones zero-padded), no genre (kNoGenre), bytes 0-2 still zero.
    static Id3v1Record FromFields(const TagFields &fields);

    // The fields, each cut at its first zero byte.
    TagFields Fields() const;
    bool HasMarker() const;
    void SetMarker(); // puts "TAG" into bytes 0-2
    int Genre() const { return m_bytes[kGenreOffset]; }

    const uint8_t *Data() const { return m_bytes.data(); }
    uint8_t *Data() { return m_bytes.data(); }
    const Bytes &ToArray() const { return m_bytes; }

private:
    Bytes m_bytes;
};
