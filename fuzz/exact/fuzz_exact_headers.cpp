// Reads arbitrary bytes as a frame's side info and as a Xing/Info + LAME header frame, then
// builds a header frame from what was read and checks that it reads back with the same counts,
// delay and padding.
#include "CLameHeader.h"
#include "CSideInfo.h"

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
    CLameHeader tag;
    if (!tag.Read(data, size) || size < 4)
        return 0;
    const int index = CLameHeader::ChooseBitrateIndex(data, info.BitrateIndex());
    if (index == 0)
        return 0;
    CLameHeader made;
    std::array<uint8_t, 100> toc {};
    made.Prepare(&tag, tag.IsInfo(), 1234, 56789, tag.Delay(), tag.Padding(), toc);
    std::vector<uint8_t> frame;
    made.Serialize(data, index, 0xBEEF, frame);
    CLameHeader back;
    if (!back.Read(frame.data(), frame.size()) || back.Frames() != 1234 || back.Bytes() != 56789
        || back.Delay() != tag.Delay() || back.Padding() != tag.Padding() || !back.HasGapless())
        std::abort();
    return 0;
}
