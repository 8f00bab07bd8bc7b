// SPDX-License-Identifier: GPL-3.0-or-later
// How Tamsor's engine opens and finishes its outputs (range cut, split, merge): a created file
// takes its name only when complete, a link with its name is replaced and never written through,
// a stopped or failed operation leaves a file that had the name as it was, and names taken by
// pipes or in read-only folders are refused without waiting.

#include "CBatchSink.h"
#include "CCutRange.h"
#include "CFileHandle.h"
#include "CFileSplitter.h"
#include "CMerger.h"
#include "FileAccess.h"

#include "../common/OutputChecks.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// 1.25 MB of MPEG-1 frames (128 kbit/s, 417 bytes each): past the cut's 1 MB between stop checks.
QByteArray Source()
{
    // The frame is 417 bytes: a fixed four-byte header, then 0x11 filler. Repeated 3000 times it
    // gives 417 × 3000 = 1,251,000 bytes.
    QByteArray frame(417, '\x11');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    return frame.repeated(3000);
}

// Converts with Qt's local file-name encoding, so the paths compared with the engine's reports use
// the same bytes the engine was given.
std::string Std(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as the marker "<missing>", so any comparison with
    // expected content fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened truncated and every byte was written; a short write counts as
    // failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Keeps the reports; asks to stop at the first progress report when told to.
class Sink final : public CBatchSink {
public:
    void SetRange(int, int) override { }
    void SetPosition(int) override { }
    void Report(const CBatchMessage &message) override { messages.push_back(message); }
    void FileWritten(const std::string &path) override { written.push_back(path); }
    void FileProgress(uint64_t, uint64_t) override { progressed = true; }
    // Returns false until FileProgress has been called once. A sink told to stop therefore asks
    // for it only after the operation has reported progress, which stopKeepsTheEarlierFile checks.
    bool StopRequested() override { return stop && progressed; }

    bool stop = false;
    bool progressed = false;
    // The first failure reported, or an empty message.
    CBatchMessage Failure() const
    {
        // Walks the reports in order and returns the first whose failure is not
        // BatchFailure::None. With no such report the result is a default-constructed message.
        for (const CBatchMessage &m : messages) {
            if (m.failure != BatchFailure::None)
                return m;
        }
        return {};
    }

    std::vector<CBatchMessage> messages;
    std::vector<std::string> written;
};

} // namespace

class TestBatchOutputFiles final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void linkIsReplacedNotFollowed_data();
    void linkIsReplacedNotFollowed();
    void stopKeepsTheEarlierFile_data();
    void stopKeepsTheEarlierFile();
    void namedPipeIsRefused_data();
    void namedPipeIsRefused();
    void readOnlyFolderIsRefused_data();
    void readOnlyFolderIsRefused();
    void handleNamesOnlyWhatIsCommitted();

private:
    void Operations();
    QString OutputPath(const QString &operation, const QString &folder) const;
    bool Run(const QString &operation, const QString &folder, Sink &sink);

    // Recreated by init before every test function and every data row, so each run starts with a
    // fresh src.mp3 and an empty out folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    QByteArray m_bytes;
};

void TestBatchOutputFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_bytes = Source();
    m_source = m_dir->filePath("src.mp3");
    QVERIFY(Write(m_source, m_bytes));
    QVERIFY(QDir(m_dir->path()).mkdir("out"));
}

void TestBatchOutputFiles::Operations()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("cut") << "cut";
    QTest::newRow("split") << "split";
    QTest::newRow("merge") << "merge";
}

// Each operation writes exactly one file, under a name derived from the operation: "Cut_" plus the
// source name, "1__" plus the source name for a one-part split, and always merge.mp3 for a merge.
QString TestBatchOutputFiles::OutputPath(const QString &operation, const QString &folder) const
{
    if (operation == "cut")
        return folder + "/Cut_src.mp3";
    if (operation == "split")
        return folder + "/1__src.mp3";
    return folder + "/merge.mp3";
}

// The whole source in one output: the cut from 0 to its end, a split into one part, a merge of
// the source alone.
bool TestBatchOutputFiles::Run(const QString &operation, const QString &folder, Sink &sink)
{
    bool ok = false;
    // ok is set inside the callback. Run reports success only when both ReturnsOnPipe and the
    // operation itself report true.
    const bool returned = outputchecks::ReturnsOnPipe(OutputPath(operation, folder), [&] {
        if (operation == "cut") {
            CutRequest request;
            request.sourcePath = Std(m_source);
            request.sourceSize = uint64_t(m_bytes.size());
            request.duration = 7800;
            // end equals duration, so the requested range covers the whole length given in
            // duration.
            request.end = 7800;
            request.outputFolder = Std(folder);
            ok = CCutRange::Run(request, sink);
        } else if (operation == "split") {
            CFileSplitter splitter;
            // 4u << 20 is 4,194,304 bytes, above the 1,251,000-byte source, so the split makes a
            // single part.
            ok = splitter.Split(Std(folder), Std(m_source), 4u << 20, sink);
        } else {
            // A list holding only the source makes merge.mp3 carry the source's bytes, which
            // linkIsReplacedNotFollowed compares against m_bytes.
            ok = CMerger::Run({Std(m_source)}, Std(folder), sink);
        }
    });
    return returned && ok;
}

void TestBatchOutputFiles::linkIsReplacedNotFollowed_data()
{
    Operations();
}

void TestBatchOutputFiles::linkIsReplacedNotFollowed()
{
    QFETCH(QString, operation);
    const QString victim = m_dir->filePath("victim.txt");
    QVERIFY(Write(victim, "victim"));
    const QString out = OutputPath(operation, m_dir->filePath("out"));
    // The output name starts as a symbolic link to victim.txt. Writing through it would change
    // victim.txt, which the next comparison rules out.
    QVERIFY(QFile::link(victim, out));
    Sink sink;
    QVERIFY(Run(operation, m_dir->filePath("out"), sink));
    QCOMPARE(Read(victim), QByteArray("victim"));
    QVERIFY(!QFileInfo(out).isSymLink());
    QCOMPARE(Read(out), m_bytes);
    // Exactly one FileWritten report, naming the output path itself.
    QCOMPARE(sink.written, std::vector<std::string>{Std(out)});
    QVERIFY(outputchecks::HiddenFiles(m_dir->filePath("out")).isEmpty());
}

void TestBatchOutputFiles::stopKeepsTheEarlierFile_data()
{
    Operations();
}

void TestBatchOutputFiles::stopKeepsTheEarlierFile()
{
    QFETCH(QString, operation);
    const QString out = OutputPath(operation, m_dir->filePath("out"));
    QVERIFY(Write(out, "earlier"));
    Sink sink;
    sink.stop = true;
    // The sink asks to stop after the first progress report, so every operation must end in
    // failure here.
    QVERIFY(!Run(operation, m_dir->filePath("out"), sink));
    QVERIFY(sink.progressed);
    QVERIFY(sink.written.empty());
    QCOMPARE(Read(out), QByteArray("earlier"));
    QVERIFY(outputchecks::HiddenFiles(m_dir->filePath("out")).isEmpty());
}

void TestBatchOutputFiles::namedPipeIsRefused_data()
{
    Operations();
}

void TestBatchOutputFiles::namedPipeIsRefused()
{
    QFETCH(QString, operation);
    const QString out = OutputPath(operation, m_dir->filePath("out"));
    // Mode 0600 makes the output name a FIFO that nobody reads. The expected ENXIO is the error
    // POSIX gives a non-blocking write-only open of a FIFO without a reader, and ReturnsOnPipe
    // inside Run checks that the call comes back.
    QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
    Sink sink;
    QVERIFY(!Run(operation, m_dir->filePath("out"), sink));
    QCOMPARE(sink.Failure().failure, BatchFailure::TargetCreate);
    QCOMPARE(sink.Failure().error, ENXIO);
    // Pins the Chinese text that ErrorText gives for ENXIO.
    QCOMPARE(FileAccess::ErrorText(sink.Failure().error), std::string("命名管道没有读取方"));
    QVERIFY(sink.written.empty());
}

void TestBatchOutputFiles::readOnlyFolderIsRefused_data()
{
    Operations();
}

void TestBatchOutputFiles::readOnlyFolderIsRefused()
{
    QFETCH(QString, operation);
    const QString folder = m_dir->filePath("out");
    Sink sink;
    bool ok = true;
    {
        // The lock lasts only for this block, so the checks below run after it has ended. Active
        // must be true, or no refusal would be tested.
        outputchecks::ReadOnlyFolder locked(folder);
        QVERIFY(locked.Active());
        ok = Run(operation, folder, sink);
    }
    QVERIFY(!ok);
    QCOMPARE(sink.Failure().failure, BatchFailure::TargetCreate);
    // The failure names the output file the operation tried to create. EACCES is the errno for
    // creating an entry in a folder without write permission.
    QCOMPARE(sink.Failure().path, Std(OutputPath(operation, folder)));
    QCOMPARE(sink.Failure().error, EACCES);
    // Hidden entries are listed too, so a leftover temporary entry would also fail this.
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestBatchOutputFiles::handleNamesOnlyWhatIsCommitted()
{
    const QString out = m_dir->filePath("out/a.mp3");
    QVERIFY(Write(out, "earlier"));
    {
        CFileHandle file;
        QVERIFY(file.Create(Std(out)));
        QVERIFY(file.Write("abandoned", 9));
        // While the handle is open, the data goes to one hidden entry and the named file keeps
        // "earlier".
        QCOMPARE(outputchecks::HiddenFiles(m_dir->filePath("out")).size(), qsizetype(1));
        QCOMPARE(Read(out), QByteArray("earlier"));
        file.Close(); // not committed: removed
    }
    {
        CFileHandle file; // nor when the handle goes
        QVERIFY(file.Create(Std(out)));
        QVERIFY(file.Write("abandoned", 9));
    }
    // Neither abandoned write reached a.mp3, and both hidden entries are gone.
    QCOMPARE(Read(out), QByteArray("earlier"));
    QVERIFY(outputchecks::HiddenFiles(m_dir->filePath("out")).isEmpty());

    CFileHandle file;
    QVERIFY(file.Create(Std(out)));
    QVERIFY(file.Write("complete", 8));
    // Commit gives the written bytes the final name, replacing "earlier"; Error stays 0 after
    // success.
    QVERIFY(file.Commit());
    QCOMPARE(file.Error(), 0);
    file.Close();
    QCOMPARE(Read(out), QByteArray("complete"));

    // A commit that cannot rename (a folder took the name meanwhile) says so and leaves nothing.
    const QString taken = m_dir->filePath("out/b.mp3");
    QVERIFY(file.Create(Std(taken)));
    // The directory is made after Create, so the name is taken only when Commit tries to rename
    // onto it.
    QVERIFY(QDir().mkpath(taken + "/inside"));
    QVERIFY(!file.Commit());
    QVERIFY(file.Error() != 0);
    QVERIFY(outputchecks::HiddenFiles(m_dir->filePath("out")).isEmpty());

    // The handle still reads as before.
    QVERIFY(file.OpenRead(Std(out)));
    char bytes[8] = {};
    QCOMPARE(file.Read(bytes, sizeof bytes), int64_t(8));
    QCOMPARE(QByteArray(bytes, 8), QByteArray("complete"));
}

QTEST_GUILESS_MAIN(TestBatchOutputFiles)
#include "tst_BatchOutputFiles.moc"
