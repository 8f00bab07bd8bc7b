// Reads arbitrary bytes as a ".ptl" file, merges the values into a list, and checks that the
// list stays bounded and sorted and that writing and reading back gives the same values.
#include "CCutPointList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::vector<int> values = CCutPointList::ParseFileBytes(bytes);
    if (values.size() > size / 3 + 1)
        std::abort(); // every value needs a line of at least three bytes ("帧" and its line end)

    CCutPointList list;
    const int refused = list.InsertValues(values, 7);
    if (list.Count() > CCutPointList::kCapacity
        || list.Count() + refused != static_cast<int>(values.size())
        || !std::is_sorted(list.Points().begin(), list.Points().end()))
        std::abort();

    if (CCutPointList::ParseFileBytes(CCutPointList::ToFileBytes(list.Points())) != list.Points())
        std::abort();

    const int frames = list.IsEmpty() ? 0 : std::max(0, list.At(0));
    if (list.Segments(frames).size() != list.Points().size() + 1
        || list.Blocks(frames).size() != std::max<size_t>(1, list.Points().size() + 1))
        std::abort();
    return 0;
}
