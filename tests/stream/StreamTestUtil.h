// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the stream tests: whole files, byte-level frames and the mpg123 reference decode.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

#include <cstdint>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace StreamTest {

inline QString Fixture(const char *name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QString::fromLatin1(name);
}

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// One frame: the four header bytes, then `length - 4` filler bytes that hold no 0xFF.
inline QByteArray MakeFrame(const char header[4], int length, char fill = 0x11)
{
    QByteArray frame(length, fill);
    for (int i = 0; i < 4; ++i)
        frame[i] = header[i];
    return frame;
}

inline QByteArray Repeat(const QByteArray &frame, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += frame;
    return out;
}

// The PCM that the mpg123 command-line tool decodes from `path` (16-bit, native order, no
// resampling), with the same gapless trimming as the core's decoder unless `gapless` names
// another ("--gapless"). Empty when it failed.
// posix_spawn rather than QProcess: ThreadSanitizer does not support fork() in a process that
// already runs threads.
inline QByteArray ReferenceDecode(const QString &path, QString *error,
                                  const char *gapless = MPG123_GAPLESS_OPTION)
{
    QTemporaryDir dir;
    const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("ref.raw")));
    const QByteArray in = QFile::encodeName(path);
    const char *argv[] = {"mpg123", "-q", gapless, "-O", out.constData(),
                          in.constData(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "mpg123", nullptr, nullptr, const_cast<char *const *>(argv), environ)
        != 0) {
        *error = QStringLiteral("mpg123 could not be started");
        return {};
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("mpg123 failed on ") + path;
        return {};
    }
    const QByteArray pcm = ReadAll(QFile::decodeName(out));
    if (pcm.isEmpty())
        *error = QStringLiteral("mpg123 decoded nothing from ") + path;
    return pcm;
}

inline uint32_t Le32(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

inline uint16_t Le16(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData()) + at;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace StreamTest
