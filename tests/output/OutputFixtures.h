// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Byte-level MP3 fixtures for the output tests: constant-rate MPEG-1 Layer III frames whose
// every byte is known, ID3v1 and ID3v2 tags, and helpers that write and read whole files.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

#include <csignal>
#include <sys/resource.h>

namespace fixtures {

// 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame.
constexpr int kFrameSize = 417;

// Frame i: the header FF FB 90 00, then bytes that never hold 0xFF and differ per frame.
inline QByteArray Frame(int i, int size = kFrameSize)
{
    QByteArray frame(size, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    for (int j = 4; j < size; ++j)
        frame[j] = char((i * 31 + j * 7) % 251);
    return frame;
}

// Frame i with the header bytes FF b1 b2 b3 (another version, rate, bit rate or channel mode)
// and `size` bytes in all; the body is as in Frame().
inline QByteArray FrameWithHeader(int i, uint8_t b1, uint8_t b2, uint8_t b3, int size)
{
    QByteArray frame = Frame(i, size);
    frame[1] = char(b1);
    frame[2] = char(b2);
    frame[3] = char(b3);
    return frame;
}

inline QByteArray Frames(int first, int count)
{
    QByteArray bytes;
    for (int i = first; i < first + count; ++i)
        bytes += Frame(i);
    return bytes;
}

// A 128-byte ID3v1 tag with the given fields and genre.
inline QByteArray Id3v1(const QByteArray &title, const QByteArray &artist, int genre)
{
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, qMin<int>(30, int(title.size())), title.left(30));
    tag.replace(33, qMin<int>(30, int(artist.size())), artist.left(30));
    tag.replace(93, 4, "1999");
    tag.replace(97, 7, "comment");
    tag[127] = char(genre);
    return tag;
}

// An ID3v2.3 tag of `bodySize` body bytes whose body holds a pattern that passes a frame
// header test (FF FB 90 00), as UTF-16 text and pictures can.
inline QByteArray Id3v2(int bodySize)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag += char((bodySize >> 21) & 0x7F);
    tag += char((bodySize >> 14) & 0x7F);
    tag += char((bodySize >> 7) & 0x7F);
    tag += char(bodySize & 0x7F);
    QByteArray body(bodySize, '\x11');
    for (int j = 0; j + 4 <= bodySize; j += 97) {
        body[j] = char(0xFF);
        body[j + 1] = char(0xFB);
        body[j + 2] = char(0x90);
        body[j + 3] = char(0x00);
    }
    return tag + body;
}

inline bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

inline QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A frame with the given header bytes 1-3 (byte 0 is 0xFF) and `size` bytes in all.
inline QByteArray FrameWithHeader(uint8_t b1, uint8_t b2, uint8_t b3, int size)
{
    QByteArray frame = Frame(0, size);
    frame[1] = char(b1);
    frame[2] = char(b2);
    frame[3] = char(b3);
    return frame;
}

// While it lives, no file of this process can grow beyond `bytes` (the soft file size limit): a
// write past it fails as on a full disk (EFBIG; the signal that would end the process is ignored).
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool Active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace fixtures
