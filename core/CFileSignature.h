// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recognises files of other audio and container formats (WAV, FLAC, Ogg, MP4 ...) by their first
// bytes, so that they are refused with the reason instead of being searched for MPEG frames,
// whose sync bits their data may contain anywhere. It reads through the caller's function and
// keeps nothing.

#include <cstdint>
#include <functional>
#include <string>

class CFileSignature final {
public:
    // Positioned reads of the file: the bytes delivered, fewer at its end.
    using Reader = std::function<int(int64_t offset, uint8_t *buffer, int size)>;

    // Bytes a signature needs.
    static constexpr int kBytes = 12;

    // Name of the format whose signature `bytes` start with ("WAV（RIFF）"); nullptr for none.
    static const char *Format(const uint8_t *bytes, int size);
    // The format found at the start of the file or at the start of its audio (behind leading
    // ID3v2 tags); nullptr when neither holds a known signature.
    static const char *FormatOf(const Reader &read, int64_t audioStart);
    // The refusal text for a file of `format`: "不是 MP3 文件：这是一个 WAV（RIFF）文件".
    static std::string Refusal(const char *format);
};
