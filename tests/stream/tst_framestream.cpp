// SPDX-License-Identifier: GPL-3.0-or-later
// The stream frame reader: frames of real fixtures with their real lengths (MPEG-1, 2 and 2.5,
// Layer III and I), byte-level edge cases, reports, decoding against the mpg123 tool, writing
// byte for byte, and inputs that fail or end early.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include "CFrameStream.h"
#include "StreamTestUtil.h"

using namespace StreamTest;

namespace {

// Deleter for FilePtr: closes the stream when its owner goes away, and skips a null stream so a
// failed fopen or fmemopen can be held without a crash.
struct FileCloser {
    void operator()(std::FILE *f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a fixture or temporary file for binary reading; the result is null when the file cannot be
// opened, and the tests pass it on as it is.
FilePtr OpenRead(const QString &path)
{
    return FilePtr(std::fopen(QFile::encodeName(path).constData(), "rb"));
}

// An in-memory input (fmemopen) positioned at `start`; an empty one reads /dev/null.
FilePtr MemoryInput(QByteArray &bytes, long start = 0)
{
    // An empty QByteArray reads /dev/null instead, so the caller still gets an open stream that
    // reports end of file at the first read.
    if (bytes.isEmpty())
        return FilePtr(std::fopen("/dev/null", "rb"));
    // The stream reads straight from the QByteArray's buffer, so `bytes` must stay alive and
    // unchanged while the returned stream is used; that is why the parameter is a non-const
    // reference and each caller keeps its own copy.
    FilePtr f(fmemopen(bytes.data(), static_cast<size_t>(bytes.size()), "rb"));
    // A start of 0 needs no seek; any other start moves the read position, so the scanner begins
    // there as a caller that had already skipped a prefix would.
    if (f && start)
        std::fseek(f.get(), start, SEEK_SET);
    return f;
}

// Joins the kept bytes of frames 0..Count()-1 in order; when the frames tile the input and their
// data was loaded, the result equals the input exactly.
QByteArray Concat(const CFrameStream &s)
{
    QByteArray all;
    for (int i = 0; i < s.Count(); ++i)
        all.append(reinterpret_cast<const char *>(s.Frame(i)->Data()), s.Frame(i)->DataSize());
    return all;
}

// An input that delivers `good` bytes and then fails with an I/O error, never reporting its end.
struct FailingSource {
    // The whole content; only its first `good` bytes are ever handed out.
    QByteArray bytes;
    // Next byte to hand out; it stops growing at `good`.
    qsizetype pos = 0;
    // Byte count delivered before every further read fails; e.g. 3 * 417 + 200 = 1451 puts the
    // failure 200 bytes into the fourth frame.
    qsizetype good = 0;
    // Counts the reads that returned an error, so a test can bound how often the scanner tries
    // again after the first failure.
    int failures = 0;
};

// Read function for fopencookie: copies what is left before `good`, and once `pos` reaches `good`
// returns -1 with errno set to EIO on every call; it never returns 0, so the stdio stream sees an
// error and never end of file.
ssize_t FailingRead(void *cookie, char *buf, size_t size)
{
    auto *src = static_cast<FailingSource *>(cookie);
    if (src->pos >= src->good) {
        ++src->failures;
        errno = EIO;
        return -1;
    }
    // Never more than the bytes left before `good`; with pos 1400, good 1451 and a 4096-byte
    // request it copies 51.
    const size_t n = std::min<size_t>(size, static_cast<size_t>(src->good - src->pos));
    std::memcpy(buf, src->bytes.constData() + src->pos, n);
    src->pos += static_cast<qsizetype>(n);
    return static_cast<ssize_t>(n);
}

// At 128 kbit/s and 44.1 kHz with no padding, a Layer III frame is floor(144 * 128000 / 44100) =
// floor(417.96) = 417 bytes, the length of every synthetic frame built from this header.
const char kMpeg1L3[4] = {char(0xFF), char(0xFB), char(0x90), char(0x64)}; // 128k 44.1k: 417

} // namespace

class CFrameStreamTest final : public QObject {
    Q_OBJECT
private slots:
    void scansFixtures_data();
    void scansFixtures();
    void byteLevelStreams_data();
    void byteLevelStreams();
    void reportsFramesAndPercentages();
    void reportsReachAWindowThroughABlockingConnection();
    void decodesLikeMpg123_data();
    void decodesLikeMpg123();
    void writesAllFramesByteForByte_data();
    void writesAllFramesByteForByte();
    void withoutLoadedDataWritesNothing();
    void stopsAfterFirstFrame();
    void failingInputEndsTheScan();
    void lastFrameCutShortKeepsTheBytesPresent();
    void failingOutputIsReported();
};

// The version column is 1, 2 or 3 for MPEG-1, 2 and 2.5, as the rows show; -1 in bitrate or
// firstLength skips that check, since the VBR file has no single bit rate or first length to
// expect.
void CFrameStreamTest::scansFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("firstLength");

    QTest::newRow("mpeg1 44.1k") << "mpeg1_44k_cbr128_stereo.mp3" << 1 << 1 << 128000 << 44100 << 2 << 417;
    // 144 * 128000 / 48000 is exactly 384, and 144 * 128000 / 32000 exactly 576, so these streams
    // need no padding.
    QTest::newRow("mpeg1 48k") << "mpeg1_48k_cbr128_stereo.mp3" << 1 << 1 << 128000 << 48000 << 2 << 384;
    QTest::newRow("mpeg1 32k") << "mpeg1_32k_cbr128_stereo.mp3" << 1 << 1 << 128000 << 32000 << 2 << 576;
    // MPEG-2 and 2.5 Layer III use a coefficient of 72: floor(72 * 64000 / 22050) = 208, and 72 *
    // 8000 / 8000 = 72.
    QTest::newRow("mpeg2 22.05k mono") << "mpeg2_22k_cbr64_mono.mp3" << 2 << 1 << 64000 << 22050 << 1 << 208;
    QTest::newRow("mpeg2.5 8k mono") << "mpeg25_8k_cbr8_mono.mp3" << 3 << 1 << 8000 << 8000 << 1 << 72;
    QTest::newRow("vbr with xing") << "mpeg1_44k_vbr_xing.mp3" << 1 << 1 << -1 << 44100 << 2 << -1;
    // MPEG-1 Layer II uses the same 144 coefficient as Layer III, hence 417 again; in the
    // free-format row a mono frame of 216 bytes at 32 kHz stands for 216 * 32000 / 144 = 48000
    // bit/s.
    QTest::newRow("layer II") << "mpeg1_44k_layer2_stereo.mp2" << 1 << 2 << 128000 << 44100 << 2 << 417;
    // Free format: each frame's length measured, the bit rate it stands for.
    QTest::newRow("free format") << "frames/free_format.mp3" << 1 << 1 << 48000 << 32000 << 1 << 216;
}

// Streams written by lame without tags are nothing but frames: the frames found must tile the
// file exactly, each at its real length (MPEG-2 and 2.5 with the 72 coefficient).
void CFrameStreamTest::scansFixtures()
{
    QFETCH(QString, file);
    QFETCH(int, version);
    QFETCH(int, layer);
    QFETCH(int, bitrate);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, firstLength);

    // The whole file is read as bytes to compare against; the same path is then opened again as a
    // stdio stream for the scanner.
    const QByteArray bytes = ReadAll(Fixture(file.toLatin1().constData()));
    QVERIFY(!bytes.isEmpty());
    FilePtr in = OpenRead(Fixture(file.toLatin1().constData()));
    CFrameStream s;
    // Keeping each frame's data (second argument true) lets Concat rebuild the file; with the
    // third argument false the scan runs to the end instead of stopping after one frame.
    const int n = s.ScanFrames(in.get(), true, false);
    // Each fixture holds more than 10 frames, so a scan that found only a handful fails here.
    QVERIFY(n > 10);
    QCOMPARE(n, s.Count());
    QVERIFY(!s.InputFailed());
    // Each frame must start where the one before it ended, the first at offset 0, so no byte
    // between frames is skipped or counted twice.
    int64_t expectedOffset = 0;
    for (int i = 0; i < n; ++i) {
        const CStreamFrame *f = s.Frame(i);
        QCOMPARE(f->Offset(), expectedOffset);
        // DataSize equal to Length means no frame was cut short by the end of the file.
        QCOMPARE(f->DataSize(), f->Length());
        QCOMPARE(f->Version(), version);
        QCOMPARE(f->Layer(), layer);
        QCOMPARE(f->SampleRate(), sampleRate);
        expectedOffset += f->Length();
    }
    // Together with the offset check this proves the frames cover the file with nothing before,
    // between or after them.
    QCOMPARE(Concat(s), bytes);
    if (bitrate > 0)
        QCOMPARE(s.FirstBitrate(), bitrate);
    QCOMPARE(s.FirstSampleRate(), sampleRate);
    QCOMPARE(s.FirstChannels(), channels);
    if (firstLength > 0)
        QCOMPARE(s.Frame(0)->Length(), firstLength);
    // Indexes outside 0..Count()-1 give a null pointer rather than a frame.
    QVERIFY(s.Frame(-1) == nullptr);
    QVERIFY(s.Frame(n) == nullptr);

    // Visiting finds the same frames without keeping them.
    FilePtr again = OpenRead(Fixture(file.toLatin1().constData()));
    CFrameStream v;
    QByteArray visited;
    int64_t offset = 0;
    bool inOrder = true;
    // VisitFrames returns how many frames it handed to the visitor, which must match the scan's
    // count; Count() stays 0 afterwards because visited frames are not stored, yet the first
    // frame's sample rate and channels are still recorded.
    QCOMPARE(v.VisitFrames(again.get(), true, [&](const CStreamFrame &f) {
        inOrder = inOrder && f.Offset() == offset && f.DataSize() == f.Length();
        offset += f.Length();
        visited.append(reinterpret_cast<const char *>(f.Data()), f.DataSize());
        return true;
    }), n);
    QVERIFY(inOrder);
    QCOMPARE(visited, bytes);
    QCOMPARE(v.Count(), 0);
    QCOMPARE(v.FirstSampleRate(), sampleRate);
    QCOMPARE(v.FirstChannels(), channels);
    // The visitor stops the scan.
    std::rewind(again.get());
    CFrameStream stopped;
    // A visitor returning false ends the scan after the first frame, so exactly 1 is returned.
    QCOMPARE(stopped.VisitFrames(again.get(), false, [](const CStreamFrame &) { return false; }), 1);
}

void CFrameStreamTest::byteLevelStreams_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QList<int>>("lengths");

    const QByteArray l3 = MakeFrame(kMpeg1L3, 417);
    const char l1m1[4] = {char(0xFF), char(0xFE), char(0x90), char(0x00)}; // MPEG-1 L I, CRC
    const char l1m2[4] = {char(0xFF), char(0xF7), char(0x88), char(0x00)}; // MPEG-2 L I 128k 16k
    const char l1m25[4] = {char(0xFF), char(0xE7), char(0x4A), char(0xC0)}; // MPEG-2.5 L I, pad
    const char l3m25[4] = {char(0xFF), char(0xE3), char(0x18), char(0xC4)}; // MPEG-2.5 8k 8 kHz
    const char l3m2[4] = {char(0xFF), char(0xF3), char(0x80), char(0xC4)};  // MPEG-2 64k 22.05k

    // An empty input and plain text both give no frames, which the test then checks leaves every
    // first-frame value at -1.
    QTest::newRow("empty") << QByteArray() << QList<int>{} << QList<int>{};
    QTest::newRow("not mp3") << QByteArray("just some text, no audio here") << QList<int>{}
                             << QList<int>{};
    QTest::newRow("mpeg1 layer I") << Repeat(MakeFrame(l1m1, 312), 3) << QList<int>{0, 312, 624}
                                   << QList<int>{312, 312, 312};
    QTest::newRow("mpeg2 layer I") << Repeat(MakeFrame(l1m2, 384), 2) << QList<int>{0, 384}
                                   << QList<int>{384, 384};
    QTest::newRow("mpeg2.5 layer I padded") << Repeat(MakeFrame(l1m25, 388), 2)
                                            << QList<int>{0, 388} << QList<int>{388, 388};
    QTest::newRow("mpeg2.5 layer III") << Repeat(MakeFrame(l3m25, 72), 3)
                                       << QList<int>{0, 72, 144} << QList<int>{72, 72, 72};
    QTest::newRow("mpeg2 layer III, one by one") << Repeat(MakeFrame(l3m2, 208), 2)
                                                  << QList<int>{0, 208} << QList<int>{208, 208};
    // A stream starts with chained frames, as in the frame index: a lone frame is not taken.
    QTest::newRow("garbage before and between")
        << QByteArray("ab\xFF\x00z", 5) + Repeat(l3, 3) + QByteArray("\x01\xFF\x10", 3)
               + Repeat(l3, 3)
        << QList<int>{5, 422, 839, 1259, 1676, 2093} << QList<int>{417, 417, 417, 417, 417, 417};
    // The frame at 0 is followed by junk instead of a header at 417, so it has no chained
    // successor and is dropped; the next two start at 417 + 3 = 420 and 837. In the row above, 5
    // junk bytes put frames at 5, 422 and 839, and 5 + 3 * 417 + 3 = 1259 after the three bytes
    // between.
    QTest::newRow("a lone frame before garbage")
        << l3 + QByteArray("\x01\xFF\x10", 3) + Repeat(l3, 2) << QList<int>{420, 837}
        << QList<int>{417, 417};
    // FF FF would start an MPEG-1 Layer I header: rejected at byte 2, it hides nothing.
    QTest::newRow("FF FF FB") << QByteArray(1, char(0xFF)) + l3 + l3 << QList<int>{1, 418}
                              << QList<int>{417, 417};
    // Five 4-byte candidates that each begin with a sync pattern but are refused, so the only
    // frame is the real one right behind them at offset 20.
    QTest::newRow("rejected headers")
        << QByteArray("\xFF\xFB\x00\x64" "\xFF\xFB\xF0\x64" "\xFF\xFB\x9C\x64" "\xFF\xEB\x90\x64"
                      "\xFF\xF9\x90\x64", 20) + l3
        << QList<int>{20} << QList<int>{417};
    // floor(144 * 160000 / 44100) = floor(522.4) = 522 bytes for this Layer II frame.
    const char l2[4] = {char(0xFF), char(0xFD), char(0x90), char(0x64)}; // Layer II 160k 44.1k
    QTest::newRow("mpeg1 layer II") << Repeat(MakeFrame(l2, 522), 3) << QList<int>{0, 522, 1044}
                                    << QList<int>{522, 522, 522};
    const char l1[4] = {char(0xFF), char(0xFF), char(0x90), char(0x00)}; // Layer I, no CRC
    QTest::newRow("mpeg1 layer I without CRC") << Repeat(MakeFrame(l1, 312), 3)
                                               << QList<int>{0, 312, 624}
                                               << QList<int>{312, 312, 312};
    // A free-format header carries no bit rate, so the 300-byte length can only come from the
    // distance to the next header.
    const char free[4] = {char(0xFF), char(0xFB), char(0x08), char(0xC4)}; // free format, 32k
    QTest::newRow("free format") << Repeat(MakeFrame(free, 300), 3) << QList<int>{0, 300, 600}
                                 << QList<int>{300, 300, 300};
    // MPEG frames inside a WAV file are not taken: the file is another format.
    QTest::newRow("a WAV file") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) + Repeat(l3, 3)
                                << QList<int>{} << QList<int>{};
    // A header missing its fourth byte, or a final lone 0xFF, adds no frame and leaves the frame
    // before it whole.
    QTest::newRow("header cut off at the end") << l3 + QByteArray("\xFF\xFB\x90", 3)
                                               << QList<int>{0} << QList<int>{417};
    QTest::newRow("0xFF at the very end") << l3 + QByteArray(1, char(0xFF)) << QList<int>{0}
                                          << QList<int>{417};
}

void CFrameStreamTest::byteLevelStreams()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, offsets);
    QFETCH(QList<int>, lengths);

    // The row's input stays unchanged for the comparisons below, while MemoryInput reads from this
    // copy's buffer.
    QByteArray bytes = input;
    FilePtr in = MemoryInput(bytes);
    QVERIFY(in);
    CFrameStream s;
    // The frame count must match the expected offsets, and each frame's kept bytes the same slice
    // of the input.
    QCOMPARE(s.ScanFrames(in.get(), true, false), int(offsets.size()));
    QVERIFY(!s.InputFailed());
    for (int i = 0; i < s.Count(); ++i) {
        QCOMPARE(s.Frame(i)->Offset(), int64_t(offsets[i]));
        QCOMPARE(s.Frame(i)->Length(), lengths[i]);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.Frame(i)->Data()), s.Frame(i)->DataSize()),
                 input.mid(offsets[i], lengths[i]));
    }
    // With no frame found, the first-frame values stay -1 and DecodeAll returns 0 even when given
    // a null output.
    if (offsets.isEmpty()) {
        QCOMPARE(s.FirstBitrate(), -1);
        QCOMPARE(s.FirstSampleRate(), -1);
        QCOMPARE(s.FirstChannels(), -1);
        QCOMPARE(s.DecodeAll(nullptr), int64_t(0));
    }
}

void CFrameStreamTest::reportsFramesAndPercentages()
{
    // 7 frames: a report before each frame, floor(i * 100 / 7).
    QByteArray seven = Repeat(MakeFrame(kMpeg1L3, 417), 7);
    FilePtr in = MemoryInput(seven);
    CFrameStream s;
    QSignalSpy found(&s, &CFrameStream::FrameFound);
    QSignalSpy progress(&s, &CFrameStream::Progress);
    QCOMPARE(s.ScanFrames(in.get(), true, false), 7);
    QCOMPARE(found.count(), 7);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(found[i][0].value<const CStreamFrame *>(), s.Frame(i));
    // Scanning alone emits FrameFound once per frame but no Progress; the percentages come from
    // writing or decoding.
    QCOMPARE(progress.count(), 0);
    FilePtr out(std::tmpfile());
    QCOMPARE(s.WriteAll(out.get()), 7);
    QList<int> values;
    for (const auto &args : progress)
        values << args[0].toInt();
    // For 7 frames the report before frame i is floor(i * 100 / 7): 0, 14, 28, 42, 57, 71, 85,
    // with no report of 100 after the last frame.
    QCOMPARE(values, (QList<int>{0, 14, 28, 42, 57, 71, 85}));

    // 300 frames: every value 0..99 once, in order, never 100.
    QByteArray many = Repeat(MakeFrame(kMpeg1L3, 417), 300);
    FilePtr in2 = MemoryInput(many);
    CFrameStream big;
    QSignalSpy bigProgress(&big, &CFrameStream::Progress);
    QCOMPARE(big.ScanFrames(in2.get(), true, false), 300);
    FilePtr out2(std::tmpfile());
    big.DecodeAll(out2.get());
    // With 300 frames floor(i * 100 / 300) gives each value three times, yet only 100 reports
    // arrive, so a percent is sent only when it changes.
    QCOMPARE(bigProgress.count(), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(bigProgress[i][0].toInt(), i);
}

void CFrameStreamTest::reportsReachAWindowThroughABlockingConnection()
{
    // The reader works on a thread of its own and waits for the window's slot on each report.
    const QString path = Fixture("mpeg1_44k_cbr128_stereo.mp3");
    // window lives on the main thread, so the slots connected with it as context run there.
    QObject window;
    int framesSeen = 0;
    int lastLength = 0;
    QList<int> percents;
    QThread worker;
    CFrameStream *s = nullptr;
    int scanned = -1;
    QObject runner;
    // runner is moved to the worker so the lambda queued on it by invokeMethod runs on that
    // thread; the stream is created, used and deleted there.
    runner.moveToThread(&worker);
    worker.start();
    QMetaObject::invokeMethod(&runner, [&] {
        s = new CFrameStream;
        // BlockingQueuedConnection makes the worker wait until the main thread has run each slot,
        // so framesSeen, lastLength and percents are written only on the main thread while the
        // worker is paused.
        connect(s, &CFrameStream::FrameFound, &window,
                [&](const CStreamFrame *f) { ++framesSeen; lastLength = f->Length(); },
                Qt::BlockingQueuedConnection);
        connect(s, &CFrameStream::Progress, &window, [&](int p) { percents << p; },
                Qt::BlockingQueuedConnection);
        FilePtr in = OpenRead(path);
        scanned = s->ScanFrames(in.get(), true, false);
        FilePtr out(std::tmpfile());
        s->DecodeAll(out.get());
        delete s;
        worker.quit();
    });
    // The macro spins the main event loop; without that the blocking connections would never be
    // served and the worker would wait for ever.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 20000);
    QVERIFY(scanned > 0);
    QCOMPARE(framesSeen, scanned);
    // This fixture's frames are 417 bytes, or 418 with the padding byte.
    QVERIFY(lastLength == 417 || lastLength == 418);
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.first(), 0);
    QVERIFY(percents.last() <= 99);
}

void CFrameStreamTest::decodesLikeMpg123_data()
{
    QTest::addColumn<QString>("file");
    for (const char *f : {"mpeg1_44k_cbr128_stereo.mp3", "mpeg1_48k_cbr128_stereo.mp3",
                          "mpeg1_32k_cbr128_stereo.mp3", "mpeg2_22k_cbr64_mono.mp3",
                          "mpeg25_8k_cbr8_mono.mp3", "mpeg1_44k_cbr128_info.mp3",
                          "mpeg1_44k_vbr_xing.mp3", "mpeg1_44k_silence.mp3",
                          "mpeg1_44k_layer2_stereo.mp2", "frames/free_format.mp3"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void CFrameStreamTest::decodesLikeMpg123()
{
    QFETCH(QString, file);
    const QString path = Fixture(file.toLatin1().constData());
    QString error;
    // Uses the default gapless option, the same trimming as the decoder under test.
    const QByteArray expected = ReferenceDecode(path, &error);
    if (expected.isEmpty())
        QFAIL(qPrintable(error));

    FilePtr in = OpenRead(path);
    CFrameStream s;
    QVERIFY(s.ScanFrames(in.get(), true, false) > 0);
    FilePtr out(std::tmpfile());
    const int64_t written = s.DecodeAll(out.get());
    QVERIFY(!s.OutputFailed());
    // The output must be flushed and rewound before it can be read back through the same stdio
    // stream.
    std::fflush(out.get());
    std::rewind(out.get());
    QByteArray pcm(static_cast<qsizetype>(written), '\0');
    QCOMPARE(std::fread(pcm.data(), 1, pcm.size(), out.get()), size_t(pcm.size()));
    // Sizes are compared first so a length mismatch shows as two numbers rather than as one long
    // byte comparison.
    QCOMPARE(written, int64_t(expected.size()));
    QVERIFY(pcm == expected);

    // Decoding while reading gives the same PCM, with progress by bytes from 0 up to 99.
    FilePtr again = OpenRead(path);
    CFrameStream streamed;
    QSignalSpy progress(&streamed, &CFrameStream::Progress);
    FilePtr out2(std::tmpfile());
    int frames = 0;
    // DecodeStream reads and decodes in one pass; it gets the file's total size so progress can
    // follow the bytes read, and returns the frame count through its last argument.
    const int64_t written2 = streamed.DecodeStream(again.get(), ReadAll(path).size(), out2.get(),
                                                   &frames);
    QCOMPARE(frames, s.Count());
    QCOMPARE(written2, written);
    std::fflush(out2.get());
    std::rewind(out2.get());
    QByteArray pcm2(static_cast<qsizetype>(written2), '\0');
    QCOMPARE(std::fread(pcm2.data(), 1, pcm2.size(), out2.get()), size_t(pcm2.size()));
    QVERIFY(pcm2 == expected);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first().at(0).toInt(), 0);
    QVERIFY(progress.last().at(0).toInt() <= 99);
    // Each report must exceed the one before, so no percent repeats.
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i].at(0).toInt() > progress[i - 1].at(0).toInt());
}

void CFrameStreamTest::writesAllFramesByteForByte_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("frames"); // a fixture made of exactly the frames of `file`
    QTest::addColumn<bool>("tagAtHead");
    const QString plain = QStringLiteral("mpeg1_44k_cbr128_stereo.mp3");
    QTest::newRow("plain") << plain << plain << false;
    QTest::newRow("behind an ID3v2 tag") << "id3v2_mpeg1_44k.mp3" << plain << true;
    QTest::newRow("ID3v1 not written") << "id3v1_gbk_mpeg1_44k.mp3" << plain << false;
    QTest::newRow("mpeg2.5") << "mpeg25_8k_cbr8_mono.mp3" << "mpeg25_8k_cbr8_mono.mp3" << false;
}

void CFrameStreamTest::writesAllFramesByteForByte()
{
    QFETCH(QString, file);
    QFETCH(QString, frames);
    QFETCH(bool, tagAtHead);
    const QString path = Fixture(file.toLatin1().constData());
    const QByteArray bytes = ReadAll(path);
    const QByteArray expected = ReadAll(Fixture(frames.toLatin1().constData()));
    QVERIFY(!expected.isEmpty());
    // The tag fixtures are the plain stream with a tag before or behind it.
    const long head = tagAtHead ? long(bytes.size() - expected.size()) : 0;

    // The scan starts at the current position, so seeking past `head` skips an ID3v2 tag; an ID3v1
    // tag sits behind the frames, so `head` stays 0 there and the scan must stop before it.
    FilePtr in = OpenRead(path);
    std::fseek(in.get(), head, SEEK_SET);
    CFrameStream s;
    const int n = s.ScanFrames(in.get(), true, false);
    FilePtr out(std::tmpfile());
    // WriteAll returns the number of frames written, which must equal the number scanned.
    QCOMPARE(s.WriteAll(out.get()), n);
    QVERIFY(!s.OutputFailed());
    std::fflush(out.get());
    // After the flush, the position at the end gives the number of bytes written.
    const long size = std::ftell(out.get());
    std::rewind(out.get());
    QByteArray written(size, '\0');
    QCOMPARE(std::fread(written.data(), 1, written.size(), out.get()), size_t(size));
    // For the ID3v1 row this shows the tag behind the frames is not written out with them.
    QVERIFY(written == expected);
}

void CFrameStreamTest::withoutLoadedDataWritesNothing()
{
    FilePtr in = OpenRead(Fixture("mpeg2_22k_cbr64_mono.mp3"));
    CFrameStream s;
    // With the second argument false, frames are found but their bytes are not kept, so DataSize
    // is 0.
    const int n = s.ScanFrames(in.get(), false, false);
    // The expected count is the file size divided by 208, the frame length of this MPEG-2 22.05
    // kHz 64 kbit/s stream.
    QCOMPARE(n, int(ReadAll(Fixture("mpeg2_22k_cbr64_mono.mp3")).size() / 208));
    QCOMPARE(s.Frame(0)->DataSize(), 0);
    FilePtr out(std::tmpfile());
    // WriteAll still counts every frame, but with no bytes kept the output stays at position 0,
    // and DecodeAll produces 0 bytes.
    QCOMPARE(s.WriteAll(out.get()), n);
    QCOMPARE(std::ftell(out.get()), 0L);
    QCOMPARE(s.DecodeAll(out.get()), int64_t(0));
}

void CFrameStreamTest::stopsAfterFirstFrame()
{
    // The caller positions the input; the first acceptable header behind it is frame 0.
    QByteArray bytes = QByteArray("RIFFjunk\xFF\x12", 10) + Repeat(MakeFrame(kMpeg1L3, 417), 4);
    // Starting at byte 2 skips "RI", so the input no longer opens with "RIFF", and the "\xFF\x12"
    // pair is not taken as a header.
    FilePtr in = MemoryInput(bytes, 2);
    CFrameStream s;
    QSignalSpy found(&s, &CFrameStream::FrameFound);
    // The third argument true stops the scan after the first frame although four are present.
    QCOMPARE(s.ScanFrames(in.get(), false, true), 1);
    QCOMPARE(found.count(), 1);
    // Offsets count from the start of the buffer, not from where reading began: frame 0 is at 10
    // although the scan started at 2.
    QCOMPARE(s.Frame(0)->Offset(), int64_t(10));
    QCOMPARE(s.FirstBitrate(), 128000);
}

void CFrameStreamTest::failingInputEndsTheScan()
{
    // No input at all (a source that could not be opened).
    CFrameStream none;
    // A null input gives 0 frames and sets InputFailed.
    QCOMPARE(none.ScanFrames(nullptr, true, false), 0);
    QVERIFY(none.InputFailed());
    QCOMPARE(none.FirstSampleRate(), -1);

    // A stream opened for writing only: every read fails without reaching the end.
    QTemporaryDir dir;
    // Reading a stream opened with "wb" fails with an error rather than reaching end of file.
    FilePtr writeOnly(std::fopen(QFile::encodeName(dir.filePath("w.mp3")).constData(), "wb"));
    CFrameStream wo;
    QCOMPARE(wo.ScanFrames(writeOnly.get(), true, false), 0);
    QVERIFY(wo.InputFailed());

    // A read error after three and a half frames: the three whole frames stay, the scan ends.
    FailingSource src;
    src.bytes = Repeat(MakeFrame(kMpeg1L3, 417), 6);
    src.good = 3 * 417 + 200;
    cookie_io_functions_t io{FailingRead, nullptr, nullptr, nullptr};
    FilePtr failing(fopencookie(&src, "rb", io));
    QVERIFY(failing);
    CFrameStream s;
    const int n = s.ScanFrames(failing.get(), true, false);
    QVERIFY(s.InputFailed());
    // The fourth frame may be kept cut short, as when an input simply ends, so 3 or 4 frames are
    // allowed, but frame 2 must be whole.
    QVERIFY(n >= 3 && n <= 4);
    QCOMPARE(s.Frame(2)->DataSize(), 417);
    // At least one failed read shows the error was met; at most two allows one more attempt.
    QVERIFY(src.failures >= 1 && src.failures <= 2);
}

void CFrameStreamTest::lastFrameCutShortKeepsTheBytesPresent()
{
    // 3 * 417 + 100 = 1351 bytes: three whole frames and the first 100 bytes of a fourth.
    QByteArray bytes = Repeat(MakeFrame(kMpeg1L3, 417), 3) + MakeFrame(kMpeg1L3, 417).left(100);
    FilePtr in = MemoryInput(bytes);
    CFrameStream s;
    QCOMPARE(s.ScanFrames(in.get(), true, false), 4);
    // The cut frame keeps its header's length of 417 but holds only the 100 bytes that exist.
    QCOMPARE(s.Frame(3)->Length(), 417);
    QCOMPARE(s.Frame(3)->DataSize(), 100);
    FilePtr out(std::tmpfile());
    s.WriteAll(out.get());
    QCOMPARE(std::ftell(out.get()), long(bytes.size())); // nothing invented behind the end
}

void CFrameStreamTest::failingOutputIsReported()
{
    FilePtr in = OpenRead(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    CFrameStream s;
    QVERIFY(s.ScanFrames(in.get(), true, false) > 0);
    // Writing to /dev/full fails with no space left on the device.
    FilePtr full(std::fopen("/dev/full", "wb"));
    if (!full)
        QSKIP("/dev/full is not available");
    // Unbuffered, each fwrite reaches the device at once and fails there, instead of the error
    // waiting for a later flush or close.
    std::setvbuf(full.get(), nullptr, _IONBF, 0);
    s.WriteAll(full.get());
    QVERIFY(s.OutputFailed());
    CFrameStream d;
    // The first scan left the input at its end; rewound, a second stream scans it again for the
    // DecodeAll check.
    std::rewind(in.get());
    QVERIFY(d.ScanFrames(in.get(), true, false) > 0);
    d.DecodeAll(full.get());
    QVERIFY(d.OutputFailed());
}

QTEST_GUILESS_MAIN(CFrameStreamTest)
#include "tst_framestream.moc"
