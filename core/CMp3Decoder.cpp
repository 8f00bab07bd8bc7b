// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMp3Decoder.h"

#include <cstring>
#include <mpg123.h>

#include "CFreeFormatScan.h"

namespace {
// Settings of a fresh handle: quiet, one decoded frame per complete frame fed (no read-ahead),
// no gapless trimming (every Layer III frame yields its full 1152/576 samples), and signed
// 16-bit output at whatever rate and channel count the stream has.
void Configure(mpg123_handle *h)
{
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD, 0);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS | MPG123_AUTO_RESAMPLE, 0);
    mpg123_format_none(h);
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}
} // namespace

CMp3Decoder::CMp3Decoder()
{
    int err = MPG123_OK;
    m_handle = mpg123_new(nullptr, &err);
    if (!m_handle)
        return;
    Configure(m_handle);
    if (mpg123_open_feed(m_handle) != MPG123_OK) {
        mpg123_delete(m_handle);
        m_handle = nullptr;
    }
}

CMp3Decoder::~CMp3Decoder()
{
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
}

bool CMp3Decoder::SetFreeFormatSize(int bytes)
{
    bytes = bytes > 0 ? bytes : 0;
    if (!m_handle || bytes == m_freeFormatSize)
        return false;
    m_freeFormatSize = bytes;
    // The parser takes the size without the four header bytes (-1: look for it, which feed
    // mode cannot); it is read when the feed is opened again.
    mpg123_param(m_handle, MPG123_FREEFORMAT_SIZE, bytes > 0 ? bytes - 4 : -1, 0);
    mpg123_open_feed(m_handle);
    return true;
}

void CMp3Decoder::Reset()
{
    // Reopening the feed drops buffered input, the bit reservoir and the synthesis history.
    if (m_handle)
        mpg123_open_feed(m_handle);
}

CMp3Decoder::Result CMp3Decoder::Feed(const uint8_t *input, int size, uint8_t *out, int capacity,
                                      int *produced)
{
    if (!m_handle || capacity < kMaxFrameBytes || !out)
        return Error;
    // A free-format header (byte 2 below 0x10) brings its stream's frame size.
    if (input && size >= 4 && input[0] == 0xFF && input[2] < 0x10) {
        const int base = CFreeFormatScan::BaseLengthIn(input, size);
        if (base > 0)
            SetFreeFormatSize(base);
    }
    if (input && size > 0 && mpg123_feed(m_handle, input, static_cast<size_t>(size)) != MPG123_OK)
        return Error;
    for (;;) {
        off_t num = 0;
        unsigned char *audio = nullptr;
        size_t bytes = 0;
        const int ret = mpg123_decode_frame(m_handle, &num, &audio, &bytes);
        if (ret == MPG123_NEW_FORMAT)
            continue; // announced once before the first frame; its audio follows
        if (ret == MPG123_OK) {
            if (bytes > static_cast<size_t>(capacity))
                return Error;
            if (bytes > 0)
                std::memcpy(out, audio, bytes);
            if (produced)
                *produced = static_cast<int>(bytes);
            return Ok;
        }
        if (ret == MPG123_NEED_MORE || ret == MPG123_DONE)
            return NeedMore;
        return Error;
    }
}
