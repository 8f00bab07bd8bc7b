// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a ".ptl" file, merges the values into a list, and checks that the
// list stays bounded and sorted and that writing and reading back gives the same values. The
// values loaded into a file (with or without a header frame) keep only points whose segments and
// blocks all hold an audio frame.
#include "CCutPointList.h"
#include "CCutPointRules.h"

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

    for (const int header : {0, 1}) {
        const int count = 2 + static_cast<int>(size % 4000); // an audio frame at least
        const CCutPointRules rules(header, count);
        int dropped = 0;
        CCutPointList loaded;
        if (!loaded.Assign(rules.Merge({}, values, &dropped)))
            continue; // more than the list holds: the window keeps the first ones
        if (loaded.Count() + dropped != static_cast<int>(values.size())
            || rules.FindFault(loaded.Points()) != CCutPointRules::Verdict::Allowed)
            std::abort();
        for (const auto &[first, last] : loaded.Segments(count)) {
            if (std::max(first, header) > last)
                std::abort();
        }
        for (const auto &[first, end] : loaded.Blocks(count)) {
            if (std::max(first, header) >= end)
                std::abort();
        }
    }
    return 0;
}
