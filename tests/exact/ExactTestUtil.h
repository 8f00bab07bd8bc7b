// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the exact-piece tests: gapless decodes by libmpg123, a bitwise CRC-16/ARC (apart
// from the library's table-driven one) and readers of a written header frame's fields.

#include <mpg123.h>

#include <QProcess>
#include <QStandardPaths>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ExactTestUtil {

struct Pcm {
    std::vector<int16_t> samples; // interleaved
    int channels = 0;
    long rate = 0;
    bool ok = false;
    int64_t Frames() const { return channels ? int64_t(samples.size()) / channels : 0; }
};

// The whole gapless decode of `path` (encoder delay and padding removed as the header says).
inline Pcm DecodeGapless(const std::string &path)
{
    Pcm pcm;
    static const bool init = mpg123_init() == MPG123_OK;
    (void)init;
    mpg123_handle *h = mpg123_new(nullptr, nullptr);
    if (!h)
        return pcm;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_param(h, MPG123_RESYNC_LIMIT, -1, 0.0);
    int encoding = 0;
    if (mpg123_open(h, path.c_str()) == MPG123_OK
        && mpg123_getformat(h, &pcm.rate, &pcm.channels, &encoding) == MPG123_OK) {
        mpg123_format_none(h);
        mpg123_format(h, pcm.rate, pcm.channels, MPG123_ENC_SIGNED_16);
        std::vector<unsigned char> buffer(1 << 16);
        for (;;) {
            size_t done = 0;
            const int err = mpg123_read(h, buffer.data(), buffer.size(), &done);
            const auto *s = reinterpret_cast<const int16_t *>(buffer.data());
            pcm.samples.insert(pcm.samples.end(), s, s + done / 2);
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

// The whole decode of `path` by the ffmpeg tool (its gapless rules); !ok when ffmpeg is absent.
inline Pcm DecodeFfmpeg(const std::string &path, int channels)
{
    Pcm pcm;
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return pcm;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
             QString::fromStdString(path), QStringLiteral("-f"), QStringLiteral("s16le"),
             QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return pcm;
    const QByteArray out = p.readAllStandardOutput();
    const auto *s = reinterpret_cast<const int16_t *>(out.constData());
    pcm.samples.assign(s, s + out.size() / 2);
    pcm.channels = channels;
    pcm.ok = true;
    return pcm;
}

inline uint16_t CrcArcBitwise(const uint8_t *data, size_t size)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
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

inline uint32_t Be32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Offset of the Xing/Info tag in a frame: header plus side info, by version and mode.
inline int TagOffset(const uint8_t *frame)
{
    const bool mpeg1 = ((frame[1] >> 3) & 3) == 3;
    const bool mono = (frame[3] >> 6) == 3;
    return 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
}

inline bool HasXingTag(const uint8_t *frame, size_t size)
{
    const size_t x = static_cast<size_t>(TagOffset(frame));
    return size >= x + 4
        && (std::string(reinterpret_cast<const char *>(frame + x), 4) == "Xing"
            || std::string(reinterpret_cast<const char *>(frame + x), 4) == "Info");
}

} // namespace ExactTestUtil
