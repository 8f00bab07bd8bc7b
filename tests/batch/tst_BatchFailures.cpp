// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's engine where a job meets failures and edges: a job with a failed file never ends as
// done, an output folder that takes no files stops the job once, nothing without audio is
// written, a source that shrinks while it is read leaves no short output, and files of one name
// from different folders never write over each other's parts.
#include "BatchTexts.h"
#include "CBatchSink.h"
#include "CBatchSplit.h"
#include "CCutRange.h"
#include "CFileSplitter.h"
#include "CFrameCut.h"
#include "CFrameSplit.h"
#include "CMerger.h"
#include "CPartNames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz: 417-byte frames with zero side information.
QByteArray Frames(int count, char fill = '\0')
{
    QByteArray frame(417, fill);
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    return frame.repeated(count);
}

std::string Std(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString Fixture(const char *name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QLatin1String(name);
}

QString Put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Records every message and, as the window and the driver do, deletes an abandoned output.
// `progress` runs at every progress report (to change a source while it is read).
class Sink final : public CBatchSink
{
public:
    void SetRange(int, int) override { }
    void SetPosition(int) override { }
    void Report(const CBatchMessage &message) override { messages.push_back(message); }
    void FileProgress(uint64_t, uint64_t) override
    {
        if (progress)
            progress();
    }
    const CBatchMessage &Last() const { return messages.back(); }

    std::vector<CBatchMessage> messages;
    std::function<void()> progress;
};

// Makes `folder` refuse new files: without write permission, or (for the superuser, whom
// permissions do not bind) locked with chattr +i. Undone when the object goes.
class ReadOnlyFolder final
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_locked = ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
            return;
        }
        m_chattr = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), folder }) == 0;
        m_locked = m_chattr;
    }
    ~ReadOnlyFolder()
    {
        if (m_chattr)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_folder });
        else
            ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }
    bool Locked() const { return m_locked; }

private:
    QString m_folder;
    bool m_chattr = false;
    bool m_locked = false;
};

} // namespace

class TestBatchFailures final : public QObject
{
    Q_OBJECT

private slots:
    void partNames_data();
    void partNames();
    void sameNamesNeverCollide();
    void failedFileEndsTheJob_data();
    void failedFileEndsTheJob();
    void folderStopsOnce_data();
    void folderStopsOnce();
    void folderNotCreatedNamed();
    void nothingWithoutAudio();
    void shrinkingSource_data();
    void shrinkingSource();
    void mergeCheckedFirst();
};

void TestBatchFailures::partNames_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("distinct names kept") << QStringList { "/a/x.mp3", "/b/y.mp3" } << QStringList { "x.mp3", "y.mp3" };
    QTest::newRow("same name, folder in front")
        << QStringList { "/m/CD1/song.mp3", "/m/CD2/song.mp3", "/m/CD2/other.mp3" }
        << QStringList { "CD1_song.mp3", "CD2_song.mp3", "other.mp3" };
    QTest::newRow("letter case ignored")
        << QStringList { "/a/Song.mp3", "/b/song.MP3" } << QStringList { "a_Song.mp3", "b_song.MP3" };
    QTest::newRow("same parent names: more levels")
        << QStringList { "/x/disc/s.mp3", "/y/disc/s.mp3" } << QStringList { "x_disc_s.mp3", "y_disc_s.mp3" };
    QTest::newRow("same file twice: numbered")
        << QStringList { "/a/s.mp3", "/a/s.mp3", "/b/s.mp3" } << QStringList { "a_s.mp3", "a_s (2).mp3", "b_s.mp3" };
    QTest::newRow("a folder-made name taken by a file")
        << QStringList { "/a/s.mp3", "/b/s.mp3", "/c/a_s.mp3" } << QStringList { "a_s.mp3", "b_s.mp3", "a_s (2).mp3" };
    QTest::newRow("relative paths") << QStringList { "s.mp3", "d/s.mp3" } << QStringList { "s.mp3", "d_s.mp3" };
}

void TestBatchFailures::partNames()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, names);
    std::vector<std::string> in;
    for (const QString &s : sources)
        in.push_back(s.toStdString());
    std::vector<std::string> expected;
    for (const QString &n : names)
        expected.push_back(n.toStdString());
    QCOMPARE(CPartNames::Of(in), expected);
}

void TestBatchFailures::sameNamesNeverCollide()
{
    // Two files called song.mp3 from different folders in one list: each keeps its own parts,
    // and the written files are the files on disk.
    QTemporaryDir dir;
    const QString one = Put(dir.filePath(QStringLiteral("CD1/song.mp3")), Frames(30, '1'));
    const QString two = Put(dir.filePath(QStringLiteral("CD2/song.mp3")), Frames(20, '2'));
    CFileSplitter splitter;
    Sink sink;
    BatchSplitResult result;
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(CBatchSplit::Run({ Std(one), Std(two) }, Std(out), 8192, true, splitter, sink, {}, &result));
    QCOMPARE(sink.Last().text, std::string(BatchTexts::CutDone));
    QCOMPARE(Read(out + "/1__CD1_song.mp3") + Read(out + "/2__CD1_song.mp3"), Frames(30, '1'));
    QCOMPARE(Read(out + "/1__CD2_song.mp3") + Read(out + "/2__CD2_song.mp3"), Frames(20, '2'));
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), qsizetype(result.written.size()));

    // The same in the frame-accurate mode.
    const QString a = dir.filePath(QStringLiteral("x/t.mp3"));
    const QString b = dir.filePath(QStringLiteral("y/t.mp3"));
    QDir().mkpath(QFileInfo(a).path());
    QDir().mkpath(QFileInfo(b).path());
    QVERIFY(QFile::copy(Fixture("mpeg1_44k_cbr128_stereo.mp3"), a));
    QVERIFY(QFile::copy(Fixture("mpeg2_22k_cbr64_mono.mp3"), b));
    Sink frames;
    FrameJobResult written;
    FrameSplitRequest request;
    request.mode = FrameSplitRequest::Mode::EqualParts;
    request.parts = 2;
    const QString framesOut = dir.filePath(QStringLiteral("frames"));
    QVERIFY(CFrameSplit::Run({ Std(a), Std(b) }, Std(framesOut), request, frames, {}, &written));
    QCOMPARE(QDir(framesOut).entryList(QDir::Files),
             (QStringList { "1__x_t.mp3", "1__y_t.mp3", "2__x_t.mp3", "2__y_t.mp3" }));
    QCOMPARE(written.written.size(), size_t(4));
}

void TestBatchFailures::failedFileEndsTheJob_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("source missing") << "missing";
    QTest::newRow("source is a folder") << "folder";
    QTest::newRow("source is empty") << "empty";
    QTest::newRow("source holds no frame") << "text";
    QTest::newRow("part name taken by a folder") << "part-folder";
    QTest::newRow("part name taken by a pipe") << "part-pipe";
}

// One file of two fails: the other is split, and the job ends with the report that names the
// failed file (never the done message), in both modes where the mode meets the fault.
void TestBatchFailures::failedFileEndsTheJob()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QString bad = dir.filePath(QStringLiteral("bad.mp3"));
    if (kind == QLatin1String("folder"))
        QDir().mkpath(bad);
    else if (kind == QLatin1String("empty"))
        Put(bad, QByteArray());
    else if (kind == QLatin1String("text"))
        Put(bad, QByteArray(5000, 'a'));
    else if (kind != QLatin1String("missing"))
        Put(bad, Frames(10));
    if (kind == QLatin1String("part-folder"))
        QDir().mkpath(out + "/1__bad.mp3");
    if (kind == QLatin1String("part-pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(out + "/1__bad.mp3").constData(), 0600), 0);
    const QString good = Put(dir.filePath(QStringLiteral("good.mp3")), Frames(10));

    CFileSplitter splitter;
    Sink sink;
    BatchSplitResult result;
    QVERIFY(!CBatchSplit::Run({ Std(bad), Std(good) }, Std(out), 4096, true, splitter, sink, {}, &result));
    QVERIFY(sink.messages.size() >= 2);
    const CBatchMessage &summary = sink.Last();
    QVERIFY(summary.failure == BatchFailure::Incomplete);
    QCOMPARE(summary.caption, std::string(BatchTexts::CaptionFailed));
    QCOMPARE(summary.files, std::vector<std::string> { Std(bad) });
    QVERIFY(summary.text.find(Std(bad)) != std::string::npos);
    QCOMPARE(result.failed, std::vector<std::string> { Std(bad) });
    QVERIFY(!result.stopped);
    QVERIFY(QFile::exists(out + "/1__good.mp3"));
    for (const CBatchMessage &m : sink.messages)
        QVERIFY(m.text != BatchTexts::CutDone);

    // The frame-accurate mode skips an unreadable or frameless source and ends the same way.
    if (kind == QLatin1String("missing") || kind == QLatin1String("folder") || kind == QLatin1String("empty")
        || kind == QLatin1String("text")) {
        Sink frames;
        FrameJobResult written;
        FrameSplitRequest request;
        request.mode = FrameSplitRequest::Mode::PartBytes;
        request.partBytes = 4096;
        const std::vector<std::string> list { Std(bad), Std(Fixture("mpeg1_44k_cbr128_stereo.mp3")) };
        QVERIFY(!CFrameSplit::Run(list, Std(dir.filePath(QStringLiteral("frames"))), request, frames, {}, &written));
        QVERIFY(frames.Last().failure == BatchFailure::Incomplete);
        QCOMPARE(frames.Last().files, std::vector<std::string> { Std(bad) });
        QCOMPARE(written.failed, std::vector<std::string> { Std(bad) });
        QVERIFY(!written.written.empty());
    }
}

void TestBatchFailures::folderStopsOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder is a file") << "file";
    QTest::newRow("folder below a file") << "below-file";
    QTest::newRow("read-only folder") << "read-only";
}

// An output folder that cannot be made or takes no files fails every file alike: one message
// that names the folder, and the job stops (no message per file, no closing report).
void TestBatchFailures::folderStopsOnce()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString out = dir.filePath(QStringLiteral("out"));
    std::unique_ptr<ReadOnlyFolder> lock;
    if (kind == QLatin1String("file")) {
        Put(out, QByteArray("x"));
    } else if (kind == QLatin1String("below-file")) {
        Put(out, QByteArray("x"));
        out += QStringLiteral("/sub");
    } else {
        QDir().mkpath(out);
        lock = std::make_unique<ReadOnlyFolder>(out);
        if (!lock->Locked())
            QSKIP("this file system cannot make a folder read-only here");
    }
    const QString a = Put(dir.filePath(QStringLiteral("a.mp3")), Frames(10));
    const QString b = Put(dir.filePath(QStringLiteral("b.mp3")), Frames(10));
    CFileSplitter splitter;
    Sink sink;
    BatchSplitResult result;
    QVERIFY(!CBatchSplit::Run({ Std(a), Std(b) }, Std(out), 4096, true, splitter, sink, {}, &result));
    QCOMPARE(sink.messages.size(), size_t(1));
    QVERIFY(sink.Last().failure == BatchFailure::Folder);
    QCOMPARE(sink.Last().path, Std(out));
    QVERIFY(sink.Last().error != 0);
    QCOMPARE(sink.Last().text, std::string(kind == QLatin1String("read-only") ? BatchTexts::FolderNotWritable
                                                                                : BatchTexts::FolderNotCreated));
    QVERIFY(result.stopped);
}

void TestBatchFailures::folderNotCreatedNamed()
{
    // Every operation names a folder that cannot be made as such, not as a missing file.
    QTemporaryDir dir;
    const QString src = Put(dir.filePath(QStringLiteral("a.mp3")), Frames(40));
    Put(dir.filePath(QStringLiteral("file")), QByteArray("x"));
    const std::string out = Std(dir.filePath(QStringLiteral("file/sub")));
    const auto check = [&](const Sink &sink) {
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.Last().text, std::string(BatchTexts::FolderNotCreated));
        QVERIFY(sink.Last().failure == BatchFailure::Folder);
        QCOMPARE(sink.Last().path, out);
    };
    CutRequest cut;
    cut.sourcePath = Std(src);
    cut.sourceSize = 40 * 417;
    cut.duration = 104;
    cut.end = 50;
    cut.outputFolder = out;
    Sink cutSink;
    QVERIFY(!CCutRange::Run(cut, cutSink));
    check(cutSink);
    Sink mergeSink;
    QVERIFY(!CMerger::Run({ Std(src) }, out, mergeSink));
    check(mergeSink);
    const std::string fixture = Std(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    FrameCutRequest frameCut;
    frameCut.sourcePath = fixture;
    frameCut.end = 50;
    frameCut.outputFolder = out;
    Sink frameCutSink;
    QVERIFY(!CFrameCut::Run(frameCut, frameCutSink));
    check(frameCutSink);
    FrameSplitRequest split;
    split.partHundredths = 100;
    Sink frameSplitSink;
    QVERIFY(!CFrameSplit::Run({ fixture }, out, split, frameSplitSink));
    check(frameSplitSink);
    // No folder at all: refused, never reported as done.
    CFileSplitter splitter;
    Sink none;
    QVERIFY(!CBatchSplit::Run({ Std(src) }, "", 4096, true, splitter, none));
    QCOMPARE(none.messages.size(), size_t(1));
    QCOMPARE(none.Last().text, std::string(BatchTexts::OutputFolderEmpty));
}

void TestBatchFailures::nothingWithoutAudio()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString empty = Put(dir.filePath(QStringLiteral("empty.mp3")), QByteArray());
    const QString text = Put(dir.filePath(QStringLiteral("text.mp3")), QByteArray(5000, 'a'));
    const QString good = Put(dir.filePath(QStringLiteral("good.mp3")), Frames(10));
    // No part of a file without frames, and no empty last part of one whose size the part size
    // divides.
    for (const QString &source : { empty, text }) {
        CFileSplitter splitter;
        Sink sink;
        QVERIFY(!splitter.Split(Std(out), Std(source), 4096, sink));
        QVERIFY(sink.Last().failure == BatchFailure::NoAudio);
        QCOMPARE(sink.Last().text, std::string(BatchTexts::SourceNoAudio));
    }
    QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
    const QString whole = Put(dir.filePath(QStringLiteral("whole.mp3")), Frames(2).left(417) + QByteArray(4096 - 417, 'x'));
    CFileSplitter splitter;
    Sink sink;
    QVERIFY(splitter.Split(Std(out), Std(whole), 4096, sink));
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList { "1__whole.mp3" });
    // A merge of a file without frames writes nothing, not even beside good files.
    Sink merge;
    QVERIFY(!CMerger::Run({ Std(good), Std(text) }, Std(out), merge));
    QCOMPARE(merge.Last().text, std::string(BatchTexts::MergeNoAudio));
    QCOMPARE(merge.Last().path, Std(text));
    QVERIFY(!QFile::exists(out + "/merge.mp3"));
    // A cut whose bytes lie in a tag behind the audio holds no frame.
    const QString tagged = Put(dir.filePath(QStringLiteral("tagged.mp3")), Frames(10) + QByteArray(4096, 'T'));
    CutRequest cut;
    cut.sourcePath = Std(tagged);
    cut.sourceSize = 10 * 417 + 4096;
    cut.duration = 1000;
    cut.start = 600;
    cut.end = 1000;
    cut.outputFolder = Std(out);
    Sink cutSink;
    QVERIFY(!CCutRange::Run(cut, cutSink));
    QCOMPARE(cutSink.Last().text, std::string(BatchTexts::RangeNoAudio));
    QVERIFY(!QFile::exists(out + "/Cut_tagged.mp3"));
}

void TestBatchFailures::shrinkingSource_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("cut") << "cut";
    QTest::newRow("split") << "split";
    QTest::newRow("merge") << "merge";
}

// A source cut to a third of its length while it is read: the operation says the source is
// shorter than it was, and the output being written is removed (finished parts stay).
void TestBatchFailures::shrinkingSource()
{
    QFETCH(QString, operation);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const int frames = 3 * 1048576 / 417;
    const QString src = Put(dir.filePath(QStringLiteral("src.mp3")), Frames(frames));
    Sink sink;
    bool shrunk = false;
    // The merge reads a small file first: the source shrinks once it is being read.
    int skip = operation == QLatin1String("merge") ? 1 : 0;
    sink.progress = [&] {
        if (skip-- <= 0 && !shrunk)
            shrunk = ::truncate(QFile::encodeName(src).constData(), 1048576 + 1000) == 0;
    };
    bool done = true;
    QString removed;
    if (operation == QLatin1String("cut")) {
        CutRequest r;
        r.sourcePath = Std(src);
        r.sourceSize = uint64_t(frames) * 417;
        r.duration = uint32_t(frames) * 2606 / 100;
        r.end = r.duration;
        r.outputFolder = Std(out);
        done = CCutRange::Run(r, sink);
        removed = out + "/Cut_src.mp3";
    } else if (operation == QLatin1String("split")) {
        CFileSplitter splitter;
        done = splitter.Split(Std(out), Std(src), 1048576, sink);
        QCOMPARE(Read(out + "/1__src.mp3").size(), 1048576);
        removed = out + "/2__src.mp3";
    } else {
        const QString first = Put(dir.filePath(QStringLiteral("first.mp3")), Frames(10));
        done = CMerger::Run({ Std(first), Std(src) }, Std(out), sink);
        removed = out + "/merge.mp3";
    }
    QVERIFY(shrunk);
    QVERIFY(!done);
    QCOMPARE(sink.Last().text, std::string(BatchTexts::SourceShrank));
    QCOMPARE(sink.Last().path, Std(src));
    QVERIFY(!QFile::exists(removed));
}

void TestBatchFailures::mergeCheckedFirst()
{
    // A list that holds the merge's own output is refused before anything is written, also when
    // merge.mp3 does not exist yet (the list names it by path).
    QTemporaryDir dir;
    const QString a = Put(dir.filePath(QStringLiteral("a.mp3")), Frames(10));
    const std::string folder = Std(dir.path());
    const CBatchMessage refused = CMerger::Prepare({ Std(a), Std(dir.path() + "/./merge.mp3") }, folder);
    QCOMPARE(refused.text, std::string(BatchTexts::MergeOverSource));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("merge.mp3"))));
    // A good list passes and makes the folder.
    const std::string made = Std(dir.filePath(QStringLiteral("new/folder")));
    QCOMPARE(CMerger::Prepare({ Std(a) }, made).text, std::string());
    QVERIFY(QFileInfo(QString::fromStdString(made)).isDir());
}

QTEST_GUILESS_MAIN(TestBatchFailures)
#include "tst_BatchFailures.moc"
