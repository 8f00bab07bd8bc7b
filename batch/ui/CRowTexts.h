// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the list columns: size in megabytes with two decimals ("22.89 MB") and duration
// as "%02d:%02d:%02d".

#include <QString>

#include <cstdint>

class CRowTexts final
{
public:
    static QString SizeText(uint64_t bytes);
    // From hundredths of a second, in whole seconds: hours, minutes within the hour, seconds.
    static QString DurationText(uint32_t hundredths);
};
