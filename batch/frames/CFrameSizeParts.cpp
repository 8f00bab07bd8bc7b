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

std::vector<std::pair<int, int>> CFrameSizeParts::Tagged(const CFramePieceWriter &writer,
                                                         const CFramePieceTag &tag,
                                                         int64_t partBytes,
                                                         CFramePieceTag::Level &level)
{
    for (const CFramePieceTag::Level l : {CFramePieceTag::Level::Whole, CFramePieceTag::Level::TextsOnly}) {
        level = l;
        // The last part's tag is the largest: "N/N" has the most digits, and TagLib's padding
        // never shrinks as the frames grow. The count of parts depends on the room the tag
        // leaves, so the room is narrowed until the last part's tag fits it.
        int64_t reserve = int64_t(tag.For(1, 1, l).size());
        if (reserve == 0)
            return Of(writer, partBytes);
        while (2 * reserve <= partBytes) {
            std::vector<std::pair<int, int>> parts = Of(writer, partBytes - reserve);
            const int count = int(parts.size());
            const int64_t widest = int64_t(tag.For(count, count, l).size());
            if (widest <= reserve)
                return parts;
            reserve = widest;
        }
    }
    level = CFramePieceTag::Level::None;
    return Of(writer, partBytes);
}

uint64_t CFrameSizeParts::MostParts(uint64_t fileBytes, int64_t partBytes)
{
    const uint64_t least = uint64_t(std::max<int64_t>(1, partBytes / 2 - kSlack));
    return std::max<uint64_t>(1, (fileBytes + least - 1) / least);
}
