// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decides which progress reports of a background job are worth sending: a bar cannot show a
// change faster than the screen refreshes, so a report goes out at most every 20 ms unless the
// caller marks it as one that must be seen (the first or last of a file). It holds only the
// time of the last report it let through.

#include <chrono>

class CReportThrottle final {
public:
    static constexpr std::chrono::milliseconds kInterval{20};

    // True when a report is due: `force` always; otherwise once kInterval has passed since the
    // last report let through.
    bool Due(bool force)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!force && m_started && now - m_last < kInterval)
            return false;
        m_started = true;
        m_last = now;
        return true;
    }

private:
    bool m_started = false;
    std::chrono::steady_clock::time_point m_last{};
};
