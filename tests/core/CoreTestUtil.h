// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the stream core tests: byte-level MP3 streams written to temporary files, the
// committed fixtures, and reference decodes by the mpg123 command-line tool.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <cstring>
#include <vector>

#include "CMp3Decoder.h"
#include "CMp3File.h"

namespace CoreTestUtil {

inline QString Fixture(const char *name) { return QStringLiteral(FIXTURE_DIR "/") + name; }

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// A frame with the given header and a zero body of the header's length (no 0xFF inside).
inline QByteArray FrameBytes(std::initializer_list<int> header, int length)
{
    QByteArray b = Bytes(header);
    b.append(QByteArray(length - b.size(), '\0'));
    return b;
}
// MPEG-1 Layer III 128 kbit/s 44.1 kHz joint stereo, no padding: 417 bytes.
inline QByteArray Frame417() { return FrameBytes({0xFF, 0xFB, 0x90, 0x64}, 417); }

// An ID3v2 tag of `body` bytes (zeros unless given) with the syncsafe size; `flags` 0x10 and
// version 4 add a 10-byte footer.
inline QByteArray Id3v2Tag(int body, int version = 3, int flags = 0, QByteArray content = {})
{
    QByteArray t = Bytes({'I', 'D', '3', version, 0, flags, (body >> 21) & 127, (body >> 14) & 127,
                          (body >> 7) & 127, body & 127});
    content = content.left(body);
    t.append(content);
    t.append(QByteArray(body - content.size(), '\0'));
    if (version >= 4 && (flags & 0x10))
        t.append(Bytes({'3', 'D', 'I', version, 0, flags, (body >> 21) & 127, (body >> 14) & 127,
                        (body >> 7) & 127, body & 127}));
    return t;
}

// Writes `bytes` to a new file in `dir` and returns its path.
inline QString WriteTemp(const QTemporaryDir &dir, const QByteArray &bytes,
                         const QString &name = QStringLiteral("t.mp3"))
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    return path;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// PCM of every indexed frame fed in order to one fresh decoder, and each frame's peak
// (0 when the frame decoded to nothing).
struct FullDecode {
    QByteArray pcm;
    std::vector<int> peaks;
    int okCount = 0;
};
inline FullDecode DecodeAll(CMp3File &file)
{
    FullDecode d;
    CMp3Decoder decoder;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> out(CMp3Decoder::kMaxFrameBytes);
    for (int i = 0; i < file.Count(); ++i) {
        CMp3Frame *f = file.Frame(i);
        bytes.assign(size_t(std::max(f->Length(true), 0)), 0);
        const int got = f->ReadBytes(bytes.data());
        int produced = 0;
        int peak = 0;
        if (got == f->Length(true)
            && decoder.Feed(bytes.data(), got, out.data(), int(out.size()), &produced)
                   == CMp3Decoder::Ok) {
            ++d.okCount;
            d.pcm.append(reinterpret_cast<const char *>(out.data()), produced);
            for (int k = 0; k + 1 < produced; k += 2) {
                int16_t s;
                std::memcpy(&s, out.data() + k, 2);
                peak = std::max(peak, s < 0 ? -int(s) : int(s));
            }
        }
        d.peaks.push_back(peak);
    }
    return d;
}

// Raw 16-bit output of `mpg123 --no-gapless -s`; empty when the tool is missing (then the
// caller skips, or fails under CI).
inline QByteArray Mpg123Decode(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("mpg123"),
            {QStringLiteral("--no-gapless"), QStringLiteral("-q"), QStringLiteral("-s"), path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return p.readAllStandardOutput();
}

inline bool InCi() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

} // namespace CoreTestUtil
