#pragma once
// One independent MP3 decoder instance (libmpg123 in feed mode, one handle per instance).
// It owns only its own decoding state; it knows nothing of files or frames. Use it from one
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
    Result Feed(const uint8_t *input, int size, uint8_t *out, int capacity, int *produced);

    // Drops all buffered input and decoding history, as a freshly initialised instance.
    void Reset();

private:
    mpg123_handle_struct *m_handle = nullptr;
};
