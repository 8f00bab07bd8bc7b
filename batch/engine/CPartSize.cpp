// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPartSize.h"

#include <cmath>
#include <cstdint>

// Works in double so no 64-bit product overflows: 30 s of a 300 s reference of 10,000,000 bytes
// gives 1,000,000.
uint64_t CPartSize::FromSeconds(uint64_t seconds, uint64_t referenceSeconds, uint64_t referenceSize)
{
    if (referenceSeconds == 0)
        return 0;
    const double bytes = double(seconds) / double(referenceSeconds) * double(referenceSize);
    // Past what uint64_t holds the conversion would be undefined, so the maximum is returned.
    if (bytes >= 18446744073709551615.0)
        return UINT64_MAX;
    return uint64_t(std::trunc(bytes));
}
