// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFileSignature.h"

#include <cstring>

namespace {

struct Signature {
    int at;            // offset of the magic bytes
    const char *magic; // compared over `size` bytes
    int size;
    const char *format;
};

// RIFF forms are told apart by their form type; a RIFF of another form (such as RMP3, which
// wraps MPEG audio) is not refused.
const Signature kSignatures[] = {
    {8, "WAVE", 4, "WAV（RIFF）"},
    {8, "AVI ", 4, "AVI（RIFF）"},
    {0, "RF64", 4, "WAV（RF64）"},
    {0, "fLaC", 4, "FLAC"},
    {0, "OggS", 4, "Ogg"},
    {4, "ftyp", 4, "MP4/M4A"},
    {0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8, "WMA（ASF）"},
    {0, "\x1A\x45\xDF\xA3", 4, "Matroska/WebM"},
    {0, "MAC ", 4, "APE（Monkey's Audio）"},
    {0, "wvpk", 4, "WavPack"},
    {0, "#!AMR", 5, "AMR"},
    {0, "caff", 4, "CAF"},
    {0, ".snd", 4, "AU"},
    {0, "MThd", 4, "MIDI"},
};

bool Matches(const uint8_t *bytes, int size, const Signature &s)
{
    if (s.at + s.size > size || std::memcmp(bytes + s.at, s.magic, size_t(s.size)) != 0)
        return false;
    // The RIFF form types only count behind "RIFF".
    if (s.at == 8 && std::memcmp(bytes, "RIFF", 4) != 0)
        return false;
    return true;
}

} // namespace

const char *CFileSignature::Format(const uint8_t *bytes, int size)
{
    if (!bytes)
        return nullptr;
    for (const Signature &s : kSignatures) {
        if (Matches(bytes, size, s))
            return s.format;
    }
    if (size >= 12 && std::memcmp(bytes, "FORM", 4) == 0
        && (std::memcmp(bytes + 8, "AIFF", 4) == 0 || std::memcmp(bytes + 8, "AIFC", 4) == 0))
        return "AIFF";
    return nullptr;
}

const char *CFileSignature::FormatOf(const Reader &read, int64_t audioStart)
{
    if (!read)
        return nullptr;
    uint8_t head[kBytes];
    int got = read(0, head, kBytes);
    if (const char *format = Format(head, got > 0 ? got : 0))
        return format;
    if (audioStart <= 0)
        return nullptr;
    got = read(audioStart, head, kBytes);
    return Format(head, got > 0 ? got : 0);
}

std::string CFileSignature::Refusal(const char *format)
{
    if (!format)
        return {};
    // A space separates a Latin name from the Chinese text; a full-width parenthesis needs none.
    const std::string name = format;
    const bool fullWidthEnd = name.size() >= 3 && name.compare(name.size() - 3, 3, "）") == 0;
    return "不是 MP3 文件：这是一个 " + name + (fullWidthEnd ? "" : " ") + "文件";
}
