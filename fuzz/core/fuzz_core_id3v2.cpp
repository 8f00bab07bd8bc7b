// SPDX-License-Identifier: GPL-3.0-or-later
// The leading ID3v2 size of arbitrary bytes: never past the end, made of whole valid tags.
#include "Id3v2Size.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int64_t leading = Id3v2Size::Leading(data, int64_t(size));
    if (leading < 0 || leading > int64_t(size))
        std::abort();
    int64_t at = 0;
    while (at < leading) {
        const int64_t tag = Id3v2Size::TagSize(data + at);
        if (tag < Id3v2Size::kHeaderSize || at + tag > leading)
            std::abort();
        at += tag;
    }
    return 0;
}
