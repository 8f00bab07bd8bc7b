// SPDX-License-Identifier: GPL-3.0-or-later
// The frame search's rules over bytes in memory: every valid header is taken, a stream starts
// only with chained frames (or where the file ends), free-format frames are measured, another
// format's file holds none, and the bytes are read in file order.
#include "CoreTestUtil.h"
#include "CFrameSync.h"
#include "MpegTables.h"

#include <cstring>

using namespace CoreTestUtil;
using namespace MpegTables;

Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

CFrameSync::Reader Memory(const QByteArray &bytes)
{
    return [&bytes](int64_t offset, uint8_t *buffer, int size) {
        if (offset < 0 || offset >= bytes.size())
            return 0;
        const int n = static_cast<int>(std::min<int64_t>(size, bytes.size() - offset));
        std::memcpy(buffer, bytes.constData() + offset, size_t(n));
        return n;
    };
}

std::vector<CFrameSync::Frame> FindAll(const QByteArray &bytes, int64_t start = 0)
{
    std::vector<CFrameSync::Frame> frames;
    CFrameSync sync(Memory(bytes), start);
    CFrameSync::Frame f;
    for (int64_t from = start; sync.Find(from, f); from = f.offset + f.length)
        frames.push_back(f);
    return frames;
}

std::vector<qint64> Offsets(const std::vector<CFrameSync::Frame> &frames)
{
    std::vector<qint64> out;
    for (const CFrameSync::Frame &f : frames)
        out.push_back(f.offset);
    return out;
}

QByteArray Header(int version, int layer, bool crc, int bitrateIndex, int rateIndex, int padding,
                  int mode = 0)
{
    return Bytes({0xFF, 0xE0 | version << 3 | layer << 1 | (crc ? 0 : 1),
                  bitrateIndex << 4 | rateIndex << 2 | padding << 1, mode << 6});
}

// A frame of `length` bytes: the header, then a body without 0xFF.
QByteArray Frame(const QByteArray &header, int length)
{
    return header + QByteArray(length - 4, '\x11');
}

QByteArray L3(int n)
{
    return Frame(Bytes({0xFF, 0xFB, 0x90, 0x64}), 417).repeated(n); // 128k 44.1k: 417
}

QByteArray Free(int base, int n, uint8_t b2 = 0x08)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        // Every third frame padded.
        const bool padded = i % 3 == 2;
        out += Frame(Bytes({0xFF, 0xFB, b2 | (padded ? 2 : 0), 0xC4}), base + (padded ? 1 : 0));
    }
    return out;
}

} // namespace

class FrameSyncTest : public QObject {
    Q_OBJECT
private slots:
    void everyValidHeader();
    void invalidHeaders_data();
    void invalidHeaders();
    void chains_data();
    void chains();
    void freeFormat_data();
    void freeFormat();
    void foreignFormats_data();
    void foreignFormats();
    void readsInFileOrder();
};

// Three frames of every version, layer, CRC setting, bit rate and sample rate are found with
// the tables' lengths.
void FrameSyncTest::everyValidHeader()
{
    int checked = 0;
    for (int version : {kMpeg1, kMpeg2, kMpeg25})
        for (int layer : {kLayer1, kLayer2, kLayer3})
            for (bool crc : {false, true})
                for (int b = 1; b < 15; ++b)
                    for (int r = 0; r < 3; ++r) {
                        const QByteArray h = Header(version, layer, crc, b, r, 0);
                        const int length = FrameLength(version, layer, Bitrate(version, layer, b),
                                                       SampleRate(version, r), 0);
                        const QByteArray bytes = QByteArray("xyz") + Frame(h, length).repeated(3);
                        const auto frames = FindAll(bytes);
                        QVERIFY2(frames.size() == 3, h.toHex().constData());
                        QCOMPARE(frames[2].offset, int64_t(3 + 2 * length));
                        QCOMPARE(frames[2].length, length);
                        QCOMPARE(CFrameSync::TableLength(frames[2].header), length);
                        ++checked;
                    }
    QCOMPARE(checked, 3 * 3 * 2 * 14 * 3);
}

void FrameSyncTest::invalidHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("reserved version") << Bytes({0xFF, 0xEB, 0x90, 0x64});
    QTest::newRow("reserved layer") << Bytes({0xFF, 0xF9, 0x90, 0x64});
    QTest::newRow("bit rate index 15") << Bytes({0xFF, 0xFB, 0xF0, 0x64});
    QTest::newRow("reserved sample rate") << Bytes({0xFF, 0xFB, 0x9C, 0x64});
    QTest::newRow("no sync") << Bytes({0xFF, 0x1B, 0x90, 0x64});
}

// Frames with an invalid header are never taken, however well they chain.
void FrameSyncTest::invalidHeaders()
{
    QFETCH(QByteArray, header);
    QVERIFY(FindAll(Frame(header, 417).repeated(5)).empty());
}

void FrameSyncTest::chains_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::vector<qint64>>("offsets");

    const QByteArray junk("junk bytes\xFF\x01", 12);
    const QByteArray m2 = Frame(Bytes({0xFF, 0xF3, 0x80, 0xC4}), 208); // MPEG-2 22.05k
    QTest::newRow("one frame, the whole file") << L3(1) << std::vector<qint64>{0};
    QTest::newRow("two frames, the whole file") << L3(2) << std::vector<qint64>{0, 417};
    QTest::newRow("one frame before junk") << L3(1) + junk << std::vector<qint64>{};
    QTest::newRow("two frames before junk") << L3(2) + junk << std::vector<qint64>{};
    QTest::newRow("three frames before junk")
        << L3(3) + junk << std::vector<qint64>{0, 417, 834};
    QTest::newRow("junk, then a stream") << junk + L3(3) << std::vector<qint64>{12, 429, 846};
    // Inside a stream the chain is not asked again; after junk a new stream must chain.
    QTest::newRow("junk inside a stream")
        << L3(3) + junk + L3(1) + junk + L3(3)
        << std::vector<qint64>{0, 417, 834, 1692, 2109, 2526};
    QTest::newRow("one frame cut short") << L3(1).left(300) << std::vector<qint64>{};
    QTest::newRow("second frame cut short") << L3(2).left(600) << std::vector<qint64>{0, 417};
    QTest::newRow("file ends inside the next header")
        << L3(1) + Bytes({0xFF, 0xFB}) << std::vector<qint64>{0};
    QTest::newRow("ID3v1 behind") << L3(2) + QByteArray("TAG") + QByteArray(125, 'a')
                                  << std::vector<qint64>{0, 417};
    QTest::newRow("APE tag behind") << L3(1) + QByteArray("APETAGEX") + QByteArray(40, '\0')
                                    << std::vector<qint64>{0};
    QTest::newRow("TAG that is not the last 128 bytes")
        << L3(1) + QByteArray("TAG") + QByteArray(200, 'a') << std::vector<qint64>{};
    // A header of another sample rate breaks the chain; it starts a stream of its own.
    QTest::newRow("another stream follows")
        << L3(3) + m2.repeated(3) << std::vector<qint64>{0, 417, 834, 1251, 1459, 1667};
    QTest::newRow("a lone frame of another stream")
        << L3(3) + m2 + junk + L3(3) << std::vector<qint64>{0, 417, 834, 1471, 1888, 2305};
    // Two frames may end where another stream starts (decoders follow such a change); one may
    // not, and the other stream must really start.
    QTest::newRow("two frames, then another stream")
        << L3(2) + m2.repeated(3) << std::vector<qint64>{0, 417, 834, 1042, 1250};
    QTest::newRow("one frame, then another stream")
        << L3(1) + m2.repeated(3) << std::vector<qint64>{417, 625, 833};
    QTest::newRow("two frames, then a lone frame of another stream")
        << L3(2) + m2 + junk << std::vector<qint64>{};
    QTest::newRow("headers of two streams interleaved")
        << (L3(1) + m2).repeated(3) + junk << std::vector<qint64>{};
    // An MPEG-1 Layer I header without CRC starts FF FF; a stray 0xFF before a header no
    // longer hides it.
    QTest::newRow("FF before a stream") << Bytes({0xFF}) + L3(3)
                                        << std::vector<qint64>{1, 418, 835};
    QTest::newRow("Layer I without CRC")
        << Frame(Bytes({0xFF, 0xFF, 0x90, 0x00}), 312).repeated(3)
        << std::vector<qint64>{0, 312, 624};
}

void FrameSyncTest::chains()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::vector<qint64>, offsets);
    QCOMPARE(Offsets(FindAll(bytes)), offsets);
}

void FrameSyncTest::freeFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::vector<qint64>>("offsets");
    QTest::addColumn<std::vector<int>>("lengths");

    QTest::newRow("free format") << Free(300, 4) << std::vector<qint64>{0, 300, 600, 901}
                                 << std::vector<int>{300, 300, 301, 300};
    QTest::newRow("two frames, the whole file")
        << Free(300, 2) << std::vector<qint64>{0, 300} << std::vector<int>{300, 300};
    // A header of the same stream inside the first frame's body is not its end.
    QByteArray inside = Free(400, 5);
    inside.replace(150, 4, Bytes({0xFF, 0xFB, 0x08, 0xC4}));
    QTest::newRow("a header inside a body")
        << inside << std::vector<qint64>{0, 400, 800, 1201, 1601}
        << std::vector<int>{400, 400, 401, 400, 400};
    // Layer I pads by a four-byte slot.
    QByteArray layer1;
    for (int i = 0; i < 3; ++i)
        layer1 += Frame(Bytes({0xFF, 0xFF, i == 1 ? 0x02 : 0x00, 0xC0}), 200 + (i == 1 ? 4 : 0));
    QTest::newRow("Layer I") << layer1 << std::vector<qint64>{0, 200, 404}
                             << std::vector<int>{200, 204, 200};
    QTest::newRow("a single frame cannot be measured")
        << Free(300, 1) << std::vector<qint64>{} << std::vector<int>{};
    QTest::newRow("junk, then free format, then junk")
        << QByteArray("abc") + Free(250, 3) + QByteArray("\xFF\x00\x01", 3)
        << std::vector<qint64>{3, 253, 503} << std::vector<int>{250, 250, 251};
}

void FrameSyncTest::freeFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::vector<qint64>, offsets);
    QFETCH(std::vector<int>, lengths);
    const auto frames = FindAll(bytes);
    QCOMPARE(Offsets(frames), offsets);
    for (size_t i = 0; i < frames.size(); ++i)
        QCOMPARE(frames[i].length, lengths[i]);
}

void FrameSyncTest::foreignFormats_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("format");

    QTest::newRow("WAV") << QByteArray("RIFF\x24\x10\0\0WAVEfmt ", 16) << "WAV（RIFF）";
    QTest::newRow("RF64") << QByteArray("RF64\xFF\xFF\xFF\xFFWAVE", 12) << "WAV（RF64）";
    QTest::newRow("AVI") << QByteArray("RIFF\0\0\0\0AVI LIST", 16) << "AVI（RIFF）";
    QTest::newRow("FLAC") << QByteArray("fLaC\0\0\0\x22", 8) << "FLAC";
    QTest::newRow("Ogg") << QByteArray("OggS\0\x02\0\0", 8) << "Ogg";
    QTest::newRow("MP4") << QByteArray("\0\0\0\x20" "ftypM4A ", 12) << "MP4/M4A";
    QTest::newRow("AIFF") << QByteArray("FORM\0\0\0\0AIFF", 12) << "AIFF";
    QTest::newRow("FLAC behind an ID3v2 tag") << Id3v2Tag(20) + QByteArray("fLaC\0\0\0\x22", 8)
                                              << "FLAC";
    // A RIFF form that wraps MPEG audio, and text that merely starts like a container.
    QTest::newRow("RIFF RMP3") << QByteArray("RIFF\0\0\0\0RMP3data", 16) << "";
    QTest::newRow("RIFF alone") << QByteArray("RIFF", 4) << "";
}

// A file of another format holds no frames, even where MPEG frames lie in its data (a WAVE
// file can carry MPEG audio); other bytes in front of a stream do not hide it.
void FrameSyncTest::foreignFormats()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, format);
    const QByteArray bytes = head + L3(4);
    const int64_t start = head.startsWith("ID3") ? 30 : 0;
    CFrameSync sync(Memory(bytes), start);
    const char *found = sync.RefusedFormat();
    QCOMPARE(QString::fromUtf8(found ? found : ""), format);
    QCOMPARE(FindAll(bytes, start).size(), format.isEmpty() ? size_t(4) : size_t(0));
}

// The search asks for the bytes in file order, so a source that cannot seek back works: junk
// full of header look-alikes between streams, the window refilled many times.
void FrameSyncTest::readsInFileOrder()
{
    QByteArray bytes;
    uint32_t seed = 7;
    auto junk = [&seed](int n) {
        // A header look-alike every 300 bytes (never a frame length apart, nor where a stream
        // ends or starts), else no 0xFF.
        QByteArray out;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            out += char((seed >> 16) & 0x7F);
        }
        for (int at = 150; at + 4 <= n; at += 300)
            out.replace(at, 4, Bytes({0xFF, 0xFB, 0x90, 0x64}));
        return out;
    };
    std::vector<qint64> expected;
    for (int part = 0; part < 12; ++part) {
        bytes += junk(20000 + part * 977);
        for (int i = 0; i < 30; ++i)
            expected.push_back(bytes.size() + 417 * i);
        bytes += L3(30);
    }
    int64_t readEnd = 0;
    bool inOrder = true;
    CFrameSync sync(
        [&](int64_t offset, uint8_t *buffer, int size) {
            inOrder = inOrder && offset >= readEnd;
            const int n = Memory(bytes)(offset, buffer, size);
            readEnd = offset + n;
            return n;
        },
        0);
    std::vector<CFrameSync::Frame> frames;
    CFrameSync::Frame f;
    for (int64_t from = 0; sync.Find(from, f); from = f.offset + f.length)
        frames.push_back(f);
    QVERIFY(inOrder);
    QCOMPARE(Offsets(frames), expected);
}

QTEST_GUILESS_MAIN(FrameSyncTest)
#include "tst_framesync.moc"
