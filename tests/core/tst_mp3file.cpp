// SPDX-License-Identifier: GPL-3.0-or-later
// The frame index: the byte-by-byte search, the scan, the leading ID3v2 tags, the ID3v1 reader,
// frame times, bad input and files beyond 4 GiB.
#include "CoreTestUtil.h"
#include "CId3v1Tag.h"
#include "CLevelFiller.h"
#include "CMp3File.h"
#include "FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CoreTestUtil;

Q_DECLARE_METATYPE(std::vector<qint64>)

class Mp3FileTest : public QObject {
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void cutShortFrame();
    void badInput_data();
    void badInput();
    void formatFrameTime();
    void id3v1();
    void fixtures_data();
    void fixtures();
    void otherFormats_data();
    void otherFormats();
    void beyond4GiB();
    void realStreamAcross4GiB();
    void scanStopsWhenAsked();
    void compactEntries();
};

static QByteArray Frames(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += Frame417();
    return b;
}

void Mp3FileTest::scan_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("audioStart");
    QTest::addColumn<std::vector<qint64>>("starts");
    QTest::addColumn<std::vector<int>>("lengths");

    const QByteArray f = Frame417();
    QTest::newRow("three frames") << Frames(3) << qint64(0) << std::vector<qint64>{0, 417, 834}
                                  << std::vector<int>{417, 417, 417};
    // Sync-like bytes inside the tag are never taken for headers.
    const QByteArray tag = Id3v2Tag(40, 3, 0, Bytes({0xFF, 0xFB, 0x90, 0x64}));
    QTest::newRow("ID3v2 head") << tag + Frames(2) << qint64(50) << std::vector<qint64>{50, 467}
                                << std::vector<int>{417, 417};
    QTest::newRow("stacked ID3v2") << Id3v2Tag(20) + Id3v2Tag(30, 4) + Frames(1) << qint64(70)
                                   << std::vector<qint64>{70} << std::vector<int>{417};
    QTest::newRow("ID3v2.4 footer") << Id3v2Tag(20, 4, 0x10) + Frames(1) << qint64(40)
                                    << std::vector<qint64>{40} << std::vector<int>{417};
    // A tag claiming more bytes than the file has is not taken; the audio behind it is found.
    QByteArray huge = Id3v2Tag(20);
    huge[6] = 0x7F;
    QTest::newRow("ID3v2 size past the end") << huge + Frames(1) << qint64(0)
                                             << std::vector<qint64>{30} << std::vector<int>{417};
    QTest::newRow("leading garbage") << QByteArray("hello") + Frames(2) << qint64(0)
                                     << std::vector<qint64>{5, 422} << std::vector<int>{417, 417};
    // FF FF FB 90: FF FF would start an MPEG-1 Layer I header; rejected at byte 2, it does not
    // hide the header at offset 1.
    QTest::newRow("FF FF FB") << Bytes({0xFF}) + Frames(2) << qint64(0)
                              << std::vector<qint64>{1, 418} << std::vector<int>{417, 417};
    QTest::newRow("rejected byte 2 is 0xFF") << Bytes({0xFF, 0xFB}) + Frames(2) << qint64(0)
                                             << std::vector<qint64>{2, 419}
                                             << std::vector<int>{417, 417};
    // Behind garbage a stream starts again only with chained frames.
    const QByteArray junk("xy\xFF\x00z", 5);
    QTest::newRow("garbage between frames")
        << Frames(3) + junk + Frames(3) << qint64(0)
        << std::vector<qint64>{0, 417, 834, 1256, 1673, 2090}
        << std::vector<int>{417, 417, 417, 417, 417, 417};
    QTest::newRow("a lone frame before garbage")
        << f + junk + Frames(2) << qint64(0) << std::vector<qint64>{422, 839}
        << std::vector<int>{417, 417};
    // The reserved sample rate is no header, whether first or inside a stream.
    QTest::newRow("reserved sample rate first")
        << Bytes({0xFF, 0xFB, 0x9C, 0x64}) + Frames(2) << qint64(0)
        << std::vector<qint64>{4, 421} << std::vector<int>{417, 417};
    QTest::newRow("reserved sample rate inside")
        << Frames(3) + FrameBytes({0xFF, 0xFB, 0x9C, 0x64}, 417) + Frames(3) << qint64(0)
        << std::vector<qint64>{0, 417, 834, 1668, 2085, 2502}
        << std::vector<int>{417, 417, 417, 417, 417, 417};
    QTest::newRow("0xFF at the very end") << f + Bytes({0xFF}) << qint64(0)
                                          << std::vector<qint64>{0} << std::vector<int>{417};
    // A header cut off by the end of the file is not taken.
    QTest::newRow("cut-off header") << f + Bytes({0xFF, 0xFB, 0x90}) << qint64(0)
                                    << std::vector<qint64>{0} << std::vector<int>{417};
    QTest::newRow("ID3v1 behind the frames")
        << f + QByteArray("TAG") + QByteArray(125, '\xFF') << qint64(0)
        << std::vector<qint64>{0} << std::vector<int>{417};
}

void Mp3FileTest::scan()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, audioStart);
    QFETCH(std::vector<qint64>, starts);
    QFETCH(std::vector<int>, lengths);
    QTemporaryDir dir;
    CMp3File file(WriteTemp(dir, content).toStdString());
    QCOMPARE(file.AudioStart(), audioStart);
    file.Scan();
    QCOMPARE(file.Count(), int(starts.size()));
    for (int i = 0; i < file.Count(); ++i) {
        QCOMPARE(file.Frame(i)->FrameStart(), starts[size_t(i)]);
        QCOMPARE(file.Frame(i)->Length(true), lengths[size_t(i)]);
        QCOMPARE(file.Frame(i)->Index(), i);
    }
}

// A last frame cut short keeps its computed length; a reader gets the bytes present.
void Mp3FileTest::cutShortFrame()
{
    QTemporaryDir dir;
    const QByteArray content = Frame417() + Frame417().left(200);
    CMp3File file(WriteTemp(dir, content).toStdString());
    file.Scan();
    QCOMPARE(file.Count(), 2);
    QCOMPARE(file.Frame(1)->Length(true), 417);
    std::vector<uint8_t> buffer(417, 0xAA);
    QCOMPARE(file.Frame(1)->ReadBytes(buffer.data()), 200);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer.data()), 200), content.mid(417));
    QCOMPARE(file.Frame(1)->Level(), 0);
}

void Mp3FileTest::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty") << "empty";
    QTest::newRow("text") << "text";
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("only an ID3v2 tag") << "tag";
    QTest::newRow("ID3v1 only") << "id3v1";
}

// Files without audio give an empty index and neutral answers, never a hang.
void Mp3FileTest::badInput()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path;
    if (kind == "empty")
        path = WriteTemp(dir, {});
    else if (kind == "text")
        path = WriteTemp(dir, QByteArray("This is not an MP3 file.\n").repeated(50));
    else if (kind == "missing")
        path = dir.filePath("nothing.mp3");
    else if (kind == "folder")
        path = dir.path();
    else if (kind == "fifo") {
        path = dir.filePath("pipe.mp3");
        QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    }
    else if (kind == "tag")
        path = WriteTemp(dir, Id3v2Tag(100));
    else
        path = WriteTemp(dir, QByteArray("TAG") + QByteArray(125, 'a'));
    CMp3File file(path.toStdString());
    if (kind == "missing" || kind == "folder" || kind == "fifo")
        QCOMPARE(file.Fd(), -1);
    // The reason is kept for the message that names it.
    if (kind == "missing")
        QCOMPARE(file.OpenError(), ENOENT);
    else if (kind == "folder")
        QCOMPARE(file.OpenError(), EISDIR);
    else if (kind == "fifo")
        QCOMPARE(file.OpenError(), FileAccess::kNotRegularFile);
    else
        QCOMPARE(file.OpenError(), 0);
    QVERIFY(file.AudioStart() >= 0 && file.AudioStart() <= QFileInfo(path).size());
    file.Scan();
    QCOMPARE(file.Count(), 0);
    QVERIFY(file.Frame(0) == nullptr);
    QVERIFY(file.Frame(-1) == nullptr);
    std::string text = "unchanged";
    QCOMPARE(file.FormatFrameTime(10, text), 0);
    QCOMPARE(text, std::string("unchanged"));
    file.PrecomputeLevels(5);
    QCOMPARE(file.MeasureLevel(0), 0);
    QCOMPARE(file.Id3v1Tag() != nullptr, kind == "id3v1");
}

void Mp3FileTest::formatFrameTime()
{
    QTemporaryDir dir;
    CMp3File file(WriteTemp(dir, Frames(2)).toStdString());
    file.Scan();
    file.Frame(0)->Length(true);
    std::string text;
    QCOMPARE(file.FormatFrameTime(1000, text), 15);
    QCOMPARE(text, std::string("0:0:26(fr=1000)"));
    QCOMPARE(file.FormatFrameTime(140000, text), 17);
    QCOMPARE(text, std::string("1:0:57(fr=140000)")); // 140000 * 1152 / 44100 = 3657.1 s
    // The 60-minute length: 137813 frames are 3600.01 s, never 0:59:xx.
    file.FormatFrameTime(137813, text);
    QCOMPARE(text, std::string("1:0:0(fr=137813)"));
    // 100 hours of frames: the product exceeds 32 bits.
    const int written = file.FormatFrameTime(100000000, text);
    QCOMPARE(text, std::string("725:37:24(fr=100000000)"));
    QCOMPARE(written, int(text.size()));
}

void Mp3FileTest::id3v1()
{
    QTemporaryDir dir;
    QByteArray block = QByteArray("TAG");
    block += QByteArray("Title exactly thirty bytes....");     // 30, no terminator
    block += QByteArray("Artist") + QByteArray(24, '\0');
    block += QByteArray("Album") + QByteArray(25, '\0');
    block += QByteArray("1999");
    block += QByteArray("Note") + QByteArray(24, '\0') + Bytes({0, 7}); // ID3v1.1 track 7
    block += Bytes({17});                                                // genre Rock
    QCOMPARE(block.size(), 128);
    const QString path = WriteTemp(dir, Frame417() + block);
    CMp3File file(path.toStdString());
    CId3v1Tag *tag = file.Id3v1Tag();
    QVERIFY(tag);
    QCOMPARE(QByteArray(tag->Title()), QByteArray("Title exactly thirty bytes...."));
    QCOMPARE(QByteArray(tag->Artist()), QByteArray("Artist"));
    QCOMPARE(QByteArray(tag->Year()), QByteArray("1999"));
    QCOMPARE(tag->Fields().comment, QByteArray("Note"));
    uint8_t out[128];
    QCOMPARE(tag->Serialize(out), 128);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 127), block.left(127));
    QCOMPARE(int(out[127]), 17); // the source's own genre byte (Rock) is kept

    // Asked again, the reader sees the file as it is now.
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(417 + 3);
        f.write("New");
        f.close();
    }
    QVERIFY(file.Id3v1Tag() == tag);
    QCOMPARE(QByteArray(tag->Title()).left(3), QByteArray("New"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(417);
        f.write("XAG"); // the last 128 bytes no longer start with "TAG"
        f.close();
    }
    QVERIFY(file.Id3v1Tag() == nullptr);
    QCOMPARE(QByteArray(tag->Title()).left(3), QByteArray("New")); // buffers keep their bytes

    // Shorter than 128 bytes: no tag.
    CMp3File small(WriteTemp(dir, QByteArray("TAG") + QByteArray(50, 'x'), "s.mp3").toStdString());
    QVERIFY(small.Id3v1Tag() == nullptr);
}

void Mp3FileTest::fixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("audioStart");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("infoFrame");
    QTest::addColumn<bool>("id3v1");

    QTest::newRow("44.1k CBR") << "mpeg1_44k_cbr128_stereo.mp3" << qint64(0) << 3 << 1 << 128000 << 44100 << 2 << 26 << false << false;
    QTest::newRow("48k CBR") << "mpeg1_48k_cbr128_stereo.mp3" << qint64(0) << 3 << 1 << 128000 << 48000 << 2 << 24 << false << false;
    QTest::newRow("32k CBR") << "mpeg1_32k_cbr128_stereo.mp3" << qint64(0) << 3 << 1 << 128000 << 32000 << 2 << 36 << false << false;
    QTest::newRow("MPEG-2 22.05k") << "mpeg2_22k_cbr64_mono.mp3" << qint64(0) << 2 << 1 << 64000 << 22050 << 1 << 26 << false << false;
    QTest::newRow("MPEG-2.5 8k") << "mpeg25_8k_cbr8_mono.mp3" << qint64(0) << 0 << 1 << 8000 << 8000 << 1 << 72 << false << false;
    QTest::newRow("VBR Xing") << "mpeg1_44k_vbr_xing.mp3" << qint64(0) << 3 << 1 << -1 << 44100 << 2 << -1 << true << false;
    QTest::newRow("CBR Info") << "mpeg1_44k_cbr128_info.mp3" << qint64(0) << 3 << 1 << 128000 << 44100 << 2 << 26 << true << false;
    QTest::newRow("ID3v2") << "id3v2_mpeg1_44k.mp3" << qint64(127) << 3 << 1 << 128000 << 44100 << 2 << 26 << false << false;
    QTest::newRow("stacked ID3v2") << "id3v2_stacked_mpeg1_44k.mp3" << qint64(142) << 3 << 1 << 128000 << 44100 << 2 << 26 << false << false;
    QTest::newRow("large ID3v2") << "id3v2_large_picture_mpeg1_44k.mp3" << qint64(12034) << 3 << 1 << 128000 << 44100 << 2 << 26 << false << false;
    QTest::newRow("ID3v1 GBK") << "id3v1_gbk_mpeg1_44k.mp3" << qint64(0) << 3 << 1 << 128000 << 44100 << 2 << 26 << false << true;
    QTest::newRow("silence") << "mpeg1_44k_silence.mp3" << qint64(0) << 3 << 1 << 128000 << 44100 << 2 << 26 << false << false;
    // Layer II, once read as false Layer III frames; free format, once as false MPEG-2.5 frames.
    QTest::newRow("Layer II") << "mpeg1_44k_layer2_stereo.mp2" << qint64(0) << 3 << 2 << 128000 << 44100 << 2 << 26 << false << false;
    QTest::newRow("free format") << "frames/free_format.mp3" << qint64(0) << 3 << 1 << 48000 << 32000 << 1 << 36 << true << false;
}

// Real encoder output: the frames tile the audio without gaps, and their number agrees with
// the frames that the mpg123 tool decodes (plus the Xing/Info frame, which yields no audio).
void Mp3FileTest::fixtures()
{
    QFETCH(QString, name);
    QFETCH(qint64, audioStart);
    QFETCH(int, version);
    QFETCH(int, layer);
    QFETCH(int, bitrate);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, ms);
    QFETCH(bool, infoFrame);
    QFETCH(bool, id3v1);
    const QString path = Fixture(name.toUtf8().constData());
    CMp3File file(path.toStdString());
    QCOMPARE(file.AudioStart(), audioStart);
    file.Scan();
    QVERIFY(file.Count() > 0);
    CMp3Frame *first = file.Frame(0);
    QCOMPARE(first->FrameStart(), audioStart);
    QCOMPARE(first->Version(), version);
    QCOMPARE(first->Layer(), layer);
    if (bitrate > 0)
        QCOMPARE(first->Bitrate(), bitrate);
    QCOMPARE(first->SampleRate(), sampleRate);
    QCOMPARE(first->Channels(), channels);
    first->Length(true);
    if (ms > 0)
        QCOMPARE(first->MsPerFrame(), ms);
    QCOMPARE(file.Id3v1Tag() != nullptr, id3v1);

    int64_t end = audioStart;
    for (int i = 0; i < file.Count(); ++i) {
        QCOMPARE(file.Frame(i)->FrameStart(), end);
        end += file.Frame(i)->Length(true);
    }
    QCOMPARE(end, file.FileSize() - (id3v1 ? 128 : 0));

    const QByteArray reference = Mpg123Decode(path);
    if (reference.isEmpty()) {
        if (InCi())
            QFAIL("the mpg123 tool is needed");
        QSKIP("the mpg123 tool is missing");
    }
    const int perFrame = (version == 3 || layer == 2 ? 1152 : 576) * channels * 2;
    QCOMPARE(reference.size() % perFrame, 0);
    QCOMPARE(file.Count(), int(reference.size() / perFrame) + (infoFrame ? 1 : 0));
}

// Two seconds of 16-bit stereo PCM at 44.1 kHz: two tones and noise, as music gives, whose
// bytes hold many MPEG header look-alikes.
static QByteArray Pcm()
{
    QByteArray pcm;
    uint32_t seed = 1;
    for (int n = 0; n < 2 * 44100; ++n) {
        for (int channel = 0; channel < 2; ++channel) {
            seed = seed * 1103515245u + 12345u;
            const double t = double(n) / 44100.0;
            const double v = 11000.0 * std::sin(2 * M_PI * (440.0 + 110 * channel) * t)
                + 7000.0 * std::sin(2 * M_PI * 1234.5 * t) + double(int(seed >> 16) % 6001 - 3000);
            const int16_t sample = int16_t(std::clamp(v, -32768.0, 32767.0));
            pcm.append(reinterpret_cast<const char *>(&sample), 2);
        }
    }
    return pcm;
}

static QByteArray WavHeader(int dataBytes)
{
    auto le32 = [](int v) { return Bytes({v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >> 24) & 255}); };
    return QByteArray("RIFF") + le32(dataBytes + 36) + QByteArray("WAVEfmt ") + le32(16)
        + Bytes({1, 0, 2, 0}) + le32(44100) + le32(44100 * 4) + Bytes({4, 0, 16, 0})
        + QByteArray("data") + le32(dataBytes);
}

void Mp3FileTest::otherFormats_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal");

    const QByteArray pcm = Pcm();
    QTest::newRow("WAV") << WavHeader(int(pcm.size())) + pcm
                         << "不是 MP3 文件：这是一个 WAV（RIFF）文件";
    // The same samples without the header: no container to name, and no stream of chained
    // frames in them either.
    QTest::newRow("PCM without a header") << pcm << "";
    QTest::newRow("FLAC") << QByteArray("fLaC\0\0\0\x22", 8) + pcm.left(20000)
                          << "不是 MP3 文件：这是一个 FLAC 文件";
    QTest::newRow("Ogg behind an ID3v2 tag") << Id3v2Tag(40) + QByteArray("OggS\0\x02", 6)
                                                    + Frames(3)
                                             << "不是 MP3 文件：这是一个 Ogg 文件";
    QTest::newRow("MPEG audio in a WAV file") << WavHeader(417 * 4) + Frames(4)
                                              << "不是 MP3 文件：这是一个 WAV（RIFF）文件";
}

// A file of another format opens (it is a regular file) but is refused with the reason and
// gives no frames; no false frames come from the samples of raw PCM.
void Mp3FileTest::otherFormats()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    CMp3File file(WriteTemp(dir, content).toStdString());
    QVERIFY(file.Fd() >= 0);
    QCOMPARE(file.OpenError(), 0);
    QCOMPARE(QString::fromStdString(file.Refusal()), refusal);
    QCOMPARE(QString::fromStdString(file.OpenErrorText()), refusal);
    QVERIFY(file.Scan());
    QCOMPARE(file.Count(), 0);
}

// A sparse file with frames behind 2 GiB and 4 GiB: the search, the index and the reads keep
// exact 64-bit offsets. (The cursor is placed near them; scanning the holes would take long.)
void Mp3FileTest::beyond4GiB()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.mp3");
    const int64_t at2 = (int64_t(1) << 31) + 77;
    const int64_t at4 = (int64_t(1) << 32) + 1234;
    {
        const int fd = open(path.toLocal8Bit().constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        // Three frames before a hole (a stream needs them), two at the end of the file.
        const QByteArray f = Frames(2);
        const QByteArray f3 = Frames(3);
        const bool ok = pwrite(fd, f.constData(), size_t(f.size()), 0) == f.size()
                        && pwrite(fd, f3.constData(), size_t(f3.size()), at2) == f3.size()
                        && pwrite(fd, f.constData(), size_t(f.size()), at4) == f.size();
        close(fd);
        if (!ok)
            QSKIP("the temporary folder cannot hold a sparse 4 GiB file");
    }
    CMp3File file(path.toStdString());
    QCOMPARE(file.FileSize(), at4 + 834);
    CMp3Frame &cursor = file.Cursor();
    cursor.SeekTo(at2 - 5000);
    QVERIFY(cursor.FindHeader());
    QCOMPARE(cursor.FrameStart(), at2);
    file.AddFrame(cursor);
    QVERIFY(cursor.Next());
    QCOMPARE(cursor.FrameStart(), at2 + 417);
    cursor.SeekTo(at4 - 70000); // across a refill of the read-ahead window
    QVERIFY(cursor.FindHeader());
    QCOMPARE(cursor.FrameStart(), at4);
    file.AddFrame(cursor);
    QVERIFY(cursor.Next());
    file.AddFrame(cursor);
    QVERIFY(!cursor.Next());
    QCOMPARE(file.Frame(2)->FrameStart(), at4 + 417);
    std::vector<uint8_t> bytes(417);
    QCOMPARE(file.Frame(2)->ReadBytes(bytes.data()), 417);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes.data()), 4),
             Bytes({0xFF, 0xFB, 0x90, 0x64}));
    QCOMPARE(file.Frame(2)->Level(), 0); // a body of zeros decodes to silence or nothing
}

// A real stream written across the 4 GiB mark of a sparse file: every entry keeps its 64-bit
// offset, its header and its level, exactly as in the stream scanned on its own.
void Mp3FileTest::realStreamAcross4GiB()
{
    const QByteArray stream = ReadAll(Fixture("mpeg1_44k_vbr_xing.mp3"));
    QVERIFY(stream.size() > 10000);
    QTemporaryDir dir;
    const QString alone = WriteTemp(dir, stream, QStringLiteral("alone.mp3"));
    const QString path = dir.filePath("sparse.mp3");
    const int64_t at = (int64_t(1) << 32) - stream.size() / 2; // the stream straddles 4 GiB
    {
        const int fd = open(path.toLocal8Bit().constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const bool ok = pwrite(fd, stream.constData(), size_t(stream.size()), at) == stream.size();
        close(fd);
        if (!ok)
            QSKIP("the temporary folder cannot hold a sparse 4 GiB file");
    }
    CMp3File reference(alone.toStdString());
    reference.Scan();
    reference.PrecomputeLevels(1);

    CMp3File file(path.toStdString());
    CMp3Frame &cursor = file.Cursor();
    cursor.SeekTo(at - 3000); // the hole before it holds only zeros
    QVERIFY(cursor.FindHeader());
    do
        file.AddFrame(cursor);
    while (cursor.Next());
    QCOMPARE(file.Count(), reference.Count());
    bool beyond = false;
    for (int i = 0; i < file.Count(); ++i) {
        CMp3Frame *f = file.Frame(i);
        CMp3Frame *r = reference.Frame(i);
        QCOMPARE(f->FrameStart(), at + r->FrameStart());
        QCOMPARE(f->HeaderWord(), r->HeaderWord());
        QCOMPARE(f->StoredLength(), r->StoredLength());
        QCOMPARE(f->Index(), i);
        beyond = beyond || f->FrameStart() > (int64_t(1) << 32);
    }
    QVERIFY(beyond);
    // On demand, out of order, and in the background on several threads.
    for (int i = file.Count() - 1; i >= 0; i -= 3)
        QCOMPARE(file.Frame(i)->Level(), reference.Frame(i)->Level());
    file.StartBackgroundLevels(1);
    QTRY_VERIFY(file.BackgroundLevels()->Finished());
    for (int i = 0; i < file.Count(); ++i)
        QCOMPARE(file.Frame(i)->Level(), reference.Frame(i)->Level());
}

// The progress report of the scan comes with growing offsets; false stops it with the frames
// found so far, and a later scan builds the whole index again.
void Mp3FileTest::scanStopsWhenAsked()
{
    QTemporaryDir dir;
    const QString path = WriteTemp(dir, Frames(20000));
    CMp3File file(path.toStdString());
    std::vector<int64_t> offsets;
    QVERIFY(!file.Scan([&offsets](int64_t offset) {
        offsets.push_back(offset);
        return offsets.size() < 2;
    }));
    QCOMPARE(offsets.size(), size_t(2));
    QVERIFY(offsets[0] > 0 && offsets[1] > offsets[0]);
    QVERIFY(file.Count() < 20000);
    QCOMPARE(file.Frame(file.Count() - 1)->FrameStart(), int64_t(file.Count() - 1) * 417);
    file.ClearFrames();
    QVERIFY(file.Scan([](int64_t) { return true; }));
    QCOMPARE(file.Count(), 20000);
    QCOMPARE(file.Frame(19999)->FrameStart(), int64_t(19999) * 417);
}

// An index entry is 32 bytes; it answers every field from its header word, and a frame made on
// its own is never taken for an entry of the file.
void Mp3FileTest::compactEntries()
{
    QCOMPARE(int(sizeof(CMp3Frame)), 32);
    QTemporaryDir dir;
    const QByteArray h = Bytes({0xFF, 0xFA, 0x92, 0xCF}); // CRC, padding, mono, emphasis 3
    const QByteArray frames = FrameBytes({0xFF, 0xFA, 0x92, 0xCF}, 418).repeated(3);
    CMp3File file(WriteTemp(dir, frames).toStdString());
    file.Scan();
    QCOMPARE(file.Count(), 3);
    CMp3Frame *f = file.Frame(2);
    QCOMPARE(f->HeaderWord(), 0xFFFA92CFu);
    QCOMPARE(f->Version(), 3);
    QCOMPARE(f->Layer(), 1);
    QCOMPARE(f->Protection(), 0);
    QCOMPARE(f->BitrateIndex(), 9);
    QCOMPARE(f->SampleRateIndex(), 0);
    QCOMPARE(f->Padding(), 1);
    QCOMPARE(f->Private(), 0);
    QCOMPARE(f->ChannelMode(), 3);
    QCOMPARE(f->ModeExtension(), 0);
    QCOMPARE(f->Copyright(), 1);
    QCOMPARE(f->Original(), 1);
    QCOMPARE(f->Emphasis(), 3);
    QCOMPARE(f->Length(true), 418);
    QCOMPARE(f->MsPerFrame(), 26);
    QCOMPARE(f->ReadPosition(), int64_t(2 * 418 + 4));
    QCOMPARE(f->Index(), 2);
    QVERIFY(!f->HasLevel());
    f->SetLevel(32768);
    QCOMPARE(f->Level(), 32768);
    f->SetLevel(-1);
    QVERIFY(!f->HasLevel());
    CMp3Frame own(&file);
    own.SetHeader(reinterpret_cast<const uint8_t *>(h.constData()));
    QCOMPARE(own.Index(), -1);
    QCOMPARE(file.IndexOf(&own), -1);
    QCOMPARE(file.Cursor().Index(), -1);
}

QTEST_GUILESS_MAIN(Mp3FileTest)
#include "tst_mp3file.moc"
