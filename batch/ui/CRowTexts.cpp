// SPDX-License-Identifier: GPL-3.0-or-later
#include "CRowTexts.h"

QString CRowTexts::SizeText(uint64_t bytes)
{
    // Binary megabytes: 24,000,000 bytes gives 22.89 MB.
    return QString::asprintf("%.2f MB", double(bytes) / 1048576.0);
}

QString CRowTexts::DurationText(uint32_t hundredths)
{
    // Hundredths truncate to seconds: 366150 gives 3661 s, shown as 01:01:01.
    const uint32_t s = hundredths / 100;
    return QString::asprintf("%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
}
