// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's engine: frame scan, time texts, range cut, splits and merge on fixtures and on files
// built byte by byte here.
#include "BatchTexts.h"
#include "CBatchSplit.h"
#include "CCutRange.h"
#include "CFileHandle.h"
#include "CFileSplitter.h"
#include "CMerger.h"
#include "CMp3FileInfo.h"
#include "CPartSize.h"
#include "CTimeText.h"
#include "RecordingSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no padding: 417 bytes, 0.0260625 s by its bitrate.
constexpr uint32_t kMpeg1Header = 0xFFFB9000u;
constexpr int kMpeg1Length = 417;

QByteArray Frame(uint32_t header, int length)
{
    QByteArray f(length, '\0');
    f[0] = char(header >> 24);
    f[1] = char(header >> 16);
    f[2] = char(header >> 8);
    f[3] = char(header);
    return f;
}

QByteArray Frames(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += Frame(kMpeg1Header, kMpeg1Length);
    return out;
}

QByteArray Id3v2(int bodySize)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag += char((bodySize >> 21) & 127);
    tag += char((bodySize >> 14) & 127);
    tag += char((bodySize >> 7) & 127);
    tag += char(bodySize & 127);
    return tag + QByteArray(bodySize, '\0');
}

// Bytes 0..n-1 with a pattern that differs at every offset inside a 1024-byte block.
QByteArray Pattern(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

// The same with a frame header every 512 bytes, so that every block holds one and the engine,
// which writes nothing without audio, takes the bytes for MP3 frames.
QByteArray FramePattern(int n)
{
    QByteArray b = Pattern(n);
    const QByteArray header = Frame(kMpeg1Header, 4);
    for (int i = 0; i + 4 <= n; i += 512)
        b.replace(i, 4, header);
    return b;
}

std::string Std(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString Fixture(const char *name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QLatin1String(name);
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs `operation` on a thread of its own and tells whether it came back by itself. An open that
// waits on the named pipe `fifo` for the other end is released by both ends opened here (the
// operation then returns, and the test fails on the false result).
bool ReturnsOnPipe(const QString &fifo, const std::function<void()> &operation)
{
    std::future<void> done = std::async(std::launch::async, operation);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
        return true;
    const QByteArray name = QFile::encodeName(fifo);
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer); // a released reader then meets the end of the pipe
    done.wait();
    if (reader >= 0)
        ::close(reader);
    return false;
}

} // namespace

class TestBatchEngine final : public QObject
{
    Q_OBJECT

private slots:
    void scanFixtures_data();
    void scanFixtures();
    void scanBytes_data();
    void scanBytes();
    void bitrateTables();
    void timeFromMilliseconds_data();
    void timeFromMilliseconds();
    void timeToHundredths_data();
    void timeToHundredths();
    void cutOffsets_data();
    void cutOffsets();
    void cutRefusals();
    void splitSizes_data();
    void splitSizes();
    void splitSecondTimeIntoSameFolder();
    void splitNeverReplacesFileStillToRead();
    void batchLoop();
    void partSizes();
    void merge();
    void mergeRefusals();
    void openRefusesPipesAndFolders();
    void operationsReturnOnPipe();
};

void TestBatchEngine::scanFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<uint>("duration");
    QTest::addColumn<qulonglong>("headers");
    // CBR durations are size x 8 / bitrate: every frame adds its length over its bitrate.
    QTest::newRow("cbr 44.1k") << Fixture("mpeg1_44k_cbr128_stereo.mp3") << 154u << 59ull;
    QTest::newRow("cbr 48k") << Fixture("mpeg1_48k_cbr128_stereo.mp3") << 103u << 43ull;
    QTest::newRow("cbr 32k") << Fixture("mpeg1_32k_cbr128_stereo.mp3") << 104u << 29ull;
    QTest::newRow("cbr with Info frame") << Fixture("mpeg1_44k_cbr128_info.mp3") << 156u << 60ull;
    QTest::newRow("vbr with Xing frame") << Fixture("mpeg1_44k_vbr_xing.mp3") << 156u << 60ull;
    QTest::newRow("mpeg-2 22k") << Fixture("mpeg2_22k_cbr64_mono.mp3") << 156u << 60ull;
    QTest::newRow("mpeg-2.5 8k") << Fixture("mpeg25_8k_cbr8_mono.mp3") << 316u << 44ull;
    QTest::newRow("id3v1 at the end") << Fixture("id3v1_gbk_mpeg1_44k.mp3") << 154u << 59ull;
    QTest::newRow("id3v2 small") << Fixture("id3v2_mpeg1_44k.mp3") << 154u << 59ull;
    QTest::newRow("id3v2 stacked") << Fixture("id3v2_stacked_mpeg1_44k.mp3") << 154u << 59ull;
    // 12000 bytes of header look-alikes in a picture: measured from behind the tag.
    QTest::newRow("id3v2 large picture") << Fixture("id3v2_large_picture_mpeg1_44k.mp3") << 154u << 59ull;
    QTest::newRow("missing file") << Fixture("no-such-file.mp3") << 0u << 0ull;
}

void TestBatchEngine::scanFixtures()
{
    QFETCH(QString, file);
    QFETCH(uint, duration);
    QFETCH(qulonglong, headers);
    CMp3FileInfo info;
    info.Scan(Std(file));
    QCOMPARE(info.Duration(), duration);
    QCOMPARE(qulonglong(info.HeaderCount()), headers);
}

void TestBatchEngine::scanBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("duration");
    QTest::addColumn<qulonglong>("headers");
    const QByteArray ten = Frames(10);   // 10 x 0.0260625 s
    QTest::newRow("frames only") << ten << 26u << 10ull;
    QTest::newRow("no frame") << QByteArray(5000, 'x') << 0u << 0ull;
    QTest::newRow("empty") << QByteArray() << 0u << 0ull;
    QTest::newRow("three bytes") << QByteArray("\xFF\xFB\x90", 3) << 0u << 0ull;
    // The first word and the words after up to 10000 one-byte steps are examined.
    QTest::newRow("gap of 10000") << QByteArray(10000, '\0') + ten << 26u << 10ull;
    QTest::newRow("gap of 10001") << QByteArray(10001, '\0') + ten << 0u << 0ull;
    QTest::newRow("gap between frames") << Frames(5) + QByteArray(9000, '\0') + Frames(5) << 26u << 10ull;
    QTest::newRow("id3v2 of 20000 bytes") << Id3v2(20000) + ten << 26u << 10ull;
    // A tag that claims more bytes than the file holds is not skipped.
    QTest::newRow("id3v2 too long") << QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + ten << 26u << 10ull;
    // Later headers are read with the first header's version and layer: an MPEG-2 look-alike
    // of 417 bytes still counts as an MPEG-1 frame of 417 bytes.
    QByteArray mixed;
    for (int i = 0; i < 5; ++i)
        mixed += Frame(kMpeg1Header, kMpeg1Length) + Frame(0xFFF39000u, kMpeg1Length);
    QTest::newRow("mixed versions") << mixed << 26u << 10ull;
    // Index 15 (-1) and free format (0) are counted but add no time; the search goes on behind
    // their 4 header bytes.
    const QByteArray one = Frame(kMpeg1Header, kMpeg1Length);
    QTest::newRow("bitrate index 15") << one + Frame(0xFFFBF000u, kMpeg1Length) + one << 5u << 3ull;
    QTest::newRow("free format") << one + Frame(0xFFFB0000u, kMpeg1Length) + one << 5u << 3ull;
    // Sample rate index 3 ends the scan; that header is not counted.
    QTest::newRow("sample rate index 3") << one + Frame(0xFFFB9C00u, kMpeg1Length) + one << 2u << 1ull;
    QTest::newRow("reserved version first") << Frame(0xFFEB9000u, kMpeg1Length) + ten << 0u << 0ull;
}

void TestBatchEngine::scanBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(uint, duration);
    QFETCH(qulonglong, headers);
    CMp3FileInfo info;
    info.ScanBytes(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    QCOMPARE(info.Duration(), duration);
    QCOMPARE(qulonglong(info.HeaderCount()), headers);

    // The same bytes through a file give the same result.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.mp3"));
    Write(path, bytes);
    CMp3FileInfo fromFile;
    fromFile.Scan(Std(path));
    QCOMPARE(fromFile.Duration(), duration);
    QCOMPARE(fromFile.HeaderCount(), info.HeaderCount());
}

void TestBatchEngine::bitrateTables()
{
    using I = CMp3FileInfo;
    for (int v : { I::Mpeg1, I::Mpeg2, I::Mpeg25 }) {
        for (int l : { I::Layer1, I::Layer2, I::Layer3 }) {
            QCOMPARE(I::BitrateKbps(v, l, 0), 0);
            QCOMPARE(I::BitrateKbps(v, l, 15), -1);
        }
    }
    QCOMPARE(I::BitrateKbps(I::Mpeg1, I::Layer1, 14), 448);
    QCOMPARE(I::BitrateKbps(I::Mpeg1, I::Layer2, 14), 384);
    QCOMPARE(I::BitrateKbps(I::Mpeg1, I::Layer3, 14), 320);
    QCOMPARE(I::BitrateKbps(I::Mpeg1, I::Layer3, 9), 128);
    QCOMPARE(I::BitrateKbps(I::Mpeg2, I::Layer1, 14), 256);
    QCOMPARE(I::BitrateKbps(I::Mpeg2, I::Layer2, 1), 8);
    QCOMPARE(I::BitrateKbps(I::Mpeg25, I::Layer3, 14), 160);
    QCOMPARE(I::SampleRateHz(I::Mpeg1, 1), 48000);
    QCOMPARE(I::SampleRateHz(I::Mpeg2, 2), 16000);
    QCOMPARE(I::SampleRateHz(I::Mpeg25, 0), 11025);
    QCOMPARE(I::SampleRateHz(I::Mpeg1, 3), 0);
    QCOMPARE(I::SampleRateHz(I::VersionReserved, 0), 0);
    QCOMPARE(I::FrameLength(I::Mpeg1, I::Layer1, 32, 44100, 1), 36);    // (8 + 1) x 4
    QCOMPARE(I::FrameLength(I::Mpeg1, I::Layer3, 128, 44100, 1), 418);
    QCOMPARE(I::FrameLength(I::Mpeg2, I::Layer2, 64, 22050, 0), 417);   // Layer II: 144000
    QCOMPARE(I::FrameLength(I::Mpeg2, I::Layer3, 64, 22050, 0), 208);   // Layer III: 72000
}

void TestBatchEngine::timeFromMilliseconds_data()
{
    QTest::addColumn<qulonglong>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0ull << "00:00:00.00";
    QTest::newRow("61.23 s") << 61230ull << "00:01:01.23";
    QTest::newRow("hundredths truncated") << 61239ull << "00:01:01.23";
    QTest::newRow("one and a half hours") << 5400000ull << "01:30:00.00";
    QTest::newRow("minutes within the hour") << 7199990ull << "01:59:59.99";
    QTest::newRow("over 99 hours") << 360000000ull << "100:00:00.00";
}

void TestBatchEngine::timeFromMilliseconds()
{
    QFETCH(qulonglong, ms);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(CTimeText::FromMilliseconds(ms)), text);
}

void TestBatchEngine::timeToHundredths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("hundredths");
    QTest::newRow("zero") << "00:00:00.00" << 0u;
    QTest::newRow("one and a half hours") << "01:30:00.00" << 540000u;
    QTest::newRow("61.23 s") << "00:01:01.23" << 6123u;
    QTest::newRow("0.29 s stays 29") << "00:00:00.29" << 29u;
    QTest::newRow("every hundredth round trip") << "00:00:59.57" << 5957u;
    QTest::newRow("hours only") << "02" << 720000u;
    QTest::newRow("hours and minutes") << "00:05" << 30000u;
    QTest::newRow("seconds without hundredths") << "00:00:07" << 700u;
    QTest::newRow("empty") << "" << 0u;
    QTest::newRow("letters") << "ab:cd:ef.gh" << 0u;
    QTest::newRow("leading digits only") << "1x:2y:3.5z" << 372350u;
    QTest::newRow("negative") << "-1:00:00.00" << 0u;
}

void TestBatchEngine::timeToHundredths()
{
    QFETCH(QString, text);
    QFETCH(uint, hundredths);
    QCOMPARE(CTimeText::ToHundredths(text.toStdString()), hundredths);
}

void TestBatchEngine::cutOffsets_data()
{
    // Source of 102400 bytes over a duration of 102400 hundredths: B = S and L = E - S in bytes.
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::newRow("B = 1000 starts at 1024") << 1000u << 3048u << 1024 << 2048;
    QTest::newRow("B = 1024 starts at 1024") << 1024u << 3072u << 1024 << 2048;
    QTest::newRow("length rounded up") << 0u << 1500u << 0 << 2048;
    QTest::newRow("end before start: to the end") << 5000u << 0u << 5120 << 102400 - 5120;
    QTest::newRow("end beyond the duration") << 101000u << 200000u << 101376 << 1024;
    // Ranges that hold no frame are refused (-1) instead of giving an empty output.
    QTest::newRow("end equal start, B > 0: refused") << 5000u << 5000u << 0 << -1;
    QTest::newRow("end equal start, B = 0: refused") << 0u << 0u << 0 << -1;
    QTest::newRow("start at the duration: refused") << 102400u << 0u << 0 << -1;
    QTest::newRow("start beyond the duration: refused") << 110000u << 120000u << 0 << -1;
}

void TestBatchEngine::cutOffsets()
{
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(int, from);
    QFETCH(int, length);
    QTemporaryDir dir;
    const QByteArray source = FramePattern(102400);
    const QString src = dir.filePath(QStringLiteral("src.mp3"));
    Write(src, source);
    CutRequest r;
    r.sourcePath = Std(src);
    r.sourceSize = uint64_t(source.size());
    r.duration = 102400;
    r.start = start;
    r.end = end;
    r.outputFolder = Std(dir.filePath(QStringLiteral("out")));
    RecordingSink sink;
    if (length < 0) {
        QVERIFY(!CCutRange::Run(r, sink));
        QCOMPARE(sink.LastText(), std::string(BatchTexts::RangeNoAudio));
        QVERIFY(sink.messages.back().failure == BatchFailure::NoAudio);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out/Cut_src.mp3"))));
        return;
    }
    QVERIFY(CCutRange::Run(r, sink));
    QCOMPARE(sink.LastText(), std::string(BatchTexts::CutDone));
    QCOMPARE(sink.messages.back().caption, std::string(BatchTexts::CaptionDone));
    QVERIFY(sink.messages.back().icon == BatchIcon::Information);
    QCOMPARE(sink.ranges.back(), std::make_pair(0, 1));
    QCOMPARE(sink.positions.back(), 1);
    QCOMPARE(Read(dir.filePath(QStringLiteral("out/Cut_src.mp3"))), source.mid(from, length));
}

void TestBatchEngine::cutRefusals()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a.mp3"));
    Write(src, Frames(20));
    CutRequest r;
    r.sourcePath = Std(src);
    r.sourceSize = 20 * kMpeg1Length;
    r.duration = 52;
    r.end = 10;
    const auto run = [&r]() {
        RecordingSink sink;
        CCutRange::Run(r, sink);
        return sink.messages.size() == 1 && sink.messages[0].caption == BatchTexts::CaptionError
                && sink.messages[0].icon == BatchIcon::Error
            ? sink.messages[0].text
            : std::string("<unexpected>");
    };
    QCOMPARE(run(), std::string(BatchTexts::OutputFolderEmpty));

    r.outputFolder = Std(dir.path());
    r.sourcePath = Std(dir.filePath(QStringLiteral("missing.mp3")));
    QCOMPARE(run(), std::string(BatchTexts::SourceReadError));
    r.sourcePath.clear();
    QCOMPARE(run(), std::string(BatchTexts::SourceReadError));

    // No frame found: no proportion to take, refused instead of dividing by zero.
    r.sourcePath = Std(src);
    r.duration = 0;
    QCOMPARE(run(), std::string(BatchTexts::CutNoDuration));

    // "Cut_a.mp3" in the output folder is the source itself (a link): refused, source kept.
    r.duration = 52;
    QDir(dir.path()).mkdir(QStringLiteral("links"));
    QVERIFY(QFile::link(src, dir.filePath(QStringLiteral("links/Cut_a.mp3"))));
    r.outputFolder = Std(dir.filePath(QStringLiteral("links")));
    QCOMPARE(run(), std::string(BatchTexts::CutOverSource));
    QCOMPARE(Read(src), Frames(20));

    // The output file cannot be created: a folder stands in its place.
    QDir(dir.path()).mkpath(QStringLiteral("blocked/Cut_a.mp3"));
    r.outputFolder = Std(dir.filePath(QStringLiteral("blocked")));
    QCOMPARE(run(), std::string(BatchTexts::CutTargetError));

    // Missing folders are created, nested too.
    r.outputFolder = Std(dir.filePath(QStringLiteral("x/y/z")));
    RecordingSink sink;
    QVERIFY(CCutRange::Run(r, sink));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("x/y/z/Cut_a.mp3"))));
}

void TestBatchEngine::splitSizes_data()
{
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<qulonglong>("partSize");
    QTest::addColumn<QList<int>>("parts");
    QTest::newRow("exact multiple: no empty last part") << 3 * 4096 << 4096ull << QList<int> { 4096, 4096, 4096 };
    // Nothing without audio is written: an empty source is refused (no parts).
    QTest::newRow("empty source: refused") << 0 << 4096ull << QList<int> {};
    QTest::newRow("rounded up to 4096") << 20000 << 5000ull << QList<int> { 8192, 8192, 3616 };
    QTest::newRow("whole megabytes") << 2500000 << 1048576ull << QList<int> { 1048576, 1048576, 402848 };
    QTest::newRow("smaller than a part") << 100 << 1048576ull << QList<int> { 100 };
}

void TestBatchEngine::splitSizes()
{
    QFETCH(int, sourceSize);
    QFETCH(qulonglong, partSize);
    QFETCH(QList<int>, parts);
    QTemporaryDir dir;
    const QByteArray source = FramePattern(sourceSize);
    const QString src = dir.filePath(QStringLiteral("song.mp3"));
    Write(src, source);
    CFileSplitter splitter;
    RecordingSink sink;
    if (parts.isEmpty()) {
        QVERIFY(!splitter.Split(Std(dir.filePath(QStringLiteral("parts"))), Std(src), partSize, sink));
        QCOMPARE(sink.LastText(), std::string(BatchTexts::SourceNoAudio));
        QVERIFY(sink.messages.back().failure == BatchFailure::NoAudio);
        QVERIFY(!splitter.StopsBatch());
        QVERIFY(QDir(dir.filePath(QStringLiteral("parts"))).isEmpty());
        return;
    }
    QVERIFY(splitter.Split(Std(dir.filePath(QStringLiteral("parts"))), Std(src), partSize, sink));
    QVERIFY(sink.messages.empty());
    QCOMPARE(splitter.Written().size(), size_t(parts.size()));
    QByteArray joined;
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray part = Read(dir.filePath(QStringLiteral("parts/%1__song.mp3").arg(i + 1)));
        QCOMPARE(part.size(), parts[i]);
        joined += part;
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("parts/%1__song.mp3").arg(parts.size() + 1))));
    QCOMPARE(joined, source);
}

void TestBatchEngine::splitSecondTimeIntoSameFolder()
{
    // A finer split first, then a coarser one: parts of the same numbers are replaced, the
    // higher-numbered parts of the first split stay.
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("s.mp3"));
    Write(src, FramePattern(3 * 4096));
    CFileSplitter splitter;
    RecordingSink sink;
    const std::string out = Std(dir.filePath(QStringLiteral("o")));
    splitter.Split(out, Std(src), 4096, sink);
    splitter.Split(out, Std(src), 8192, sink);
    QVERIFY(sink.messages.empty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("o/4__s.mp3"))));
    const QList<int> sizes { 8192, 4096, 4096 };
    for (int i = 0; i < sizes.size(); ++i)
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("o/%1__s.mp3").arg(i + 1))).size(), qint64(sizes[i]));
}

void TestBatchEngine::splitNeverReplacesFileStillToRead()
{
    // Splitting a.mp3 into its own folder would replace 1__a.mp3, the next file of the batch:
    // a.mp3 is refused untouched, 1__a.mp3 is still split, and the batch ends with the report
    // that names a.mp3.
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mp3"));
    const QString next = dir.filePath(QStringLiteral("1__a.mp3"));
    Write(a, FramePattern(10000));
    Write(next, Frames(12));
    CFileSplitter splitter;
    RecordingSink sink;
    BatchSplitResult result;
    QVERIFY(!CBatchSplit::Run({ Std(a), Std(next) }, Std(dir.path()), 4096, false, splitter, sink, {}, &result));
    QCOMPARE(sink.messages.size(), size_t(2));
    QVERIFY(sink.messages[0].text.rfind(BatchTexts::SplitOverSource, 0) == 0);
    QCOMPARE(sink.messages[0].caption, std::string(BatchTexts::CaptionFailed));
    QVERIFY(sink.messages[0].ownerless);
    QVERIFY(sink.messages[1].failure == BatchFailure::Incomplete);
    QCOMPARE(sink.messages[1].files, std::vector<std::string> { Std(a) });
    QCOMPARE(result.failed, std::vector<std::string> { Std(a) });
    QCOMPARE(Read(next), Frames(12));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("2__a.mp3"))));
    QCOMPARE(Read(dir.filePath(QStringLiteral("1__1__a.mp3"))), Frames(12).left(4096));
}

void TestBatchEngine::batchLoop()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mp3"));
    Write(a, FramePattern(5000));
    CFileSplitter splitter;
    {
        // An empty list writes nothing and still reports the end.
        RecordingSink sink;
        CBatchSplit::Run({}, Std(dir.filePath(QStringLiteral("o1"))), 4096, true, splitter, sink);
        QCOMPARE(sink.LastText(), std::string(BatchTexts::CutDone));
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.ranges.back(), std::make_pair(0, 0));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("o1"))));
    }
    {
        // A missing file fails alone (ownerless box), the loop goes on, and the batch ends with
        // the report that names it instead of the done message.
        RecordingSink sink;
        const std::string missing = Std(dir.filePath(QStringLiteral("missing.mp3")));
        QVERIFY(!CBatchSplit::Run({ missing, Std(a) }, Std(dir.filePath(QStringLiteral("o2"))), 4096, true, splitter, sink));
        QCOMPARE(sink.messages.size(), size_t(2));
        QCOMPARE(sink.messages[0].text, std::string(BatchTexts::SplitSourceError));
        QCOMPARE(sink.messages[0].caption, std::string(BatchTexts::CaptionFailed));
        QVERIFY(sink.messages[0].ownerless && sink.messages[0].icon == BatchIcon::Error);
        QVERIFY(sink.messages[1].failure == BatchFailure::Incomplete);
        QCOMPARE(sink.messages[1].files, std::vector<std::string> { missing });
        QCOMPARE(sink.ranges.back(), std::make_pair(0, 2));
        QCOMPARE(sink.positions, (std::vector<int> { 0, 1, 2 }));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("o2/2__a.mp3"))).size(), qint64(5000 - 4096));
        QCOMPARE(splitter.SourcePath(), Std(a));
    }
    {
        // A part that cannot be created: "目标文件出错" without icon.
        QDir(dir.path()).mkpath(QStringLiteral("o3/1__a.mp3"));
        RecordingSink sink;
        splitter.Split(Std(dir.filePath(QStringLiteral("o3"))), Std(a), 4096, sink);
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.messages[0].text, std::string(BatchTexts::SplitTargetError));
        QVERIFY(sink.messages[0].icon == BatchIcon::None);
    }
}

void TestBatchEngine::partSizes()
{
    QCOMPARE(CPartSize::FromMegabytes(3), 3145728ull);
    QCOMPARE(CPartSize::FromMegabytes(1000), 1048576000ull);
    QCOMPARE(CPartSize::FromSeconds(30, 60, 1000), 500ull);
    QCOMPARE(CPartSize::FromSeconds(7, 3, 1000), 2333ull);
    QCOMPARE(CPartSize::FromSeconds(0, 60, 1000), 0ull);
    QCOMPARE(CPartSize::FromSeconds(10, 0, 1000), 0ull);
}

void TestBatchEngine::merge()
{
    QTemporaryDir dir;
    const QByteArray one = FramePattern(150000), two = Frames(1), three = FramePattern(102400);
    Write(dir.filePath(QStringLiteral("1.mp3")), one);
    Write(dir.filePath(QStringLiteral("2.mp3")), two);
    Write(dir.filePath(QStringLiteral("3.mp3")), three);
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const std::string out = Std(dir.filePath(QStringLiteral("out")));
    {
        RecordingSink sink;
        QVERIFY(CMerger::Run({ Std(dir.filePath(QStringLiteral("3.mp3"))), Std(dir.filePath(QStringLiteral("1.mp3"))),
                               Std(dir.filePath(QStringLiteral("2.mp3"))), Std(dir.filePath(QStringLiteral("1.mp3"))) },
                             out, sink));
        QCOMPARE(sink.LastText(), std::string(BatchTexts::MergeDone));
        QCOMPARE(sink.positions, (std::vector<int> { 1, 2, 3, 4 }));
        QCOMPARE(Read(dir.filePath(QStringLiteral("out/merge.mp3"))), three + one + two + one);
    }
    {
        // An empty list is refused: no output without audio.
        RecordingSink sink;
        QVERIFY(!CMerger::Run({}, out, sink));
        QCOMPARE(sink.LastText(), std::string(BatchTexts::ListEmpty));
        QCOMPARE(Read(dir.filePath(QStringLiteral("out/merge.mp3"))), three + one + two + one);
    }
    {
        // A source that cannot be opened is found before anything is written; the earlier
        // merge.mp3 stays as it was.
        RecordingSink sink;
        QVERIFY(!CMerger::Run({ Std(dir.filePath(QStringLiteral("2.mp3"))), Std(dir.filePath(QStringLiteral("gone.mp3"))),
                                Std(dir.filePath(QStringLiteral("1.mp3"))) },
                              out, sink));
        QCOMPARE(sink.LastText(), std::string(BatchTexts::MergeSourceError));
        QCOMPARE(sink.messages.back().path, Std(dir.filePath(QStringLiteral("gone.mp3"))));
        QCOMPARE(Read(dir.filePath(QStringLiteral("out/merge.mp3"))), three + one + two + one);
    }
}

void TestBatchEngine::mergeRefusals()
{
    QTemporaryDir dir;
    const QString merged = dir.filePath(QStringLiteral("merge.mp3"));
    Write(merged, QByteArray("keep me"));
    Write(dir.filePath(QStringLiteral("a.mp3")), QByteArray("a"));
    const auto run = [](const std::vector<std::string> &paths, const std::string &folder) {
        RecordingSink sink;
        CMerger::Run(paths, folder, sink);
        return sink.messages.size() == 1 && sink.messages[0].caption == BatchTexts::CaptionError
            ? sink.messages[0].text
            : std::string("<unexpected>");
    };
    QCOMPARE(run({ Std(merged) }, ""), std::string(BatchTexts::MergeFolderEmpty));
    // merge.mp3 of the output folder is one of the inputs: refused, the file kept.
    QCOMPARE(run({ Std(dir.filePath(QStringLiteral("a.mp3"))), Std(merged) }, Std(dir.path())),
             std::string(BatchTexts::MergeOverSource));
    QCOMPARE(Read(merged), QByteArray("keep me"));
    // A folder that cannot be made is named as such (a file stands in its way).
    QCOMPARE(run({ Std(merged) }, Std(dir.filePath(QStringLiteral("a.mp3/sub")))), std::string(BatchTexts::FolderNotCreated));
}

void TestBatchEngine::openRefusesPipesAndFolders()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp3"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CFileHandle file;
    bool opened = true;
    QVERIFY(ReturnsOnPipe(fifo, [&] { opened = file.OpenRead(Std(fifo)); }));
    QVERIFY(!opened);
    QVERIFY(QString::fromStdString(file.ErrorText()).contains(QStringLiteral("命名管道")));
    QVERIFY(!file.OpenRead(Std(dir.path())));
    QCOMPARE(file.Error(), EISDIR);
    QCOMPARE(QString::fromStdString(file.ErrorText()), QStringLiteral("这是一个文件夹，不是文件"));
    QVERIFY(!file.OpenRead(Std(dir.filePath(QStringLiteral("missing.mp3")))));
    QCOMPARE(file.Error(), ENOENT);
    Write(dir.filePath(QStringLiteral("a.mp3")), Frames(2));
    QVERIFY(file.OpenRead(Std(dir.filePath(QStringLiteral("a.mp3")))));
    QCOMPARE(file.Error(), 0);
    // An output name taken by a pipe without a reader is refused instead of waiting.
    bool created = true;
    QVERIFY(ReturnsOnPipe(fifo, [&] { created = file.Create(Std(fifo)); }));
    QVERIFY(!created);
    QCOMPARE(file.Error(), ENXIO);
}

void TestBatchEngine::operationsReturnOnPipe()
{
    // Every operation meets a named pipe without a writer as a source that cannot be read.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp3"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::string out = Std(dir.filePath(QStringLiteral("out")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));

    CMp3FileInfo info;
    QVERIFY(ReturnsOnPipe(fifo, [&] { info.Scan(Std(fifo)); }));
    QCOMPARE(info.HeaderCount(), decltype(info.HeaderCount())(0));

    RecordingSink cut;
    CutRequest r;
    r.sourcePath = Std(fifo);
    r.sourceSize = 20 * kMpeg1Length;
    r.duration = 52;
    r.end = 10;
    r.outputFolder = out;
    QVERIFY(ReturnsOnPipe(fifo, [&] { CCutRange::Run(r, cut); }));
    QCOMPARE(cut.LastText(), std::string(BatchTexts::SourceReadError));

    RecordingSink split;
    CFileSplitter splitter;
    QVERIFY(ReturnsOnPipe(fifo, [&] { splitter.Split(out, Std(fifo), 4096, split); }));
    QCOMPARE(split.LastText(), std::string(BatchTexts::SplitSourceError));

    RecordingSink merge;
    QVERIFY(ReturnsOnPipe(fifo, [&] { CMerger::Run({ Std(fifo) }, out, merge); }));
    QCOMPARE(merge.LastText(), std::string(BatchTexts::MergeSourceError));
}

QTEST_GUILESS_MAIN(TestBatchEngine)
#include "tst_BatchEngine.moc"
