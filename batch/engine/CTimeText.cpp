// SPDX-License-Identifier: GPL-3.0-or-later
#include "CTimeText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

std::string CTimeText::FromMilliseconds(uint64_t t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%02llu",
                  static_cast<unsigned long long>(t / 3600000), static_cast<unsigned long long>(t / 60000 % 60),
                  static_cast<unsigned long long>(t / 1000 % 60), static_cast<unsigned long long>(t / 10 % 100));
    return text;
}

// The number at the head of a field as C's atoi/atof read it (leading blanks, a sign, digits),
// but independent of the process locale so that "05.25" always has a decimal point.
namespace {

std::string_view NumberPrefix(std::string_view text, bool decimal)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (decimal && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    return text.substr(start, i - start);
}

} // namespace

long CTimeText::LeadingInteger(std::string_view text)
{
    std::string_view n = NumberPrefix(text, false);
    if (!n.empty() && n.front() == '+')
        n.remove_prefix(1);
    long value = 0;
    std::from_chars(n.data(), n.data() + n.size(), value);
    return value;
}

double CTimeText::LeadingDecimal(std::string_view text)
{
    std::string_view n = NumberPrefix(text, true);
    if (!n.empty() && n.front() == '+')
        n.remove_prefix(1);
    double value = 0.0;
    std::from_chars(n.data(), n.data() + n.size(), value, std::chars_format::fixed);
    return value;
}

uint32_t CTimeText::ToHundredths(std::string_view text)
{
    const auto field = [&](size_t from, size_t count) {
        return from < text.size() ? text.substr(from, count) : std::string_view();
    };
    const double hours = double(LeadingInteger(field(0, 2)));
    const double minutes = double(LeadingInteger(field(3, 2)));
    const double seconds = LeadingDecimal(field(6, 5));
    // The text holds at most hundredths; the small allowance keeps a value such as 0.29 s, which
    // binary floating point holds as 28.999... hundredths, at 29.
    const double total = std::floor((hours * 60.0 + minutes) * 6000.0 + seconds * 100.0 + 1e-6);
    if (!(total > 0.0))
        return 0;
    if (total >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(total);
}
