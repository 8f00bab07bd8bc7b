// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of the ID3v2 tags at the head of an MP3 file by the published ID3v2 rules: a 10-byte
// header "ID3", version (< 0xFF), revision (< 0xFF), flags and a 28-bit syncsafe size, plus a
// 10-byte footer when an ID3v2.4 tag sets the footer flag. Tags stacked one behind the other
// are all counted. It reads no tag content.

#include <cstdint>
#include <string>

class Id3v2Size final {
public:
    static constexpr int kHeaderSize = 10;

    // Total size (header + body + footer) of the tag whose 10 header bytes are given, or 0 when
    // the bytes are not an ID3v2 header.
    static int64_t TagSize(const uint8_t header[kHeaderSize]);

    // Bytes taken by the ID3v2 tags at the start of `data` (`size` bytes). A tag that would end
    // past `size` is not counted: the audio is taken to start behind the last complete tag.
    static int64_t Leading(const uint8_t *data, int64_t size);
    // The same for an open file (positioned reads; the file position is not used).
    static int64_t Leading(int fd);
    // The same for a path; 0 when the file cannot be read.
    static int64_t Leading(const std::string &path);
};
