// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names that the parts of each source of one split job carry behind "n__": the source's own
// file name, unless another source of the list has the same name (letter case ignored, as some
// file systems ignore it). Such sources get the names of their folders in front
// ("CD1_song.mp3"), as many levels as it takes to tell them apart, and where even that does not
// (the same file listed twice) a number behind ("song (2).mp3"). No two sources of a list get
// the same name, so no part of a job replaces another part of it. Names never hold a separator.

#include <string>
#include <vector>

class CPartNames final
{
public:
    static std::vector<std::string> Of(const std::vector<std::string> &sources);
    // The name a file system that ignores letter case sees (ASCII letters folded).
    static std::string Folded(const std::string &name);
};
