// SPDX-License-Identifier: GPL-3.0-or-later
// How Quorvel's plain writers (the wizard's pieces, the save block, the merge) open and finish
// their outputs: names taken by pipes and links, a full disk, a read-only folder and sources
// without audio. A failed output never carries its name and a file that had it stays.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

#include "CBlockSaver.h"
#include "CMp3File.h"
#include "CNameComposer.h"
#include "CSegmentSaver.h"
#include "MergeJob.h"
#include "OutputFixtures.h"
#include "SaveJob.h"

#include "../common/OutputChecks.h"

using fixtures::kFrameSize;

namespace {

// Result of one writer run as Run records it: whether the call came back at all, whether the
// writer reported success, and the error text it gave.
struct Outcome {
    // Set from outputchecks::ReturnsOnPipe; it stays false when the writer did not come back on
    // its own, for example while it waits on a pipe with no reader.
    bool returned = false;
    bool ok = false;
    // For the pieces writer this is the reason of the first failure; it is empty when there was
    // none.
    QString error;
};

} // namespace

// Every test slot runs once per writer kind. namedPipeIsRefused_data builds the table, and the
// other _data functions reuse it.
class OutputFilesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, so each row writes into its own empty temporary folder. The
    // HiddenFiles checks then see only what that row's writer left behind.
    void init();
    void namedPipeIsRefused_data();
    void namedPipeIsRefused();
    void linkIsReplacedNotFollowed_data();
    void linkIsReplacedNotFollowed();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();
    void readOnlyFolderIsNamed_data();
    void readOnlyFolderIsNamed();
    void nothingWithoutAudio_data();
    void nothingWithoutAudio();

private:
    // Adds the single "kind" column that every data table uses.
    void Writers();
    // The path the writer `kind` writes from the open source.
    QString OutputPath(const QString &kind, const QString &folder) const;
    // Runs the writer `kind` ("pieces", "block", "merge") over all frames of `source`; the test
    // never blocks on a pipe with the output's name.
    Outcome Run(const QString &kind, const QString &source, const QString &folder);

    // Replaced in each init; replacing it destroys the previous QTemporaryDir, which removes that
    // folder by default.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    // The source's exact bytes. A writer that copies all frames without a tag must reproduce them
    // byte for byte.
    QByteArray m_bytes;
};

void OutputFilesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_bytes = fixtures::Frames(0, 40);
    m_source = m_dir->filePath("src.mp3");
    QVERIFY(fixtures::Write(m_source, m_bytes));
}

void OutputFilesTest::Writers()
{
    QTest::addColumn<QString>("kind");
}

QString OutputFilesTest::OutputPath(const QString &kind, const QString &folder) const
{
    // Pieces take the composer's name numbered 0 from the source's base name. Block and merge get
    // "<folder>/<kind>.mp3", and Run passes them that same path.
    if (kind == "pieces")
        return CNameComposer::NumberedPath(folder, CNameComposer::BaseNameOf(m_source), 0);
    return folder + "/" + kind + ".mp3";
}

Outcome OutputFilesTest::Run(const QString &kind, const QString &source, const QString &folder)
{
    Outcome r;
    const QString out = OutputPath(kind, folder);
    // The writer runs inside the callback so that ReturnsOnPipe can release it if a pipe at `out`
    // blocks it. The callback fills r by reference.
    r.returned = outputchecks::ReturnsOnPipe(out, [&] {
        CMp3File file(QFile::encodeName(source).toStdString());
        file.Scan();
        if (kind == "pieces") {
            // One segment covering every frame, inclusive: with 40 frames that is [0, 39]. The job
            // is named from m_source even when `source` is another file, so the piece lands on
            // OutputPath's name.
            SaveJob job = SaveJob::Make({{0, file.Count() - 1}}, &file, m_source, folder);
            // Tag mode 2 writes no tag, as the saver's layout test expects. The piece is therefore
            // just the frames.
            CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
            saver.Resume();
            saver.Wait();
            const auto failures = saver.Failures();
            r.ok = failures.empty();
            r.error = failures.empty() ? QString() : failures[0].reason;
        } else if (kind == "block") {
            // The block's end is exclusive here, so Count() (not Count() - 1) takes all frames.
            CBlockSaver saver(&file, 0, file.Count(), out);
            saver.Resume();
            saver.Wait();
            r.ok = saver.Succeeded();
            r.error = saver.ErrorText();
        } else {
            // A merge of the one input, so its output should equal that input's frames.
            MergeJob job({source}, out, CWorkerThread::kNormalPriority);
            job.Resume();
            job.Wait();
            r.ok = !job.OutputFailed();
            r.error = job.OutputError();
        }
    });
    return r;
}

void OutputFilesTest::namedPipeIsRefused_data()
{
    Writers();
    QTest::newRow("pieces") << "pieces";
    QTest::newRow("block") << "block";
    QTest::newRow("merge") << "merge";
}

void OutputFilesTest::namedPipeIsRefused()
{
    QFETCH(QString, kind);
    const QString out = OutputPath(kind, m_dir->path());
    // Creates a pipe with no reader under the output's name. A writer that opened it for writing
    // would wait until a reader appears.
    QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
    const Outcome r = Run(kind, m_source, m_dir->path());
    QVERIFY(r.returned);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, QStringLiteral("无法创建文件：命名管道没有读取方"));
    // No hidden leftover may remain in the folder after the refusal.
    QVERIFY(outputchecks::HiddenFiles(m_dir->path()).isEmpty());
}

void OutputFilesTest::linkIsReplacedNotFollowed_data()
{
    namedPipeIsRefused_data();
}

void OutputFilesTest::linkIsReplacedNotFollowed()
{
    QFETCH(QString, kind);
    const QString victim = m_dir->filePath("victim.txt");
    QVERIFY(fixtures::Write(victim, "victim"));
    const QString out = OutputPath(kind, m_dir->path());
    // Makes `out` a symbolic link to victim.txt. A writer that followed it would overwrite the
    // victim.
    QVERIFY(QFile::link(victim, out));
    const Outcome r = Run(kind, m_source, m_dir->path());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(fixtures::Read(victim), QByteArray("victim"));
    // The name now holds a regular file with the source's bytes, and the link is gone.
    QVERIFY(!QFileInfo(out).isSymLink());
    QCOMPARE(fixtures::Read(out), m_bytes);
    QVERIFY(outputchecks::HiddenFiles(m_dir->path()).isEmpty());
}

void OutputFilesTest::fullDiskKeepsTheEarlierFile_data()
{
    namedPipeIsRefused_data();
}

void OutputFilesTest::fullDiskKeepsTheEarlierFile()
{
    QFETCH(QString, kind);
    const QString out = OutputPath(kind, m_dir->path());
    QVERIFY(fixtures::Write(out, "earlier"));
    Outcome r;
    {
        // While this scope lasts, no file may grow beyond 10 frames, so the 40-frame output fails
        // partway. The limit ends before the checks below.
        fixtures::FileSizeLimit limit(10 * kFrameSize);
        QVERIFY(limit.Active());
        r = Run(kind, m_source, m_dir->path());
    }
    QVERIFY(!r.ok);
    QVERIFY2(r.error.startsWith(QStringLiteral("写入文件出错：")), qPrintable(r.error));
    QVERIFY2(r.error.endsWith(QStringLiteral("（不完整的文件已删除）")), qPrintable(r.error));
    // The file that held the name before the run still has its old content after the failed write.
    QCOMPARE(fixtures::Read(out), QByteArray("earlier"));
    QVERIFY(outputchecks::HiddenFiles(m_dir->path()).isEmpty());
}

void OutputFilesTest::readOnlyFolderIsNamed_data()
{
    namedPipeIsRefused_data();
}

void OutputFilesTest::readOnlyFolderIsNamed()
{
    QFETCH(QString, kind);
    const QString folder = m_dir->filePath("locked");
    QVERIFY(QDir(m_dir->path()).mkdir("locked"));
    Outcome r;
    {
        // The folder is read-only only within this scope, so the checks after it can list it.
        outputchecks::ReadOnlyFolder locked(folder);
        QVERIFY(locked.Active());
        r = Run(kind, m_source, folder);
    }
    QVERIFY(!r.ok);
    // The message names the folder through %1.
    QCOMPARE(r.error, QStringLiteral("无法创建文件：没有在文件夹 %1 中写入的权限").arg(folder));
    // Lists hidden entries too, so no temporary file may be left inside.
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void OutputFilesTest::nothingWithoutAudio_data()
{
    namedPipeIsRefused_data();
}

void OutputFilesTest::nothingWithoutAudio()
{
    QFETCH(QString, kind);
    const QString text = m_dir->filePath("text.mp3");
    // 5000 bytes of 'x' give the scan no audio frames to write.
    QVERIFY(fixtures::Write(text, QByteArray(5000, 'x')));
    const QString out = OutputPath(kind, m_dir->path());
    // An earlier file under the output's name must survive a run that has nothing to write.
    QVERIFY(fixtures::Write(out, "earlier"));
    const Outcome r = Run(kind, text, m_dir->path());
    QVERIFY(!r.ok);
    QCOMPARE(r.error, QStringLiteral("没有可写入的音频帧，未创建文件"));
    QCOMPARE(fixtures::Read(out), QByteArray("earlier"));
    QVERIFY(outputchecks::HiddenFiles(m_dir->path()).isEmpty());
}

QTEST_GUILESS_MAIN(OutputFilesTest)
#include "tst_outputfiles.moc"
