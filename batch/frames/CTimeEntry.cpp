// SPDX-License-Identifier: GPL-3.0-or-later
#include "CTimeEntry.h"

#include "CFrameTimeline.h"

#include <cstdio>
#include <vector>

namespace {

// 100000 hours in hundredths is 36,000,000,000, beyond 32 bits, so the limit and every sum stay in
// int64_t.
constexpr int64_t kMaxHundredths = int64_t(100000) * 3600 * 100;

std::string Trimmed(std::string_view text)
{
    // A full-width colon, as Chinese input methods type it, reads as ':'.
    constexpr std::string_view wide = "\xEF\xBC\x9A";
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, wide.size()) == wide) {
            s.push_back(':');
            // The loop's own increment steps over the last byte, so the whole three-byte sequence
            // is consumed.
            i += wide.size() - 1;
        } else {
            s.push_back(text[i]);
        }
    }
    const size_t b = s.find_first_not_of(" \t\r\n");
    // Text made only of blanks becomes empty, and Parse refuses it.
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool AllDigits(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Digits, at most 12 of them (leading zeros beyond that are refused too).
bool ReadInteger(const std::string &s, int64_t &value)
{
    if (!AllDigits(s) || s.size() > 12)
        return false;
    value = 0;
    // At most 12 digits keeps the value below 10^12, so this cannot overflow.
    for (char c : s)
        value = value * 10 + (c - '0');
    return true;
}

} // namespace

bool CTimeEntry::Parse(std::string_view text, int64_t &hundredths)
{
    const std::string s = Trimmed(text);
    if (s.empty())
        return false;
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        // Empty fields, as in "1::2" or a trailing ":", are kept as empty strings and then refused
        // by ReadInteger.
        const size_t colon = s.find(':', from);
        fields.push_back(s.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    if (fields.size() > 3)
        return false;

    // The last field: seconds with optional decimals, rounded to hundredths.
    std::string secondsText = fields.back();
    std::string decimals;
    const size_t dot = secondsText.find('.');
    // "5." leaves empty decimals and ".5" leaves empty seconds, so both are refused.
    if (dot != std::string::npos) {
        decimals = secondsText.substr(dot + 1);
        secondsText.resize(dot);
        if (!AllDigits(decimals))
            return false;
    }
    int64_t seconds = 0;
    if (!ReadInteger(secondsText, seconds))
        return false;
    // Seconds are limited only when minutes precede them: "1:75" is refused, while "75" alone
    // means 75 seconds.
    if (fields.size() > 1 && (secondsText.size() > 2 || seconds >= 60))
        return false;
    int64_t fraction = 0; // hundredths, rounded half up from the decimals given
    if (!decimals.empty()) {
        // Decimals are padded or cut to three digits, then rounded half up to hundredths. "1.235"
        // gives 24, ".5" gives 50, "0.1249" gives 12, and "0.999" gives 100, which carries a whole
        // second into the sum.
        const std::string d = decimals.substr(0, 3) + std::string(3 - std::min<size_t>(3, decimals.size()), '0');
        fraction = ((d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0') + 5) / 10;
    }

    int64_t minutes = 0;
    int64_t hours = 0;
    if (fields.size() >= 2) {
        const std::string &m = fields[fields.size() - 2];
        if (!ReadInteger(m, minutes))
            return false;
        // Minutes are capped at 59 only when hours are given, so "90:00" reads as 90 minutes.
        if (fields.size() == 3 && (m.size() > 2 || minutes >= 60))
            return false;
    }
    if (fields.size() == 3 && !ReadInteger(fields[0], hours))
        return false;
    // Each field is bounded first, so the sum below cannot overflow before the total is checked.
    if (hours >= 100000 || minutes >= int64_t(100000) * 60 || seconds >= int64_t(100000) * 3600)
        return false;
    // For example, "1:02:03.5" gives ((1 * 60 + 2) * 60 + 3) * 100 + 50 = 372350.
    const int64_t value = ((hours * 60 + minutes) * 60 + seconds) * 100 + fraction;
    if (value >= kMaxHundredths)
        return false;
    hundredths = value;
    return true;
}

std::string CTimeEntry::Format(int64_t hundredths)
{
    if (hundredths < 0)
        hundredths = 0;
    char buffer[48];
    // Hours may take more than two digits; 372350 prints as "01:02:03.50".
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%02lld",
                  static_cast<long long>(hundredths / 360000),
                  static_cast<long long>(hundredths / 6000 % 60),
                  static_cast<long long>(hundredths / 100 % 60),
                  static_cast<long long>(hundredths % 100));
    return buffer;
}

std::string CTimeEntry::Unreadable(std::string_view text)
{
    return "时间“" + std::string(text) + "”无法识别：请按 时:分:秒.百分秒、分:秒 或 秒数 输入"
           "（例如 1:30 表示 1 分 30 秒）。";
}

std::string CTimeEntry::CheckRange(int64_t startHundredths, int64_t endHundredths,
                                   int64_t lengthTicks, const std::string &fileName)
{
    // The length is shown cut down to whole hundredths.
    const std::string length = Format(lengthTicks / CFrameTimeline::kTicksPerHundredth);
    // The start is compared in ticks, so a start at or past the playing length is refused.
    if (startHundredths < 0 || startHundredths * CFrameTimeline::kTicksPerHundredth >= lengthTicks)
        return "开始时间 " + Format(startHundredths) + " 超出了文件 " + fileName + " 的长度 "
            + length + "。";
    // An equal start and end is refused as well as a reversed pair.
    if (startHundredths >= endHundredths)
        return "开始时间 " + Format(startHundredths) + " 必须早于结束时间 " + Format(endHundredths)
            + "（文件 " + fileName + " 的长度为 " + length + "）。";
    return {};
}

std::string CTimeEntry::ParseRange(std::string_view start, std::string_view end,
                                   int64_t lengthTicks, const std::string &fileName,
                                   int64_t &startHundredths, int64_t &endHundredths)
{
    // The start is parsed first, and the first failure is the message returned. An empty string
    // means the range was accepted.
    if (!Parse(start, startHundredths))
        return "开始" + Unreadable(start);
    if (!Parse(end, endHundredths))
        return "结束" + Unreadable(end);
    return CheckRange(startHundredths, endHundredths, lengthTicks, fileName);
}

std::string CTimeEntry::ParsePartLength(std::string_view text, int64_t &hundredths)
{
    int64_t value = 0;
    if (!Parse(text, value) || value < kMinPartHundredths || value > kMaxPartHundredths)
        return "每份时长“" + std::string(text) + "”无效：请输入 1 秒到 24 小时之间的秒数或 分:秒"
            "（例如 300 或 5:00）。";
    hundredths = value;
    return {};
}

std::string CTimeEntry::ParsePartCount(std::string_view text, int &parts)
{
    int64_t value = 0;
    const std::string s = Trimmed(text);
    // A part count must be a plain integer: colons and decimals are refused, unlike in Parse.
    if (!ReadInteger(s, value) || value < 1 || value > kMaxEqualParts)
        return "份数“" + std::string(text) + "”无效：请输入 1 到 " + std::to_string(kMaxEqualParts)
            + " 之间的整数。";
    parts = static_cast<int>(value);
    return {};
}
