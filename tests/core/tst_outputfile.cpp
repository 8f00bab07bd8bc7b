// SPDX-License-Identifier: GPL-3.0-or-later
// How an output is opened and finished: only regular files, never through a link, written
// beside its name and named only when complete.

#include "COutputFile.h"
#include "FileAccess.h"

#include "../common/OutputChecks.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Converts a Qt path to the file-system byte form, so COutputFile::Open receives the same bytes
// that the helpers below create and inspect.
std::string Std(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// content rather than aborting the test.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only when every byte was written; a short write counts as failure.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes straight to the descriptor that COutputFile hands out, with no Qt buffering, so the bytes
// are already in the file when the test reads it back.
bool WriteFd(int fd, const QByteArray &bytes)
{
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

} // namespace

// Each slot checks one promise of COutputFile: refusing targets that are not regular files,
// replacing links instead of following them, keeping a hidden file beside the final name, cleaning
// up on discard or failure, keeping permissions, and handling long names.
class TestOutputFile final : public QObject {
    Q_OBJECT

private slots:
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void namedPipeIsRefusedWithoutWaiting();
    void replacesLinksNeverWritesThrough_data();
    void replacesLinksNeverWritesThrough();
    void finalNameOnlyWhenComplete();
    void discardKeepsTheEarlierFile();
    void permissions();
    void failedRenameRemovesTheHiddenFile();
    void readOnlyFolderIsNamed();
    void kernelCopyIntoTheHiddenFile();
    void longNames();
};

// Each row pairs a kind of target with the errno or FileAccess code that Open must report and the
// exact message; a "%1" in the message is replaced by the temporary folder's path.
void TestOutputFile::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("folder") << "folder" << int(EISDIR) << "这是一个文件夹，不是文件";
    QTest::newRow("name ending in a slash") << "slash" << int(EISDIR) << "这是一个文件夹，不是文件";
    QTest::newRow("device") << "device" << FileAccess::kDeviceFile << "这是一个设备，不是普通文件";
    QTest::newRow("socket") << "socket" << FileAccess::kNotRegularFile << "不是普通文件（例如命名管道或设备）";
    QTest::newRow("missing folder") << "nowhere" << int(ENOENT) << "文件夹 %1/nowhere 不存在";
    QTest::newRow("file as folder") << "under file" << int(ENOTDIR) << "路径 %1/plain 中有一项不是文件夹";
    // An empty kind matches none of the branches in the test, so the path stays empty.
    QTest::newRow("empty name") << "" << int(ENOENT) << "文件或文件夹不存在";
}

void TestOutputFile::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QString path;
    // Stays -1 unless the socket row binds one; that descriptor is closed only after Open has been
    // tried, so the socket file exists during the attempt.
    int socketFd = -1;
    if (kind == "folder") {
        path = dir.filePath("out.mp3");
        QVERIFY(QDir(dir.path()).mkdir("out.mp3"));
    } else if (kind == "slash") {
        path = dir.path() + "/";
    } else if (kind == "device") {
        path = QStringLiteral("/dev/null");
    } else if (kind == "socket") {
        path = dir.filePath("out.mp3");
        // Binding a Unix socket creates a socket file at the output's name, which is neither a
        // folder, a pipe nor a device.
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // sun_path must also hold the terminating zero left by the zero-initialised address, so a
        // temporary path too long for it fails the row instead of being cut short.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::copy(name.begin(), name.end(), address.sun_path);
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == "nowhere") {
        path = dir.filePath("nowhere/out.mp3");
    } else if (kind == "under file") {
        QVERIFY(Write(dir.filePath("plain"), "x"));
        path = dir.filePath("plain/out.mp3");
    }
    COutputFile out;
    QVERIFY(!out.Open(Std(path)));
    if (socketFd >= 0)
        ::close(socketFd);
    QCOMPARE(out.Error(), error);
    // Rows whose text contains "%1" get the folder path filled in, so the message must name that
    // exact folder.
    QCOMPARE(QString::fromStdString(out.ErrorText()), text.contains("%1") ? text.arg(dir.path()) : text);
    QVERIFY(!out.IsOpen());
    QVERIFY(outputchecks::HiddenFiles(dir.path()).isEmpty());
    // Refusing /dev/null must leave it a character device, not replaced by a regular file.
    if (kind == "device") {
        struct stat st {};
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }
}

// ENXIO is the errno POSIX gives a non-blocking write-only open of a FIFO with no reader, so the
// expected error shows that Open does not wait for one.
void TestOutputFile::namedPipeIsRefusedWithoutWaiting()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("out.mp3");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    COutputFile out;
    // Starts true so that the check below fails if the lambda never ran.
    bool opened = true;
    QVERIFY(outputchecks::ReturnsOnPipe(fifo, [&] { opened = out.Open(Std(fifo)); }));
    QVERIFY(!opened);
    QCOMPARE(out.Error(), ENXIO);
    QCOMPARE(QString::fromStdString(out.ErrorText()), QStringLiteral("命名管道没有读取方"));
    struct stat st {};
    // lstat, not stat, so the check sees the name itself: the FIFO must still be there.
    QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

// Targets resolve against the folder, except the absolute device path; "missing.txt" is never
// created, which makes that link dangling.
void TestOutputFile::replacesLinksNeverWritesThrough_data()
{
    QTest::addColumn<QString>("target"); // what the link points at, relative to the folder
    QTest::newRow("link to a file") << "victim.txt";
    QTest::newRow("dangling link") << "missing.txt";
    QTest::newRow("link to a pipe") << "pipe";
    QTest::newRow("link to a folder") << "folder";
    QTest::newRow("link to a device") << "/dev/null";
}

void TestOutputFile::replacesLinksNeverWritesThrough()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(Write(dir.filePath("victim.txt"), "victim"));
    // Every row builds the same file, pipe and folder, so each target exists except the dangling
    // one.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString link = dir.filePath("out.mp3");
    QVERIFY(QFile::link(target, link));

    COutputFile out;
    bool ok = false;
    // The open, write and commit run through ReturnsOnPipe with the pipe's path, which matters for
    // the row whose link points at the pipe.
    QVERIFY(outputchecks::ReturnsOnPipe(dir.filePath("pipe"), [&] {
        ok = out.Open(Std(link)) && WriteFd(out.Fd(), "new bytes") && out.Commit();
    }));
    QVERIFY2(ok, out.ErrorText().c_str());
    // The link itself was replaced by a regular file; what it pointed at is as it was.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(link).isFile());
    QCOMPARE(Read(link), QByteArray("new bytes"));
    QCOMPARE(Read(dir.filePath("victim.txt")), QByteArray("victim"));
    // An empty folder and a still-absent missing.txt show that nothing was written through the
    // link.
    QVERIFY(QDir(dir.filePath("folder")).isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("missing.txt")));
    QVERIFY(outputchecks::HiddenFiles(dir.path()).isEmpty());
}

void TestOutputFile::finalNameOnlyWhenComplete()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.mp3");
    QVERIFY(Write(path, "earlier"));
    COutputFile out;
    QVERIFY(out.Open(Std(path)));
    QVERIFY(WriteFd(out.Fd(), "half"));
    // While written, the bytes are in a hidden file in the same folder; the name keeps the
    // earlier file.
    const QString hidden = QString::fromStdString(out.TemporaryPath());
    // The hidden file shares the final name's folder, so committing is a rename within one file
    // system.
    QCOMPARE(QFileInfo(hidden).absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY(QFileInfo(hidden).fileName().startsWith('.'));
    // Exactly one hidden file exists mid-write, and it is the one COutputFile reports.
    QCOMPARE(outputchecks::HiddenFiles(dir.path()), QStringList{QFileInfo(hidden).fileName()});
    QCOMPARE(Read(path), QByteArray("earlier"));
    QCOMPARE(Read(hidden), QByteArray("half"));
    QVERIFY(WriteFd(out.Fd(), " and whole"));
    QVERIFY(out.Commit());
    QCOMPARE(Read(path), QByteArray("half and whole"));
    QVERIFY(outputchecks::HiddenFiles(dir.path()).isEmpty());
    QVERIFY(!out.IsOpen());
    // After Commit, Discard returns false and the committed content is unchanged.
    QVERIFY(!out.Discard()); // nothing left to remove; the committed file stays
    QCOMPARE(Read(path), QByteArray("half and whole"));
}

void TestOutputFile::discardKeepsTheEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.mp3");
    QVERIFY(Write(path, "earlier"));
    {
        COutputFile out;
        QVERIFY(out.Open(Std(path)));
        QVERIFY(WriteFd(out.Fd(), "cancelled"));
        QVERIFY(out.Discard());
        QVERIFY(!out.IsOpen());
    }
    {
        COutputFile out; // going out of scope without a commit is a discard
        QVERIFY(out.Open(Std(path)));
        QVERIFY(WriteFd(out.Fd(), "abandoned"));
    }
    {
        // A new name that is opened and dropped without writing must not leave an empty new.mp3
        // behind.
        COutputFile out;
        QVERIFY(out.Open(Std(dir.filePath("new.mp3"))));
    }
    QCOMPARE(Read(path), QByteArray("earlier"));
    // The listing includes hidden files, so it proves that none of the three blocks left one
    // behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.mp3"});
}

void TestOutputFile::permissions()
{
    QTemporaryDir dir;
    // Results gather in ok and are checked only after the umask is restored: an early QVERIFY
    // return would otherwise leave 077 as the process umask for later tests.
    const mode_t old = ::umask(022);
    COutputFile out;
    bool ok = out.Open(Std(dir.filePath("new.mp3"))) && out.Commit();
    ::umask(077);
    const QString existing = dir.filePath("existing.mp3");
    ok = ok && Write(existing, "x") && ::chmod(QFile::encodeName(existing).constData(), 0640) == 0;
    // The same object is reopened after Commit, so a committed COutputFile can be used again.
    ok = ok && out.Open(Std(existing)) && out.Commit();
    ok = ok && out.Open(Std(dir.filePath("private.mp3"))) && out.Commit();
    ::umask(old);
    QVERIFY(ok);
    auto mode = [&dir](const char *name) {
        struct stat st {};
        ::stat(QFile::encodeName(dir.filePath(name)).constData(), &st);
        return int(st.st_mode & 0777);
    };
    // With umask 022, 0666 & ~022 = 0644; the existing file keeps 0640 although umask 077 would
    // give 0600; the new private.mp3 gets 0666 & ~077 = 0600.
    QCOMPARE(mode("new.mp3"), 0644);      // 0666 less the umask
    QCOMPARE(mode("existing.mp3"), 0640); // a replaced file keeps its permissions
    QCOMPARE(mode("private.mp3"), 0600);
}

void TestOutputFile::failedRenameRemovesTheHiddenFile()
{
    // A folder that takes the name while the output is written: the rename fails, is reported,
    // and the hidden file goes.
    QTemporaryDir dir;
    const QString path = dir.filePath("out.mp3");
    COutputFile out;
    QVERIFY(out.Open(Std(path)));
    QVERIFY(WriteFd(out.Fd(), "bytes"));
    // mkpath creates a non-empty folder under the output's name after Open, so the rename in
    // Commit meets a folder; any of the three errnos below is accepted.
    QVERIFY(QDir(dir.path()).mkpath("out.mp3/inside"));
    QVERIFY(!out.Commit());
    QVERIFY(out.Error() == EISDIR || out.Error() == ENOTEMPTY || out.Error() == EEXIST);
    QVERIFY(!out.ErrorText().empty());
    QVERIFY(outputchecks::HiddenFiles(dir.path()).isEmpty());
    // The folder and its content survive the failed commit.
    QVERIFY(QFileInfo(dir.filePath("out.mp3/inside")).isDir());
}

void TestOutputFile::readOnlyFolderIsNamed()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    QVERIFY(QDir(dir.path()).mkdir("locked"));
    const QString existing = folder + "/existing.mp3";
    QVERIFY(Write(existing, "earlier"));
    COutputFile fresh;
    COutputFile replacing;
    bool freshOpened = true;
    bool replacingOpened = true;
    {
        // Both opens happen while locked is alive; all checks run after it leaves scope.
        outputchecks::ReadOnlyFolder locked(folder);
        QVERIFY(locked.Active());
        freshOpened = fresh.Open(Std(folder + "/new.mp3"));
        replacingOpened = replacing.Open(Std(existing));
    }
    QVERIFY(!freshOpened);
    QCOMPARE(fresh.Error(), EACCES);
    QCOMPARE(QString::fromStdString(fresh.ErrorText()),
             QStringLiteral("没有在文件夹 %1 中写入的权限").arg(folder));
    QVERIFY(!replacingOpened);
    // Replacing an existing file also needs a new hidden file in the folder, so it fails too, and
    // its message names the folder.
    QVERIFY(QString::fromStdString(replacing.ErrorText()).contains(folder));
    QCOMPARE(Read(existing), QByteArray("earlier"));
    // The earlier file is unchanged and no hidden file is left in the locked folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"existing.mp3"});
}

void TestOutputFile::kernelCopyIntoTheHiddenFile()
{
    QTemporaryDir dir;
    // Byte i is char(i * 7), so the bytes vary (byte 1000 is 7000 mod 256 = 88), and a copy from
    // the wrong offset shows up as a mismatch.
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QVERIFY(Write(dir.filePath("source"), bytes));
    const int in = ::open(QFile::encodeName(dir.filePath("source")).constData(), O_RDONLY);
    QVERIFY(in >= 0);
    COutputFile out;
    QVERIFY(out.Open(Std(dir.filePath("copy"))));
    // copy_file_range reads from offset 1000 of the source and advances from; the null output
    // offset writes at the hidden file's own position, which starts at 0.
    loff_t from = 1000;
    const ssize_t n = ::copy_file_range(in, &from, out.Fd(), nullptr, 200000, 0);
    ::close(in);
    // The whole 200000 bytes must move in one call, because the comparison below expects exactly
    // that range.
    QCOMPARE(n, ssize_t(200000));
    QVERIFY(out.Commit());
    QCOMPARE(Read(dir.filePath("copy")), bytes.mid(1000, 200000));
}

void TestOutputFile::longNames()
{
    // A final name of 255 bytes (the most a name may have) still gets a hidden file beside it;
    // the hidden name is cut on a character boundary.
    QTemporaryDir dir;
    // U+6587 takes three bytes in UTF-8, so 84 * 3 + 3 = 255 bytes, the longest name allowed.
    const QString name = QString(84, QChar(0x6587)) + "mp3"; // 84 three-byte characters + 3
    QCOMPARE(QFile::encodeName(name).size(), 255);
    const QString path = dir.filePath(name);
    COutputFile out;
    QVERIFY2(out.Open(Std(path)), out.ErrorText().c_str());
    const QString hidden = QFileInfo(QString::fromStdString(out.TemporaryPath())).fileName();
    // A leading dot on a 255-byte name forces the hidden name to drop bytes; starting with the
    // first character and containing no replacement character shows the cut fell between
    // characters.
    QVERIFY(hidden.startsWith(QStringLiteral(".文")));
    QVERIFY(!hidden.contains(QChar::ReplacementCharacter));
    QVERIFY(WriteFd(out.Fd(), "long"));
    QVERIFY(out.Commit());
    QCOMPARE(Read(path), QByteArray("long"));
}

// QTEST_GUILESS_MAIN runs every private slot without a GUI application; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
