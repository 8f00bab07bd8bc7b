// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the split pages turn their counts into a part size in bytes: megabytes per part, or seconds
// per part in proportion to the reference file's size and playing time.

#include <cstdint>

class CPartSize final
{
public:
    static constexpr uint64_t kMegabyte = 1048576;

    static uint64_t FromMegabytes(uint64_t megabytes) { return megabytes * kMegabyte; }
    // seconds / referenceSeconds * referenceSize, truncated; 0 when the reference has no time.
    static uint64_t FromSeconds(uint64_t seconds, uint64_t referenceSeconds, uint64_t referenceSize);
};
