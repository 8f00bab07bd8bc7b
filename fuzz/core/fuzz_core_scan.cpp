// SPDX-License-Identifier: GPL-3.0-or-later
// Scans arbitrary bytes as an MP3 file and checks the index: entries in file order inside the
// file, each at an acceptable header with a length, not overlapping, behind the leading ID3v2
// tags, none in a refused file. Then measures a few levels (decoding the bytes, free format
// too) and formats a frame time.
#include "CMp3File.h"
#include "FuzzFile.h"
#include "MpegTables.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFile input(data, size);
    CMp3File file(input.Path());
    if (file.Fd() < 0 || file.AudioStart() < 0 || file.AudioStart() > int64_t(size))
        std::abort();
    file.Scan();
    int64_t end = file.AudioStart();
    std::vector<uint8_t> bytes(8192);
    for (int i = 0; i < file.Count(); ++i) {
        CMp3Frame *f = file.Frame(i);
        const int64_t at = f->FrameStart();
        if (at < end || at + 4 > int64_t(size) || data[at] != 0xFF
            || !MpegTables::AcceptsHeader(f->HeaderWord()) || f->Bitrate() <= 0
            || f->Index() != i || !file.Refusal().empty())
            std::abort();
        const uint32_t word = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16
            | uint32_t(data[at + 2]) << 8 | data[at + 3];
        const int length = f->Length(true);
        if (word != f->HeaderWord() || length <= 0 || length > CMp3Frame::kMaxLength)
            std::abort();
        end = at + (length > 0 ? length : 1);
        const int got = f->ReadBytes(bytes.data());
        if (got < 0 || got > length || (got < length && at + got != int64_t(size)))
            std::abort();
    }
    for (int i = 0; i < file.Count() && i < 12; ++i) {
        const int level = file.Frame(i)->Level();
        if (level < 0 || level > 32768)
            std::abort();
    }
    file.PrecomputeLevels(7);
    std::string text;
    if (file.FormatFrameTime(file.Count(), text) != int(text.size())
        || (file.Count() == 0) != text.empty())
        std::abort();
    file.Id3v1Tag();
    return 0;
}
