// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFreeFormatScan.h"

#include "CFrameSync.h"
#include "CMp3File.h"
#include "MpegTables.h"

#include <algorithm>

int CFreeFormatScan::PaddingBytes(uint32_t header)
{
    const int layer = (header >> 17) & 3;
    return ((header >> 9) & 1) * (layer == MpegTables::kLayer1 ? 4 : 1);
}

int CFreeFormatScan::BaseLengthIn(const uint8_t *data, int size)
{
    if (!data || size < 4)
        return 0;
    const uint32_t first
        = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
    if (!MpegTables::AcceptsHeader(first) || !IsFreeFormat(first))
        return 0;
    int end = size;
    // The scan starts at 4 so the first header cannot match itself. It stops past kMaxFrameBytes +
    // 4 because any later match would give a base above the range and be rejected anyway.
    for (int at = 4; at + 4 <= size && at < kMaxFrameBytes + 4; ++at) {
        if (data[at] != 0xFF)
            continue;
        const uint32_t next = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16
            | uint32_t(data[at + 2]) << 8 | data[at + 3];
        if (SameStream(first, next)) {
            // With no matching header in the bytes, `end` stays `size`, so the whole buffer counts
            // as one frame.
            end = at;
            break;
        }
    }
    // For example, a padded Layer III frame whose next header sits at 418 gives a base of 417.
    const int base = end - PaddingBytes(first);
    return base >= kMinFrameBytes && base <= kMaxFrameBytes ? base : 0;
}

bool CFreeFormatScan::Scan(const CMp3File &file, int64_t firstIndexed, int64_t limit,
                           std::vector<Frame> &frames, uint8_t header[4])
{
    frames.clear();
    if (file.Fd() < 0 || !file.Refusal().empty())
        return false;
    // The file's own frame search, with the audio ending at `limit`.
    CFrameSync sync(
        [&file, limit](int64_t offset, uint8_t *buffer, int size) {
            // Reads are clipped at `limit`, so the search meets the end of the audio there and
            // never treats trailing tag bytes as frames.
            const int64_t room = std::min<int64_t>(size, limit - offset);
            return room > 0 ? file.ReadAt(offset, buffer, static_cast<int>(room)) : 0;
        },
        file.AudioStart());
    CFrameSync::Frame frame;
    // Fails when no frame is found, or the first one is not free format, or it lies after the
    // index's first frame.
    if (!sync.Find(file.AudioStart(), frame) || !IsFreeFormat(frame.header)
        || (firstIndexed >= 0 && frame.offset > firstIndexed))
        return false;
    const uint32_t first = frame.header;
    do {
        // Another stream behind this one ends the free-format stream.
        if (!SameStream(first, frame.header) || frame.offset + frame.length > limit)
            break;
        frames.push_back({frame.offset, frame.length});
    } while (sync.Find(frame.offset + frame.length, frame));
    // Returns the stream's first header word as four bytes, most significant first.
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<uint8_t>(first >> (24 - 8 * i));
    return !frames.empty();
}
