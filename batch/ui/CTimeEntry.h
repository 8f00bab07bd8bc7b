#pragma once
// Reads a time typed into the cut page: "HH:MM:SS.cc", "MM:SS" or "MM:SS.cc", and plain seconds
// ("90", "12.5"); anything else is refused. Fields after the first stay below 60. Also writes
// hundredths back as HH:MM:SS.cc. Plain arithmetic, no state.

#include <QString>

#include <cstdint>

class CTimeEntry final
{
public:
    // Hundredths of a second in `hundredths`; false (and nothing set) when the text is no time.
    static bool Parse(const QString &text, uint32_t &hundredths);
    static QString Text(uint32_t hundredths);
};
