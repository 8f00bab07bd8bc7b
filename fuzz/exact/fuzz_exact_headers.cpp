// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a frame's side info, as the tail of a stream at a junction and as a
// Xing/Info + LAME header frame, then builds a header frame from what was read and checks that
// it reads back with the same counts, delay and padding.
#include "CLameHeader.h"
#include "CReservoirJunction.h"
#include "CSideInfo.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CSideInfo info;
    if (info.Read(data, size)) {
        if (info.DataOffset() > info.Length() || info.MainDataBegin() < 0
            || info.MainDataBegin() > 511 || info.Length() > 1441)
            std::abort();
        std::vector<uint8_t> frame(data, data + std::min<size_t>(size, size_t(info.Length())));
        if (frame.size() >= size_t(info.DataOffset()))
            info.Silence(frame.data());
        const std::vector<uint8_t> reservoir(size_t(info.MainDataBegin()), 0x55);
        const std::vector<uint8_t> carrier = CSideInfo::MakeSilentFrame(data, reservoir, 0);
        CSideInfo made;
        if (!made.Read(carrier.data(), carrier.size()) || !made.SideInfoIsZero()
            || made.DataBytes() < info.MainDataBegin())
            std::abort();
    }
    if (size >= 4) {
        // A junction behind these bytes (a tail is at most a reservoir and a frame, under 2 kB):
        // reads stay inside them, whatever the bit counts.
        const size_t tail = std::min<size_t>(size, 2048);
        const int lastBits = (data[0] << 4) | (data[1] >> 4);
        CReservoirJunction junction(std::vector<uint8_t>(data + 2, data + tail), lastBits);
        for (int k = 0; k < 4 && junction.Valid(); ++k) {
            const int64_t begin = -8 * int64_t(data[2 + k % (tail - 2)]) + k;
            const int64_t before = junction.MainDataEnd();
            if (junction.Continue(begin, data[3 % size] << 3) && begin < 0
                && (begin < before || junction.EndsWithFill()))
                std::abort();
        }
        CReservoirJunction::IsFill(std::vector<uint8_t>(data, data + tail), int64_t(data[1]),
                                   int64_t(tail) * 8 - data[1]);
    }
    CLameHeader tag;
    if (!tag.Read(data, size) || size < 4)
        return 0;
    const int index = CLameHeader::ChooseBitrateIndex(data, info.BitrateIndex());
    if (index == 0)
        return 0;
    CLameHeader made;
    std::array<uint8_t, 100> toc{};
    made.Prepare(&tag, tag.IsInfo(), 1234, 56789, tag.Delay(), tag.Padding(), toc);
    std::vector<uint8_t> frame;
    made.Serialize(data, index, 0xBEEF, frame);
    CLameHeader back;
    if (!back.Read(frame.data(), frame.size()) || back.Frames() != 1234 || back.Bytes() != 56789
        || back.Delay() != tag.Delay() || back.Padding() != tag.Padding() || !back.HasGapless())
        std::abort();
    return 0;
}
