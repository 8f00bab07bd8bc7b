// SPDX-License-Identifier: GPL-3.0-or-later
// How the exact writer opens and finishes its outputs (pieces and joins): names taken by pipes,
// folders, devices and links; cancelled writes; read-only folders; outputs without audio.

#include "CExactJoin.h"
#include "CExactPiece.h"
#include "CMp3File.h"

#include "../common/OutputChecks.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

std::string Fixture(const char *name)
{
    // FIXTURE_DIR is a string literal, so the prefix is formed at compile time and only `name` is
    // appended.
    return std::string(FIXTURE_DIR "/exact/") + name;
}

std::string Std(const QString &path)
{
    // encodeName gives the file-system bytes of the path, so non-ASCII paths reach the std::string
    // API unchanged.
    return QFile::encodeName(path).toStdString();
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, which never equals "earlier" or
    // "victim".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Succeeds only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One piece of the fixture, or the join of the fixture with itself, into `out`.
bool WriteOutput(bool join, const CMp3File &file, const QString &out, const ExactOptions &options,
                 ExactOutcome *outcome)
{
    // A join of the fixture with itself, or the piece of index entries 3 to 30; initTestCase
    // checks that the fixture has more than 40 frames.
    if (join)
        return CExactJoin::Write({file.FileName(), file.FileName()}, Std(out), options, outcome);
    return CExactPiece::Write(file, 3, 30, Std(out), options, outcome);
}

} // namespace

// m_file is scanned once in initTestCase and shared by every test function; none of them changes
// it.
class TestExactOutputFiles final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesNamesThatAreNoFiles_data();
    void refusesNamesThatAreNoFiles();
    void replacesALinkNotItsTarget_data();
    void replacesALinkNotItsTarget();
    void cancelKeepsTheEarlierFile_data();
    void cancelKeepsTheEarlierFile();
    void readOnlyFolderIsNamed();
    void nothingWithoutAudio();

private:
    std::unique_ptr<CMp3File> m_file;
};

void TestExactOutputFiles::initTestCase()
{
    m_file = std::make_unique<CMp3File>(Fixture("cbr_info_44k_stereo.mp3"));
    m_file->Scan();
    QVERIFY(m_file->Count() > 40);
}

void TestExactOutputFiles::refusesNamesThatAreNoFiles_data()
{
    QTest::addColumn<bool>("join");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const bool join : {false, true}) {
        const char *what = join ? "join" : "piece";
        // Each kind of name runs for both a piece and a join; `reason` is the text expected after
        // "：" in the error.
        QTest::addRow("%s into a named pipe", what) << join << "pipe" << "命名管道没有读取方";
        QTest::addRow("%s into a folder", what) << join << "folder" << "这是一个文件夹，不是文件";
        QTest::addRow("%s into a device", what) << join << "device" << "这是一个设备，不是普通文件";
    }
}

void TestExactOutputFiles::refusesNamesThatAreNoFiles()
{
    QFETCH(bool, join);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString out = dir.filePath("out.mp3");
    // A FIFO with no reader; the write runs inside outputchecks::ReturnsOnPipe, which must report
    // that the call returned.
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("out.mp3"));
    else
        out = QStringLiteral("/dev/null");
    bool ok = true;
    ExactOutcome outcome;
    QVERIFY(outputchecks::ReturnsOnPipe(out, [&] { ok = WriteOutput(join, *m_file, out, {}, &outcome); }));
    QVERIFY(!ok);
    QCOMPARE(QString::fromStdString(outcome.error),
             QStringLiteral("无法创建 %1：%2").arg(out, reason));
    QVERIFY(outputchecks::HiddenFiles(dir.path()).isEmpty());
    struct stat st {};
    // lstat inspects the name itself without following it, showing the pipe, folder or device was
    // left in place and not replaced.
    QCOMPARE(::lstat(QFile::encodeName(out).constData(), &st), 0);
    QVERIFY(kind == "pipe" ? S_ISFIFO(st.st_mode) : kind == "folder" ? S_ISDIR(st.st_mode) : S_ISCHR(st.st_mode));
}

void TestExactOutputFiles::replacesALinkNotItsTarget_data()
{
    QTest::addColumn<bool>("join");
    QTest::newRow("piece") << false;
    QTest::newRow("join") << true;
}

void TestExactOutputFiles::replacesALinkNotItsTarget()
{
    QFETCH(bool, join);
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.txt");
    QVERIFY(Write(victim, "victim"));
    const QString link = dir.filePath("Cut_a.mp3");
    // Cut_a.mp3 is a symbolic link to victim.txt; the write must replace the link and leave its
    // target untouched.
    QVERIFY(QFile::link(victim, link));
    ExactOutcome outcome;
    QVERIFY2(WriteOutput(join, *m_file, link, {}, &outcome), outcome.error.c_str());
    // A reference written the same way to a plain name gives the bytes that the link's replacement
    // must equal.
    QVERIFY(WriteOutput(join, *m_file, dir.filePath("reference.mp3"), {}, &outcome));
    QCOMPARE(Read(victim), QByteArray("victim"));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(Read(link), Read(dir.filePath("reference.mp3")));
    QVERIFY(outputchecks::HiddenFiles(dir.path()).isEmpty());
}

void TestExactOutputFiles::cancelKeepsTheEarlierFile_data()
{
    QTest::addColumn<bool>("join");
    QTest::newRow("piece") << false;
    QTest::newRow("join") << true;
}

void TestExactOutputFiles::cancelKeepsTheEarlierFile()
{
    QFETCH(bool, join);
    QTemporaryDir dir;
    const QString out = dir.filePath("out.mp3");
    QVERIFY(Write(out, "earlier"));
    ExactOptions options;
    bool hiddenWhileWritten = false;
    // The callback returns false on its first call, cancelling the write while the output is still
    // in progress.
    options.progress = [&](int64_t, int64_t) {
        // The bytes written so far are in a hidden file; the name still has the earlier file.
        hiddenWhileWritten = outputchecks::HiddenFiles(dir.path()).size() == 1
            && Read(out) == "earlier";
        return false;
    };
    ExactOutcome outcome;
    QVERIFY(!WriteOutput(join, *m_file, out, options, &outcome));
    // The error must mention the cancellation, not only report failure.
    QVERIFY2(outcome.error.find("已取消") != std::string::npos, outcome.error.c_str());
    QVERIFY(hiddenWhileWritten);
    QCOMPARE(Read(out), QByteArray("earlier"));
    QVERIFY(outputchecks::HiddenFiles(dir.path()).isEmpty());
}

void TestExactOutputFiles::readOnlyFolderIsNamed()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    QVERIFY(QDir(dir.path()).mkdir("locked"));
    ExactOutcome piece;
    ExactOutcome join;
    {
        // The folder is read-only only within this block; leaving it restores the permissions
        // before the checks and the cleanup of `dir`.
        outputchecks::ReadOnlyFolder locked(folder);
        QVERIFY(locked.Active());
        QVERIFY(!WriteOutput(false, *m_file, folder + "/piece.mp3", {}, &piece));
        QVERIFY(!WriteOutput(true, *m_file, folder + "/join.mp3", {}, &join));
    }
    // Piece and join must name the same reason, the folder without write permission, after the
    // output name.
    const QString reason = QStringLiteral("没有在文件夹 %1 中写入的权限").arg(folder);
    QCOMPARE(QString::fromStdString(piece.error),
             QStringLiteral("无法创建 %1/piece.mp3：%2").arg(folder, reason));
    QCOMPARE(QString::fromStdString(join.error),
             QStringLiteral("无法创建 %1/join.mp3：%2").arg(folder, reason));
    // Nothing may be created in the locked folder, hidden temporary files included.
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestExactOutputFiles::nothingWithoutAudio()
{
    // A source without frames and a join of frameless files write nothing, say why, and leave
    // a file of that name as it was.
    QTemporaryDir dir;
    const QString frameless = dir.filePath("text.mp3");
    // 5000 'x' bytes contain no frame sync, so the scan finds no frames.
    QVERIFY(Write(frameless, QByteArray(5000, 'x')));
    CMp3File none(Std(frameless));
    none.Scan();
    QCOMPARE(none.Count(), 0);
    const QString out = dir.filePath("out.mp3");
    QVERIFY(Write(out, "earlier"));
    const QString fresh = dir.filePath("fresh.mp3");

    ExactOutcome outcome;
    // Index 0 to 0 of a file with no frames; the earlier content of `out` must survive the
    // refusal.
    QVERIFY(!CExactPiece::Write(none, 0, 0, Std(out), {}, &outcome));
    QCOMPARE(QString::fromStdString(outcome.error), QStringLiteral("没有可写入的音频帧，未创建 %1。").arg(out));
    // For the join only the presence of an error is checked, not its text.
    QVERIFY(!CExactJoin::Write({Std(frameless), Std(frameless)}, Std(fresh), {}, &outcome));
    QVERIFY(!outcome.error.empty());
    QCOMPARE(Read(out), QByteArray("earlier"));
    // An output that did not exist before must not be created at all.
    QVERIFY(!QFileInfo::exists(fresh));
    QVERIFY(outputchecks::HiddenFiles(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestExactOutputFiles)
#include "tst_exactoutputfiles.moc"
