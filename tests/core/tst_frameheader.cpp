// SPDX-License-Identifier: GPL-3.0-or-later
// Frame header fields, acceptance, bit rates, sample rates, lengths and durations.
#include "CoreTestUtil.h"
#include "CMp3Frame.h"
#include "MpegTables.h"

using namespace CoreTestUtil;

class FrameHeaderTest : public QObject {
    Q_OBJECT
private slots:
    void header_data();
    void header();
    void firstLengthRule();
    void copyFrom();
    void tables();
};

void FrameHeaderTest::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("ms");

    QTest::newRow("MPEG-1 L3 128k 44.1k") << Bytes({0xFF, 0xFB, 0x90, 0x64}) << true << 128000 << 44100 << 2 << 417 << 26;
    QTest::newRow("same, padded") << Bytes({0xFF, 0xFB, 0x92, 0x64}) << true << 128000 << 44100 << 2 << 418 << 26;
    QTest::newRow("MPEG-1 L3 128k 48k") << Bytes({0xFF, 0xFB, 0x94, 0x64}) << true << 128000 << 48000 << 2 << 384 << 24;
    QTest::newRow("MPEG-1 L3 128k 32k") << Bytes({0xFF, 0xFB, 0x98, 0x64}) << true << 128000 << 32000 << 2 << 576 << 36;
    QTest::newRow("MPEG-2 L3 64k 22.05k mono") << Bytes({0xFF, 0xF3, 0x80, 0xC4}) << true << 64000 << 22050 << 1 << 208 << 26;
    QTest::newRow("MPEG-2.5 L3 8k 8k") << Bytes({0xFF, 0xE3, 0x18, 0xC4}) << true << 8000 << 8000 << 1 << 72 << 72;
    QTest::newRow("MPEG-1 L1 CRC 288k") << Bytes({0xFF, 0xFE, 0x90, 0x00}) << true << 288000 << 44100 << 2 << 312 << 8;
    QTest::newRow("MPEG-1 L1 no CRC (FF FF)") << Bytes({0xFF, 0xFF, 0x90, 0x64}) << true << 288000 << 44100 << 2 << 312 << 8;
    QTest::newRow("Layer II") << Bytes({0xFF, 0xFD, 0x90, 0x64}) << true << 160000 << 44100 << 2 << 522 << 26;
    QTest::newRow("MPEG-2 Layer II CRC") << Bytes({0xFF, 0xF4, 0x80, 0xC4}) << true << 64000 << 22050 << 1 << 417 << 52;
    QTest::newRow("Layer II 384k 32k padded") << Bytes({0xFF, 0xFD, 0xEA, 0x00}) << true << 384000 << 32000 << 2 << 1729 << 36;
    // Free format: the length is the distance to the next header of the stream.
    QTest::newRow("free format") << Bytes({0xFF, 0xFB, 0x00, 0x64}) << true << 184975 << 44100 << 2 << 604 << 26;
    QTest::newRow("sample-rate index 3") << Bytes({0xFF, 0xFB, 0x9C, 0x64}) << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("reserved version") << Bytes({0xFF, 0xEB, 0x90, 0x64}) << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("bitrate index 15") << Bytes({0xFF, 0xFB, 0xF0, 0x64}) << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("reserved layer") << Bytes({0xFF, 0xF9, 0x90, 0x64}) << false << 0 << 0 << 0 << 0 << 0;
}

// Each header is searched in a file of its own, three frames of it with bodies of zeros:
// accepted ones are found at offset 0 with the derived values; rejected ones are not found.
void FrameHeaderTest::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(int, length);
    QTemporaryDir dir;
    const QByteArray content = (bytes + QByteArray((length > 0 ? length : 604) - 4, '\0')).repeated(3);
    CMp3File file(WriteTemp(dir, content).toStdString());
    CMp3Frame &cursor = file.Cursor();
    cursor.SeekToStart();
    const bool found = cursor.FindHeader();
    QCOMPARE(found, accepted);
    if (!accepted)
        return;
    QFETCH(int, bitrate);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, ms);
    QCOMPARE(cursor.FrameStart(), int64_t(0));
    QCOMPARE(cursor.ReadPosition(), int64_t(4));
    QCOMPARE(cursor.Bitrate(), bitrate);
    QCOMPARE(cursor.SampleRate(), sampleRate);
    QCOMPARE(cursor.Channels(), channels);
    QCOMPARE(cursor.Length(true), length);
    QCOMPARE(cursor.Length(false), length);
    QCOMPARE(cursor.MsPerFrame(), ms);
}

// The cursor takes its first length for a later header with sample-rate index 3; an index
// entry of that header has length 0 and reads no bytes.
void FrameHeaderTest::firstLengthRule()
{
    CMp3Frame f(nullptr);
    const uint8_t good[4] = {0xFF, 0xFB, 0x90, 0x64};
    const uint8_t bad[4] = {0xFF, 0xFB, 0x9C, 0x64};
    f.SetHeader(bad);
    QCOMPARE(f.Length(true), 0); // no first length yet
    f.SetHeader(good);
    QCOMPARE(f.Length(true), 417);
    f.SetHeader(bad);
    QCOMPARE(f.Length(true), 417); // the first length
    QCOMPARE(f.Length(false), 417);

    CMp3Frame entry(nullptr);
    entry.CopyFrom(f);
    QCOMPARE(entry.Length(false), 417); // copied
    QCOMPARE(entry.Length(true), 0);    // its own first length is 0
    uint8_t buffer[8];
    QCOMPARE(entry.ReadBytes(buffer), 0);

    // The duration is computed once and kept.
    CMp3Frame d(nullptr);
    d.SetHeader(good);
    d.Length(true);
    QCOMPARE(d.MsPerFrame(), 26);
    const uint8_t mpeg25[4] = {0xFF, 0xE3, 0x18, 0xC4};
    d.SetHeader(mpeg25);
    d.Length(true);
    QCOMPARE(d.MsPerFrame(), 26);
}

void FrameHeaderTest::copyFrom()
{
    CMp3Frame a(nullptr);
    const uint8_t h[4] = {0xFF, 0xFA, 0x92, 0xCF}; // CRC, padding, private-less, mono, emphasis 3
    a.SetHeader(h);
    a.Length(true);
    a.MsPerFrame();
    a.SetLevel(1234);
    CMp3Frame b(nullptr);
    b.CopyFrom(a);
    QCOMPARE(b.Version(), 3);
    QCOMPARE(b.Layer(), 1);
    QCOMPARE(b.Protection(), 0);
    QCOMPARE(b.BitrateIndex(), 9);
    QCOMPARE(b.Padding(), 1);
    QCOMPARE(b.ChannelMode(), 3);
    QCOMPARE(b.Copyright(), 1);
    QCOMPARE(b.Original(), 1);
    QCOMPARE(b.Emphasis(), 3);
    QCOMPARE(b.Level(), 1234);
    QCOMPARE(b.Length(false), 418);
    QCOMPARE(b.Channels(), 1);
    a.CopyFrom(a); // no effect
    QCOMPARE(a.Length(false), 418);
    QCOMPARE(a.MsPerFrame(), 26);
}

void FrameHeaderTest::tables()
{
    using namespace MpegTables;
    // Edges of every table: lowest and highest bit rates.
    QCOMPARE(Bitrate(kMpeg1, kLayer3, 1), 32000);
    QCOMPARE(Bitrate(kMpeg1, kLayer3, 14), 320000);
    QCOMPARE(Bitrate(kMpeg1, kLayer1, 14), 448000);
    QCOMPARE(Bitrate(kMpeg2, kLayer3, 14), 160000);
    QCOMPARE(Bitrate(kMpeg25, kLayer3, 1), 8000);
    QCOMPARE(Bitrate(kMpeg2, kLayer1, 14), 256000);
    QCOMPARE(Bitrate(kReservedVersion, kLayer3, 9), 0);
    QCOMPARE(SampleRate(kMpeg25, 1), 12000);
    QCOMPARE(SampleRate(kMpeg2, 2), 16000);
    QCOMPARE(SampleRate(kMpeg1, 3), 0);
    // MPEG-2.5 uses the 72 coefficient; Layer I counts 4-byte slots.
    QCOMPARE(FrameLength(kMpeg25, kLayer3, 64000, 11025, 1), 418);
    QCOMPARE(FrameLength(kMpeg2, kLayer1, 32000, 24000, 1), 68);
    QCOMPARE(SamplesPerFrame(kMpeg2, kLayer3), 576);
    // The longest frame by the tables is MPEG-2.5 Layer II at 160 kbit/s and 8 kHz; free-format
    // frames reach CMp3Frame::kMaxLength.
    int longest = 0;
    for (int v : {kMpeg1, kMpeg2, kMpeg25})
        for (int l : {kLayer1, kLayer2, kLayer3})
            for (int b = 1; b < 15; ++b)
                for (int s = 0; s < 3; ++s)
                    longest = std::max(longest, FrameLength(v, l, Bitrate(v, l, b), SampleRate(v, s), 1));
    QCOMPARE(longest, 2881);
    QVERIFY(longest <= CMp3Frame::kMaxLength);
    QCOMPARE(FreeFormatBitrate(kMpeg1, kLayer3, 32000, 216), 48000);
    QCOMPARE(FreeFormatBitrate(kMpeg1, kLayer1, 44100, 312), 286650); // whole 4-byte slots
    QCOMPARE(SamplesPerFrame(kMpeg1, kLayer1), 384);
}

QTEST_GUILESS_MAIN(FrameHeaderTest)
#include "tst_frameheader.moc"
