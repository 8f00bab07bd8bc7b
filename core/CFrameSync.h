// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the frames of an MPEG audio stream lie in a file, by the rules decoders follow. A header
// is any acceptable combination of version, layer, bit rate (free format too) and sample rate.
// A stream starts only where kChain headers follow one another (same version, layer and sample
// rate, each at the end of the frame before it), or where a shorter chain ends exactly at the
// end of the audio, or where two frames are followed by the start of another stream; from then
// on a header at the end of the previous frame continues the stream, and anything else is
// searched past until a new stream starts. Free-format frames are measured
// by CFreeFormatScan's rules. A file whose first bytes mark another format (CFileSignature)
// holds no frames. Every reader of frames (the index, the stream reader, the exact writers'
// walk) finds them here, so all of them see the same frames.
//
// The bytes come through one window over the caller's positioned reads. The search only moves
// forward (unless the caller asks for an earlier position), and the window keeps what a
// candidate's chain still needs, so a source that can only be read in order works too.

#include <cstdint>
#include <functional>
#include <vector>

class CFrameSync final {
public:
    // Positioned reads of the file: the bytes delivered, fewer only at its end (or on an error,
    // which ends the search like the end of the file).
    using Reader = std::function<int(int64_t offset, uint8_t *buffer, int size)>;

    struct Frame {
        int64_t offset = 0;
        uint32_t header = 0; // the four header bytes, big-endian
        int length = 0;      // bytes: from the tables, or measured for free format
    };

    // Headers that must chain before a stream is taken (where the file does not end sooner).
    static constexpr int kChain = 3;

    // `audioStart`: where the audio begins, behind leading tags (a container signature counts
    // there as well as at offset 0).
    CFrameSync(Reader reader, int64_t audioStart);

    // The next frame at or after `from`. When `from` is the end of the frame found last, a header
    // there that continues its stream is taken at once; otherwise a new stream must start. False
    // when the file holds no further frame.
    bool Find(int64_t from, Frame &frame);
    // Up to `size` bytes at `offset` through the window; returns the bytes delivered.
    int Read(int64_t offset, uint8_t *buffer, int size);
    // The other format the file's first bytes mark (see CFileSignature), nullptr for none.
    const char *RefusedFormat();

    // Length of a frame with header word `header` by the tables; 0 for free format or a header
    // the tables mark invalid.
    static int TableLength(uint32_t header);
    // Whether `next` may follow a frame of the stream whose first header is `stream`.
    static bool Continues(uint32_t stream, uint32_t next);

private:
    bool Load(int64_t pos);
    bool ByteAt(int64_t pos, uint8_t &byte);
    bool HeaderAt(int64_t pos, uint32_t &header);
    bool BytesAre(int64_t pos, const char *text, int size);
    int64_t NextFF(int64_t pos);
    bool EndOfAudio(int64_t pos);
    bool StartsStream(int64_t pos, uint32_t header, bool orSwitch, int &length, int &freeBase);
    bool Chains(int64_t pos, uint32_t header, int length, int freeBase, bool orSwitch);
    int StartFreeFormat(int64_t pos, uint32_t header, bool orSwitch);

    static constexpr int kWindow = 128 * 1024;

    Reader m_read;
    int64_t m_audioStart;
    bool m_checked = false;
    const char *m_refused = nullptr;
    std::vector<uint8_t> m_window;
    int64_t m_start = 0; // file offset of m_window[0]
    int m_fill = 0;
    int64_t m_end = -1;   // where the reads stop delivering, once met
    int64_t m_anchor = 0; // the earliest position the search may still read
    // The stream being followed: its first header, its free-format frame size without padding,
    // and where its next frame begins (-1 when there is none).
    uint32_t m_stream = 0;
    int m_freeBase = 0;
    int64_t m_next = -1;
};
