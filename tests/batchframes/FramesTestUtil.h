// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the frame-accurate tests: libmpg123 decodes (gapless, or raw with the playing time
// summed per output format in timeline ticks), file reads, and a sink that records messages.

#include "CBatchSink.h"

#include <mpg123.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace FramesTestUtil {

struct Pcm {
    std::vector<int16_t> samples; // interleaved
    int channels = 0;
    long rate = 0;
    int64_t ticks = 0; // playing time, 1/14112000 s, summed over format changes
    bool ok = false;
    int64_t Frames() const { return channels ? int64_t(samples.size()) / channels : 0; }
};

// Decodes `path` whole. gapless: encoder delay and padding removed as the header says; else
// every decoded sample. Format changes (rate, channels) are followed.
inline Pcm Decode(const std::string &path, bool gapless)
{
    Pcm pcm;
    static const bool init = mpg123_init() == MPG123_OK;
    (void)init;
    mpg123_handle *h = mpg123_new(nullptr, nullptr);
    if (!h)
        return pcm;
    mpg123_param(h, gapless ? MPG123_ADD_FLAGS : MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(h);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        int encoding = 0;
        for (;;) {
            size_t done = 0;
            const int err = mpg123_read(h, buffer.data(), buffer.size(), &done);
            // Bytes delivered with a format change are still in the format before it.
            const auto *s = reinterpret_cast<const int16_t *>(buffer.data());
            pcm.samples.insert(pcm.samples.end(), s, s + done / 2);
            if (pcm.rate > 0 && pcm.channels > 0)
                pcm.ticks += int64_t(done / 2 / size_t(pcm.channels)) * (14112000 / pcm.rate);
            if (err == MPG123_NEW_FORMAT)
                mpg123_getformat(h, &pcm.rate, &pcm.channels, &encoding);
            if (err == MPG123_DONE) {
                pcm.ok = true;
                break;
            }
            if (err != MPG123_OK && err != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return pcm;
}

inline std::vector<uint8_t> ReadAll(const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

class RecordingSink final : public CBatchSink {
public:
    void SetRange(int low, int high) override { ranges.emplace_back(low, high); }
    void SetPosition(int position) override { positions.push_back(position); }
    void Report(const CBatchMessage &message) override { messages.push_back(message); }
    std::string LastText() const { return messages.empty() ? std::string() : messages.back().text; }

    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions;
    std::vector<CBatchMessage> messages;
};

} // namespace FramesTestUtil
