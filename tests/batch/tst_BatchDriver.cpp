// SPDX-License-Identifier: GPL-3.0-or-later
// tamsor-bench, the command-line driver over Tamsor's engine, as scripts run it: its exit status
// says whether the job did what it was asked (a job with a failed file never exits 0), it refuses
// to measure what it cannot read, it leaves no output that a write error cut short, and it runs
// split by size in the frame-accurate mode. Its frame-accurate outputs keep a source's tags as
// the window's do, and it prints the same lines for a tagged source as for a tag-free one.
#include "BatchTexts.h"
#include "PieceTagFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QString Fixture(const char *name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QLatin1String(name);
}

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Runs tamsor-bench with `args`; `fileLimit` above 0 caps the size of any file it writes (its
// writes beyond that fail as on a full disk).
Run Bench(const QStringList &args, qint64 fileLimit = 0)
{
    QProcess p;
    if (fileLimit > 0) {
        p.setChildProcessModifier([fileLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { rlim_t(fileLimit), rlim_t(fileLimit) };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    p.start(QStringLiteral(TAMSOR_BENCH), args);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// "%1" and "%2" of an argument filled in (either may stand alone).
QString Fill(QString arg, const QString &one, const QString &two)
{
    return arg.replace(QStringLiteral("%1"), one).replace(QStringLiteral("%2"), two);
}

QString Tr(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestBatchDriver final : public QObject
{
    Q_OBJECT

private slots:
    void failuresExitOne_data();
    void failuresExitOne();
    void scanRefusesWhatItCannotRead_data();
    void scanRefusesWhatItCannotRead();
    void writeErrorLeavesNothing_data();
    void writeErrorLeavesNothing();
    void splitBySizeExact();
    void exactOutputsKeepTags_data();
    void exactOutputsKeepTags();
    void usageListsEverything();
};

void TestBatchDriver::failuresExitOne_data()
{
    QTest::addColumn<QStringList>("args"); // "%1" = test folder, "%2" = a good source
    QTest::addColumn<QString>("says");
    QTest::newRow("split: missing source") << QStringList { "split", "%1/missing.mp3", "%1/o", "100000" }
                                           << Tr(BatchTexts::SplitSourceError);
    QTest::newRow("split: folder is a file") << QStringList { "split", "%2", "%1/file", "100000" }
                                             << Tr(BatchTexts::FolderNotCreated);
    QTest::newRow("split: empty source") << QStringList { "split", "%1/empty.mp3", "%1/o", "100000" }
                                         << Tr(BatchTexts::SourceNoAudio);
    QTest::newRow("split --exact: missing source")
        << QStringList { "split", "%1/missing.mp3", "%1/o", "100000", "--exact" } << "已跳过文件";
    QTest::newRow("splittime --exact: empty source")
        << QStringList { "splittime", "%1/empty.mp3", "%1/o", "1", "--exact" } << "已跳过文件";
    QTest::newRow("cut: range without a frame")
        << QStringList { "cut", "%2", "%1/o", "00:00:00.50", "00:00:00.50" } << Tr(BatchTexts::RangeNoAudio);
    QTest::newRow("merge: empty input") << QStringList { "merge", "%1/o", "%1/empty.mp3" }
                                        << Tr(BatchTexts::MergeNoAudio);
    QTest::newRow("merge --exact: empty input") << QStringList { "merge", "%1/o", "--exact", "%1/empty.mp3" }
                                                << Tr(BatchTexts::MergeNoAudio);
}

// Each of these ended "完成" with exit status 0, or wrote empty files.
void TestBatchDriver::failuresExitOne()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("empty.mp3"))).open(QIODevice::WriteOnly);
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    for (QString &a : args)
        a = Fill(a, dir.path(), Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    const Run r = Bench(args);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(says), qPrintable(r.out));
    QVERIFY2(!r.out.contains(Tr(BatchTexts::CutDone)) && !r.out.contains(Tr(BatchTexts::MergeDone)), qPrintable(r.out));
    // Nothing without audio was written.
    QDir o(dir.filePath(QStringLiteral("o")));
    for (const QFileInfo &f : o.entryInfoList(QDir::Files))
        QVERIFY2(f.size() > 0, qPrintable(f.fileName()));
}

void TestBatchDriver::scanRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("exact");
    QTest::newRow("missing") << "%1/missing.mp3" << false;
    QTest::newRow("folder") << "%1" << false;
    QTest::newRow("device") << "/dev/null" << false;
    QTest::newRow("missing, --exact") << "%1/missing.mp3" << true;
    QTest::newRow("device, --exact") << "/dev/null" << true;
}

void TestBatchDriver::scanRefusesWhatItCannotRead()
{
    QFETCH(QString, path);
    QFETCH(bool, exact);
    QTemporaryDir dir;
    QStringList args { "scan", path.arg(dir.path()) };
    if (exact)
        args << "--exact";
    const Run r = Bench(args);
    QCOMPARE(r.code, 1);
    QVERIFY2(!r.out.contains(QStringLiteral("duration=")), qPrintable(r.out));
    QVERIFY2(r.out.contains(path.arg(dir.path())), qPrintable(r.out));
    // A readable file still measures.
    const Run good = Bench({ "scan", Fixture("mpeg1_44k_cbr128_stereo.mp3") });
    QCOMPARE(good.code, 0);
    QVERIFY(good.out.startsWith(QStringLiteral("duration=154\n")));
}

void TestBatchDriver::writeErrorLeavesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::newRow("cut") << QStringList { "cut", "%2", "%1/o", "00:00:00.00", "00:00:09.00" } << "Cut_big.mp3";
    QTest::newRow("split") << QStringList { "split", "%2", "%1/o", "200000" } << "1__big.mp3";
    QTest::newRow("merge") << QStringList { "merge", "%1/o", "%2", "%2" } << "merge.mp3";
}

// The disk fills while an output is written (file size capped below the output's size): the
// driver says so, exits 1 and leaves no part-written file.
void TestBatchDriver::writeErrorLeavesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QTemporaryDir dir;
    QByteArray big;
    QFile fixture(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray one = fixture.readAll();
    for (int i = 0; i < 8; ++i)
        big += one;
    QFile source(dir.filePath(QStringLiteral("big.mp3")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QCOMPARE(source.write(big), big.size());
    source.close();
    for (QString &a : args)
        a = Fill(a, dir.path(), source.fileName());
    const Run r = Bench(args, 50000);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(Tr(BatchTexts::WriteError)), qPrintable(r.out));
    QVERIFY(!QFile::exists(dir.filePath("o/" + output)));
}

void TestBatchDriver::splitBySizeExact()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("o"));
    const Run r = Bench({ "split", Fixture("frames/vbr_xing.mp3"), out, "12000", "--exact" });
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(Tr(BatchTexts::CutDone)), qPrintable(r.out));
    const QFileInfoList parts = QDir(out).entryInfoList(QDir::Files, QDir::Name);
    QVERIFY(parts.size() >= 4);
    for (const QFileInfo &part : parts) {
        QVERIFY(part.size() <= 12000);
        // Each part opens with a header frame of its own.
        QFile f(part.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(200);
        QVERIFY2(head.contains("Xing") || head.contains("Info"), qPrintable(part.fileName()));
    }
}

void TestBatchDriver::exactOutputsKeepTags_data()
{
    // "%1" = the source, "%2" = the output folder, "%3" = the parts of the split by time.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("tracks"); // TRCK of each output, in name order; "" for none
    QTest::newRow("cut") << QStringList { "cut", "%1", "%2", "1", "4.5", "--exact" } << QStringList { "" };
    QTest::newRow("splittime") << QStringList { "splittime", "%1", "%2", "2.5", "--exact" }
                               << QStringList { "1/3", "2/3", "3/3" };
    QTest::newRow("split by size") << QStringList { "split", "%1", "%2", "20000", "--exact" }
                                   << QStringList { "1/3", "2/3", "3/3" };
    QTest::newRow("merge") << QStringList { "merge", "%2", "--exact", "%3" } << QStringList { "" };
}

void TestBatchDriver::exactOutputsKeepTags()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, tracks);
    QString printed[2];
    for (const bool tagged : { false, true }) {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("源.mp3"));
        if (tagged)
            QVERIFY(PieceTagFixtures::Make(Fixture("frames/vbr_xing.mp3"), source, PieceTagFixtures::Id3v23));
        else
            QVERIFY(QFile::copy(Fixture("frames/vbr_xing.mp3"), source));
        QStringList parts;
        if (args.contains(QStringLiteral("%3"))) {
            QCOMPARE(Bench({ "splittime", source, dir.filePath("p"), "2.5", "--exact" }).code, 0);
            for (const QString &name : QDir(dir.filePath("p")).entryList(QDir::Files, QDir::Name))
                parts << dir.filePath("p/" + name);
            QCOMPARE(parts.size(), 3);
        }
        QStringList filled;
        for (const QString &a : args) {
            if (a == QLatin1String("%3"))
                filled << parts;
            else
                filled << QString(a).replace(QLatin1String("%1"), source).replace(QLatin1String("%2"), dir.filePath("o"));
        }
        const Run r = Bench(filled);
        QCOMPARE(r.code, 0);
        printed[tagged] = QString(r.out).replace(dir.path(), QStringLiteral("DIR"));
        const QStringList outputs = QDir(dir.filePath("o")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(outputs.size(), tracks.size());
        for (int k = 0; k < outputs.size(); ++k) {
            const QString path = dir.filePath("o/" + outputs[k]);
            TagLib::MPEG::File f(QFile::encodeName(path).constData(), false);
            TagLib::ID3v2::Tag *tag = f.ID3v2Tag();
            if (!tagged) {
                QVERIFY2(!tag || tag->isEmpty(), qPrintable(path)); // as before
                continue;
            }
            QVERIFY(tag);
            QCOMPARE(QString::fromStdString(tag->title().to8Bit(true)), PieceTagFixtures::kTitle);
            QCOMPARE(QString::fromStdString(tag->album().to8Bit(true)), PieceTagFixtures::kAlbum);
            const TagLib::ID3v2::FrameList track = tag->frameList("TRCK");
            QCOMPARE(track.isEmpty() ? QString() : QString::fromStdString(track.front()->toString().to8Bit(true)),
                     tracks[k]);
            QCOMPARE(tag->frameList("APIC").size(), 1u);
            QVERIFY(QFileInfo(path).size() <= 20000 || args[0] != QLatin1String("split"));
        }
    }
    // The printed lines stay those of a tag-free source.
    QCOMPARE(printed[1], printed[0]);
}

void TestBatchDriver::usageListsEverything()
{
    const Run r = Bench({ "help" });
    QCOMPARE(r.code, 2);
    for (const char *form : { "scan FILE [--exact]", "cut SRC OUTDIR START END [--exact]",
                              "split SRC OUTDIR PARTSIZE [--exact]", "splittime SRC OUTDIR SECONDS [--exact]",
                              "merge OUTDIR [--exact] IN..." })
        QVERIFY2(r.err.contains(QLatin1String(form)), form);
}

QTEST_GUILESS_MAIN(TestBatchDriver)
#include "tst_BatchDriver.moc"
