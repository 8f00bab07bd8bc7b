// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameSizeParts.h"

#include "CFramePieceWriter.h"
#include "CFrameTimeline.h"

#include <algorithm>

std::vector<std::pair<int, int>> CFrameSizeParts::Of(const CFramePieceWriter &writer, int64_t partBytes)
{
    const CFrameTimeline &timeline = writer.Timeline();
    const int count = timeline.Count();
    std::vector<std::pair<int, int>> parts;
    if (partBytes < 1)
        return parts;
    for (int first = 0; first < count;) {
        // The bytes the frames [first, end) span in the source.
        const auto span = [&](int end) {
            return timeline.Offset(end - 1) + timeline.Length(end - 1) - timeline.Offset(first);
        };
        // The last end whose frames span at most `budget` bytes; first + 1 at least.
        const auto lastWithin = [&](int64_t budget) {
            int lo = first + 1;
            int hi = count;
            if (span(lo) > budget)
                return lo;
            while (lo < hi) {
                const int mid = lo + (hi - lo + 1) / 2;
                if (span(mid) <= budget)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            return lo;
        };
        // A piece adds about the same bytes to its frames whatever its length (header frame,
        // carrier, lead frames): estimate from a piece of one frame, then correct on the plan.
        int64_t budget = partBytes - (writer.Bytes(first, first + 1) - timeline.Length(first));
        int end = lastWithin(budget);
        for (int64_t bytes = writer.Bytes(first, end); bytes > partBytes && end > first + 1;
             bytes = writer.Bytes(first, end)) {
            budget -= bytes - partBytes;
            end = std::min(lastWithin(budget), end - 1);
        }
        while (end < count && writer.Bytes(first, end + 1) <= partBytes)
            ++end;
        parts.emplace_back(first, end);
        first = end;
    }
    return parts;
}

uint64_t CFrameSizeParts::MostParts(uint64_t fileBytes, int64_t partBytes)
{
    const uint64_t least = uint64_t(std::max<int64_t>(1, partBytes - kSlack));
    return std::max<uint64_t>(1, (fileBytes + least - 1) / least);
}
