// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPartNames.h"

#include "CFileTools.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The folder names above a path, nearest first ("a/b/c.mp3" gives b, a).
std::vector<std::string> Folders(const std::string &path)
{
    std::vector<std::string> folders;
    size_t end = path.find_last_of('/');
    while (end != std::string::npos && end > 0) {
        const size_t start = path.find_last_of('/', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        const std::string folder = path.substr(from, end - from);
        if (!folder.empty() && folder != ".")
            folders.push_back(folder);
        if (start == std::string::npos)
            break;
        end = start;
    }
    return folders;
}

// The file name with `levels` folder names in front, the farthest first.
std::string WithFolders(const std::string &path, size_t levels)
{
    const std::vector<std::string> folders = Folders(path);
    std::string name = CFileTools::FileName(path);
    for (size_t i = 0; i < levels && i < folders.size(); ++i)
        name = folders[i] + "_" + name;
    return name;
}

// "song.mp3" with the number k: "song (k).mp3".
std::string Numbered(const std::string &name, int k)
{
    const size_t dot = name.find_last_of('.');
    const std::string tail = " (" + std::to_string(k) + ")";
    if (dot == std::string::npos || dot == 0)
        return name + tail;
    return name.substr(0, dot) + tail + name.substr(dot);
}

} // namespace

std::string CPartNames::Folded(const std::string &name)
{
    std::string folded = name;
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

std::vector<std::string> CPartNames::Of(const std::vector<std::string> &sources)
{
    std::vector<std::string> names(sources.size());
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < sources.size(); ++i)
        groups[Folded(CFileTools::FileName(sources[i]))].push_back(i);

    for (const auto &[key, members] : groups) {
        (void)key;
        if (members.size() == 1) {
            names[members[0]] = CFileTools::FileName(sources[members[0]]);
            continue;
        }
        // The fewest folder levels (one at least) that tell the members apart; one where none
        // does (the same file listed twice), the numbers below then part them.
        size_t deepest = 0;
        for (size_t i : members)
            deepest = std::max(deepest, Folders(sources[i]).size());
        size_t levels = 1;
        for (size_t tried = 1; tried <= deepest; ++tried) {
            std::set<std::string> seen;
            bool distinct = true;
            for (size_t i : members)
                distinct = seen.insert(Folded(WithFolders(sources[i], tried))).second && distinct;
            if (distinct) {
                levels = tried;
                break;
            }
        }
        for (size_t i : members)
            names[i] = WithFolders(sources[i], levels);
    }

    // Whatever is still shared (the same file twice, or a folder-prefixed name that another
    // source has as its own) gets a number, in list order.
    std::set<std::string> used;
    for (std::string &name : names) {
        std::string candidate = name;
        for (int k = 2; !used.insert(Folded(candidate)).second; ++k)
            candidate = Numbered(name, k);
        name = candidate;
    }
    return names;
}
