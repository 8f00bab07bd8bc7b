// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the paths and texts of the window (Unicode) into the engine's byte strings and back.

#include <QString>

#include <string>

class CEnginePath final
{
public:
    static std::string ToEngine(const QString &path);
    static QString FromEngine(const std::string &path);
    // A time text as the engine reads it: one byte per character, so that character positions
    // stay where the user sees them.
    static std::string TimeText(const QString &text);
};
