// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playing time of one file as the frame-accurate mode measures it: the file is opened (as
// every reader opens outside files), scanned, and its audio frames summed by CFrameTimeline.
// What the window shows before a job; it keeps nothing of the file.

#include <cstdint>
#include <string>

class CFrameLength final {
public:
    // Measures `path`; a file that cannot be opened gives Opened() false and the reason.
    static CFrameLength Of(const std::string &path);

    bool Opened() const { return m_opened; }
    const std::string &Error() const { return m_error; }
    int Frames() const { return m_frames; }
    int64_t Ticks() const { return m_ticks; }
    // Rounded down, as CFrameTimeline::DurationHundredths.
    int64_t Hundredths() const;
    bool FreeFormat() const { return m_freeFormat; }

private:
    bool m_opened = false;
    std::string m_error;
    int m_frames = 0;
    int64_t m_ticks = 0;
    bool m_freeFormat = false;
};
