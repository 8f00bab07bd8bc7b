// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checked time entry of Tamsor's frame-accurate mode: reads typed times ("1:30" is 1 minute 30
// seconds; HH:MM:SS.cc, MM:SS(.cc) and plain seconds with decimals), part lengths (1 s to 24 h),
// and checks a cut range against a file's length, with Chinese messages that name the problem.
// Values are hundredths of a second.

#include <cstdint>
#include <string>
#include <string_view>

class CTimeEntry final {
public:
    static constexpr int64_t kMinPartHundredths = 100;            // 1 s
    static constexpr int64_t kMaxPartHundredths = 24 * 3600 * 100; // 24 h
    static constexpr int kMaxEqualParts = 10000;

    // Reads `text` (spaces around it ignored, "：" taken as ":"). Seconds and minutes behind a
    // colon have one or two digits and stay below 60; decimals are rounded to hundredths. False
    // for empty, negative or malformed texts and for times of 100000 hours or more.
    static bool Parse(std::string_view text, int64_t &hundredths);
    // "HH:MM:SS.cc" (hours grow past two digits when needed).
    static std::string Format(int64_t hundredths);

    // Empty when [start, end) can be cut from a file of `lengthTicks` (CFrameTimeline ticks)
    // called `fileName`; else the message. An end past the file's end means "to the end".
    static std::string CheckRange(int64_t startHundredths, int64_t endHundredths,
                                  int64_t lengthTicks, const std::string &fileName);
    // Reads both texts and checks the range: empty on success, else the message.
    static std::string ParseRange(std::string_view start, std::string_view end,
                                  int64_t lengthTicks, const std::string &fileName,
                                  int64_t &startHundredths, int64_t &endHundredths);

    // A part length "seconds or mm:ss" (any form Parse reads) from 1 s to 24 h. Empty on
    // success, else the message.
    static std::string ParsePartLength(std::string_view text, int64_t &hundredths);
    // A number of equal parts, 1 to kMaxEqualParts. Empty on success, else the message.
    static std::string ParsePartCount(std::string_view text, int &parts);

    // The message for a text Parse refuses.
    static std::string Unreadable(std::string_view text);
};
