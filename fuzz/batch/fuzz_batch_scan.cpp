// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds outside bytes to Tamsor's frame scan (headers, ID3v2 sizes, the search limit), to the
// time text parser and, as lines of paths, to the part names of a split list (which must stay
// distinct and free of separators whatever the paths).
#include "CMp3FileInfo.h"
#include "CPartNames.h"
#include "CTimeText.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CMp3FileInfo info;
    info.ScanBytes(data, size);
    if (info.HeaderCount() == 0 && info.Duration() != 0)
        __builtin_trap();
    const std::string_view text(reinterpret_cast<const char *>(data), size < 16 ? size : 16);
    (void)CTimeText::ToHundredths(text);

    std::vector<std::string> paths;
    std::string line;
    for (size_t i = 0; i < size && paths.size() < 64; ++i) {
        if (data[i] == '\n') {
            paths.push_back(line);
            line.clear();
        } else {
            line += char(data[i]);
        }
    }
    paths.push_back(line);
    const std::vector<std::string> names = CPartNames::Of(paths);
    std::set<std::string> seen;
    if (names.size() != paths.size())
        __builtin_trap();
    for (const std::string &name : names) {
        if (name.find('/') != std::string::npos || !seen.insert(CPartNames::Folded(name)).second)
            __builtin_trap();
    }
    return 0;
}
