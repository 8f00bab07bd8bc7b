// SPDX-License-Identifier: GPL-3.0-or-later
// WAV export: the 44-byte header, the conversion task end to end (ID3v2 skipped, ID3v1 not
// converted, PCM as the mpg123 tool decodes it, sizes rewritten), its reports to a window, and
// the refusals that must never look like success.

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "CWavExportThread.h"
#include "CWavHeader.h"
#include "StreamTestUtil.h"

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace StreamTest;

namespace {

// Records what one export reported; busyDuringProgress starts true and is cleared by any report
// made while the task was not busy, and busyAtFinish starts true so an export that never reports
// Finished cannot pass the not-busy checks.
struct ExportResult {
    bool finished = false;
    bool ok = false;
    QString error;
    QList<int> progress;
    bool busyDuringProgress = true;
    bool busyAtFinish = true;
    bool succeededAtFinish = false;
};

// Runs one export as the main window would: reports arrive on this thread through blocking
// queued connections while the event loop runs.
ExportResult RunExport(const QString &source, const QString &destination, bool gapless = false)
{
    ExportResult r;
    QObject window;
    // Paths go to the task in the file system's encoding, so non-ASCII names reach it intact.
    CWavExportThread task(QFile::encodeName(source).toStdString(),
                          QFile::encodeName(destination).toStdString());
    task.SetGapless(gapless);
    // The window object on this thread is the context of both slots, and the blocking connections
    // hold the task's thread until each slot has run, so IsBusy and Succeeded are read at the
    // moment of the report.
    QObject::connect(&task, &CWavExportThread::Progress, &window,
                     [&](int percent) {
                         r.progress << percent;
                         r.busyDuringProgress = r.busyDuringProgress && task.IsBusy();
                     },
                     Qt::BlockingQueuedConnection);
    QObject::connect(&task, &CWavExportThread::Finished, &window,
                     [&](bool ok, const QString &error) {
                         r.finished = true;
                         r.ok = ok;
                         r.error = error;
                         r.busyAtFinish = task.IsBusy();
                         r.succeededAtFinish = task.Succeeded();
                     },
                     Qt::BlockingQueuedConnection);
    // A task that does not start (Resume gives anything but 1) returns a result with finished
    // still false.
    if (task.Resume() != 1)
        return r;
    // qWaitFor runs this thread's event loop, which delivers the blocking queued reports; the
    // limit is 60 seconds.
    if (!QTest::qWaitFor([&r] { return r.finished; }, 60000)) {
        // A task that waits on a named pipe (a source without a writer, a destination without
        // a reader) is released, and then fails the test by its late finish.
        std::signal(SIGPIPE, SIG_IGN);
        // Opening the other end of a FIFO without blocking releases a task stuck in its own open;
        // SIGPIPE was ignored first so a task writing to a pipe whose reader has just closed gets
        // an error instead of ending the process.
        const int writer = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        const int reader = ::open(QFile::encodeName(destination).constData(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0)
            ::close(reader);
        // Wait joins the task's thread before `task` is destroyed, on both paths.
        task.Wait();
        // finished is forced to false so the caller's check fails however the released task ended.
        r.finished = false;
        return r;
    }
    task.Wait();
    return r;
}

QByteArray HeaderBytes(const char *hex)
{
    // Spaces only group the bytes for reading; they are stripped before fromHex.
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace

class CWavExportTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void headerBytes_data();
    void headerBytes();
    void convertsWholeFiles_data();
    void convertsWholeFiles();
    void gaplessOrEveryDecodedSample_data();
    void gaplessOrEveryDecodedSample();
    void refusesWhatWouldNotBeAWavFile_data();
    void refusesWhatWouldNotBeAWavFile();

private:
    // Keys are fixture names, and for the gapless sources the name followed by "--gapless" or
    // "--no-gapless".
    QMap<QString, QByteArray> m_reference; // fixture name -> PCM decoded by mpg123
};

// The reference decodes run before any task thread exists: a fork from a process with threads
// is not supported under ThreadSanitizer.
const char *const kGaplessSources[] = {"exact/cbr_info_44k_stereo.mp3", "exact/vbr_xing_44k_stereo.mp3",
                                       "exact/mpeg2_22k_mono.mp3", "exact/ffmpeg_44k_stereo.mp3",
                                       "exact/notag_44k_stereo.mp3"};

void CWavExportTest::initTestCase()
{
    for (const char *name : {"mpeg1_44k_cbr128_stereo.mp3", "mpeg2_22k_cbr64_mono.mp3",
                             "mpeg25_8k_cbr8_mono.mp3"}) {
        QString error;
        const QByteArray pcm = ReferenceDecode(Fixture(name), &error);
        QVERIFY2(!pcm.isEmpty(), qPrintable(error));
        m_reference.insert(QString::fromLatin1(name), pcm);
    }
    for (const char *name : kGaplessSources) {
        for (const char *option : {"--gapless", "--no-gapless"}) {
            QString error;
            const QByteArray pcm = ReferenceDecode(Fixture(name), &error, option);
            QVERIFY2(!pcm.isEmpty(), qPrintable(error));
            m_reference.insert(QString::fromLatin1(name) + QLatin1String(option), pcm);
        }
    }
}

void CWavExportTest::headerBytes_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QByteArray>("expected");
    // 1000 sample bytes in a 1044-byte file: RIFF size 1044 - 8 = 1036 (0x040c), byte rate 44100 *
    // 2 * 2 = 176400 (0x02b110), block align 4, data size 1000 (0x03e8), all little-endian.
    QTest::newRow("stereo 44.1 kHz") << 2 << 44100 << qint64(44 + 1000)
        << HeaderBytes("52494646 0c040000 57415645 666d7420 10000000 0100 0200 44ac0000"
                       "10b10200 0400 1000 64617461 e8030000");
    // Mono: RIFF size 544 - 8 = 536 (0x0218), byte rate 22050 * 2 = 44100 (0xac44), block align 2,
    // data size 500 (0x01f4).
    QTest::newRow("mono 22.05 kHz") << 1 << 22050 << qint64(44 + 500)
        << HeaderBytes("52494646 18020000 57415645 666d7420 10000000 0100 0100 22560000"
                       "44ac0000 0200 1000 64617461 f4010000");
    // Beyond 4 GiB the sizes stay at their largest value instead of wrapping round.
    QTest::newRow("oversized") << 2 << 44100 << qint64(0x200000000ll)
        << HeaderBytes("52494646 ffffffff 57415645 666d7420 10000000 0100 0200 44ac0000"
                       "10b10200 0400 1000 64617461 dbffffff");
}

void CWavExportTest::headerBytes()
{
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(qint64, total);
    QFETCH(QByteArray, expected);
    CWavHeader h;
    QCOMPARE(h.BitsPerSample(), uint16_t(16));
    // A new header reports 16 bits per sample and a RIFF size of 0 before any size is set.
    QCOMPARE(h.RiffSize(), 0u);
    h.SetChannels(channels);
    h.SetSampleRate(rate);
    // For the oversized row the RIFF size stops at 0xffffffff and the data size at 0xffffffff - 36
    // = 0xffffffdb, keeping the usual gap of 36 between them.
    h.SetFileSize(total);
    uint8_t out[CWavHeader::kSize];
    // Serialize reports the bytes written, 44 here; comparing hex strings makes a mismatch
    // readable.
    QCOMPARE(h.Serialize(out), 44);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 44).toHex(), expected.toHex());
}

void CWavExportTest::convertsWholeFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("audio"); // the same audio without tags, decoded by mpg123
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    const QString plain = QStringLiteral("mpeg1_44k_cbr128_stereo.mp3");
    QTest::newRow("plain stereo 44.1k") << plain << plain << 2 << 44100;
    QTest::newRow("ID3v2 skipped") << "id3v2_mpeg1_44k.mp3" << plain << 2 << 44100;
    QTest::newRow("stacked ID3v2 skipped") << "id3v2_stacked_mpeg1_44k.mp3" << plain << 2 << 44100;
    QTest::newRow("picture with sync look-alikes") << "id3v2_large_picture_mpeg1_44k.mp3" << plain
                                                   << 2 << 44100;
    QTest::newRow("ID3v1 not converted") << "id3v1_gbk_mpeg1_44k.mp3" << plain << 2 << 44100;
    QTest::newRow("mono 22.05k") << "mpeg2_22k_cbr64_mono.mp3" << "mpeg2_22k_cbr64_mono.mp3" << 1
                                 << 22050;
    QTest::newRow("mpeg2.5 8k") << "mpeg25_8k_cbr8_mono.mp3" << "mpeg25_8k_cbr8_mono.mp3" << 1
                                << 8000;
}

void CWavExportTest::convertsWholeFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, audio);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QTemporaryDir dir;
    // A non-ASCII file name checks that the destination path reaches the file system intact.
    const QString wav = dir.filePath(QStringLiteral("转换结果.wav"));
    const ExportResult r = RunExport(Fixture(file.toLatin1().constData()), wav);
    QVERIFY(r.finished);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.error.isEmpty());
    QVERIFY(r.succeededAtFinish);
    QVERIFY(!r.busyAtFinish);
    QVERIFY(r.busyDuringProgress);
    QVERIFY(!r.progress.isEmpty());
    QCOMPARE(r.progress.first(), 0);
    // Progress starts at 0, rises strictly, and must stay at or below 99.
    for (int i = 1; i < r.progress.size(); ++i)
        QVERIFY(r.progress[i] > r.progress[i - 1]);
    QVERIFY(r.progress.last() <= 99);

    const QByteArray bytes = ReadAll(wav);
    // The reference is the decode of the tag-free fixture, so tag bytes converted as audio would
    // break the equality.
    const QByteArray pcm = m_reference.value(audio);
    QVERIFY(!pcm.isEmpty());
    QCOMPARE(bytes.size(), 44 + pcm.size());
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    // The RIFF size is the file size minus 8: (44 + pcm) - 8 = pcm + 36.
    QCOMPARE(Le32(bytes, 4), uint32_t(pcm.size() + 36));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(Le32(bytes, 16), 16u);
    QCOMPARE(Le16(bytes, 20), uint16_t(1));
    QCOMPARE(Le16(bytes, 22), uint16_t(channels));
    QCOMPARE(Le32(bytes, 24), uint32_t(rate));
    // For 16-bit samples, 22050 Hz mono gives 22050 * 1 * 2 = 44100 bytes per second and a block
    // align of 2.
    QCOMPARE(Le32(bytes, 28), uint32_t(rate * channels * 2));
    QCOMPARE(Le16(bytes, 32), uint16_t(channels * 2));
    QCOMPARE(Le16(bytes, 34), uint16_t(16));
    QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
    QCOMPARE(Le32(bytes, 40), uint32_t(pcm.size()));
    QVERIFY(bytes.mid(44) == pcm);
}

void CWavExportTest::gaplessOrEveryDecodedSample_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("gapless");
    for (const char *name : kGaplessSources) {
        QTest::addRow("%s gapless", name) << QString::fromLatin1(name) << true;
        QTest::addRow("%s every sample", name) << QString::fromLatin1(name) << false;
    }
}

// Gapless, the WAV holds what mpg123 plays gapless (the encoder delay and padding a LAME header
// names left out; a file without one whole); otherwise every decoded sample, as before.
void CWavExportTest::gaplessOrEveryDecodedSample()
{
    QFETCH(QString, file);
    QFETCH(bool, gapless);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    const ExportResult r = RunExport(Fixture(file.toLatin1().constData()), wav, gapless);
    QVERIFY(r.finished);
    QVERIFY2(r.ok, qPrintable(r.error));
    // The reference decoded with the matching mpg123 option, stored under that suffix by
    // initTestCase.
    const QByteArray pcm
        = m_reference.value(file + (gapless ? QLatin1String("--gapless") : QLatin1String("--no-gapless")));
    QVERIFY(!pcm.isEmpty());
    const QByteArray bytes = ReadAll(wav);
    QCOMPARE(bytes.size(), 44 + pcm.size());
    QCOMPARE(Le32(bytes, 4), uint32_t(pcm.size() + 36));
    QCOMPARE(Le32(bytes, 40), uint32_t(pcm.size()));
    QVERIFY(bytes.mid(44) == pcm);
}

void CWavExportTest::refusesWhatWouldNotBeAWavFile_data()
{
    QTest::addColumn<QString>("source");      // relative to the temporary folder, or absolute
    QTest::addColumn<QString>("destination"); // likewise
    QTest::addColumn<QString>("errorPart");   // a piece of the message shown to the user
    QTest::newRow("no frames") << "text.mp3" << "out.wav" << "没有找到";
    QTest::newRow("destination is the source") << "song.mp3" << "song.mp3" << "源文件";
    QTest::newRow("same file by another name") << "song.mp3" << "sub/../song.mp3" << "源文件";
    QTest::newRow("missing source") << "missing.mp3" << "out.wav" << "无法打开源文件（文件或文件夹不存在）";
    QTest::newRow("source is a folder") << "sub" << "out.wav" << "无法打开源文件（这是一个文件夹，不是文件）";
    QTest::newRow("source is a named pipe") << "pipe.mp3" << "out.wav" << "命名管道";
    QTest::newRow("destination is a named pipe") << "song.mp3" << "pipe.mp3" << "无法创建 WAV 文件";
    QTest::newRow("destination folder missing") << "song.mp3" << "nowhere/out.wav" << "无法创建";
    QTest::newRow("destination is a device") << "song.mp3" << "/dev/full" << "无法创建 WAV 文件（这是一个设备，不是普通文件）";
}

void CWavExportTest::refusesWhatWouldNotBeAWavFile()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, errorPart);
    QTemporaryDir dir;
    // sub serves as a source that is a folder and as the middle of "sub/../song.mp3".
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QByteArray song = ReadAll(Fixture("id3v2_mpeg1_44k.mp3"));
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("song.mp3")), song));
    // 5000 'x' bytes hold no 0xFF, so no frame header can be found.
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("text.mp3")), QByteArray(5000, 'x')));
    const QString out = dir.filePath(QStringLiteral("out.wav"));
    // out.wav already exists so the test can show a refused export leaves it unchanged.
    QVERIFY(WriteAll(out, "earlier content"));
    // One FIFO serves both pipe rows, as the source and as the destination.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.mp3"))).constData(), 0600), 0);
    if (destination == QLatin1String("/dev/full") && !QFileInfo::exists(destination))
        QSKIP("/dev/full is not available");

    // absoluteFilePath joins relative names to the folder but does not clean them, so
    // "sub/../song.mp3" reaches the task in that form, and the absolute /dev/full passes through
    // unchanged.
    const QString src = QDir(dir.path()).absoluteFilePath(source);
    const QString dst = QDir(dir.path()).absoluteFilePath(destination);
    const ExportResult r = RunExport(src, dst);
    QVERIFY(r.finished);
    QVERIFY(!r.ok);
    QVERIFY(!r.succeededAtFinish);
    QVERIFY(!r.busyAtFinish);
    QVERIFY2(r.error.contains(errorPart), qPrintable(r.error));
    // Nothing is lost: the source is untouched and a refused export leaves an earlier file alone.
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("song.mp3"))), song);
    QCOMPARE(ReadAll(out), QByteArray("earlier content"));
    // A missing destination folder must not be created by the export.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    if (destination == QLatin1String("/dev/full"))
        QVERIFY(QFileInfo(destination).exists()); // a device is never removed
}

QTEST_GUILESS_MAIN(CWavExportTest)
#include "tst_wavexport.moc"
