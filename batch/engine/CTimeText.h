// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time text HH:MM:SS.cc of the batch cutter and its conversions: from the player's
// milliseconds to text, and from a typed or taken text to hundredths of a second.

#include <cstdint>
#include <string>
#include <string_view>

class CTimeText final
{
public:
    static constexpr const char *kZero = "00:00:00.00";

    // Hours, minutes within the hour, seconds within the minute and hundredths, two digits each.
    static std::string FromMilliseconds(uint64_t milliseconds);
    // Hours from characters 1-2, minutes from 4-5, seconds (with decimals) from 7-11; what cannot
    // be read counts 0. The result is clamped to what 32 bits hold.
    static uint32_t ToHundredths(std::string_view text);

private:
    static long LeadingInteger(std::string_view text);
    static double LeadingDecimal(std::string_view text);
};
