// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Times typed on the command line: the forms Quorvel's windows read ("1:02:03.5", "1:30",
// "90.5", "90s", through CFrameTimeText), a whole number of seconds ("90", as Tamsor's pages read
// it) and a frame number in the form the windows show it ("fr=3445"). It maps them onto a file's
// frames through the file's frame grid. It reads no file itself.

#include <QString>

#include <cstdint>
#include <vector>

class CMp3File;

class CCliTime final {
public:
    enum Kind { Microseconds, Frame };
    struct Value {
        Kind kind = Microseconds;
        int64_t value = 0;
        QString text; // as typed, for messages
    };

    // False for a text none of the forms reads.
    static bool Parse(const QString &text, Value &value);
    // A comma-separated list of times; false with `error` (Chinese) naming the first bad one.
    static bool ParseList(const QString &text, std::vector<Value> &values, QString &error);
    // A length (a time, not a frame number) of at least `minMicroseconds`; false with `error`.
    static bool ParseDuration(const QString &text, int64_t minMicroseconds, int64_t &microseconds,
                              QString &error);

    // The index frame that holds the time (may be >= Count() for times past the end).
    static int64_t FrameOf(const CMp3File &file, const Value &value);
    // Start of index frame n in seconds, as the windows count it.
    static double SecondsOf(const CMp3File &file, int frame);
    // "H:MM:SS.ss" of a time in seconds (hundredths truncated).
    static QString Format(double seconds);

    // The message for a text Parse refuses.
    static QString Unreadable(const QString &text);
};
