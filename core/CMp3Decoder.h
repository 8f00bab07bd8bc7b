// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One independent MP3 decoder instance (libmpg123 in feed mode, one handle per instance) for
// every layer. It owns only its own decoding state; it knows nothing of files. Use it from one
// thread at a time; different instances may run at once.

#include <cstdint>

struct mpg123_handle_struct;

class CMp3Decoder final {
public:
    enum Result { Ok, NeedMore, Error };
    static constexpr int kMaxFrameBytes = 4608; // 1152 samples x 2 channels x 2 bytes

    CMp3Decoder();  // initialise
    ~CMp3Decoder(); // end
    CMp3Decoder(const CMp3Decoder &) = delete;
    CMp3Decoder &operator=(const CMp3Decoder &) = delete;

    // Feeds `size` bytes (or none when input is null) and decodes at most one frame into `out`.
    // Ok: exactly one frame's PCM was written and *produced holds its byte count (may be 0).
    // NeedMore: the buffered input does not complete a frame (*produced untouched).
    // Error: capacity below kMaxFrameBytes or the input could not be stored.
    // PCM is signed 16-bit, interleaved, at the stream's own rate and channel count.
    // Input that starts with a free-format header (bit rate index 0) tells the decoder the
    // stream's frame size, which such headers do not give (feed whole frames): the distance to
    // the next header of the stream in the input, or the whole input. A new size resets the
    // decoder first (see SetFreeFormatSize).
    Result Feed(const uint8_t *input, int size, uint8_t *out, int capacity, int *produced);

    // The frame size without padding of the free-format stream to be decoded (0: none). A size
    // other than the current one drops buffered input and history, as Reset(); returns true
    // then.
    bool SetFreeFormatSize(int bytes);

    // Drops all buffered input and decoding history, as a freshly initialised instance.
    void Reset();

private:
    mpg123_handle_struct *m_handle = nullptr;
    int m_freeFormatSize = 0;
};
