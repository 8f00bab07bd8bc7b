#pragma once
// Finds the frames of a free-format stream (bit rate index 0), which the shared frame index does
// not take: the first header fixes the stream, the distance to the next header of the same stream
// gives the frame size, and each frame is then that size plus its padding slot; where the
// expected header is missing, the search goes on to the next header of the same stream.

#include <cstdint>
#include <vector>

class CMp3File;

class CFreeFormatScan final {
public:
    struct Frame {
        int64_t offset;
        int32_t length;
    };

    // Looks for a free-format stream at the audio start of `file` (opened): its first header
    // must come before `firstIndexed` (the offset of the index's first frame, or -1 without
    // one) and be followed by two more of the same stream. Frames that would reach past
    // `limit` (the end of the audio, before a trailing tag) are left out. True when found.
    static bool Scan(const CMp3File &file, int64_t firstIndexed, int64_t limit,
                     std::vector<Frame> &frames, uint8_t header[4]);

    // How far behind the audio start the first header may lie.
    static constexpr int64_t kSearchWindow = 1 << 20;
    // The largest free-format frame looked for (Layer III reaches 2881 bytes at 640 kbit/s).
    static constexpr int kMaxFrameBytes = 8192;
};
