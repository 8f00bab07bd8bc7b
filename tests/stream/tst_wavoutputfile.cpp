// SPDX-License-Identifier: GPL-3.0-or-later
// How the WAV export opens and finishes its destination: a named pipe or a link with its name, a
// source that grows shorter while it is read, a full disk and a read-only folder. A failed
// export leaves no file behind and a file that had the destination's name as it was.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "CWavExportThread.h"
#include "StreamTestUtil.h"

#include "../common/OutputChecks.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace StreamTest;

namespace {

struct Outcome {
    bool returned = false;
    bool ok = false;
    QString error;
};

// Runs one export to its end on this thread's behalf; `onProgress` runs on the task's thread.
Outcome Export(const QString &source, const QString &destination,
               const std::function<void(int)> &onProgress = {})
{
    Outcome r;
    r.returned = outputchecks::ReturnsOnPipe(destination, [&] {
        CWavExportThread task(QFile::encodeName(source).toStdString(),
                              QFile::encodeName(destination).toStdString(),
                              CWorkerThread::kNormalPriority);
        if (onProgress)
            QObject::connect(&task, &CWavExportThread::Progress, &task, onProgress,
                             Qt::DirectConnection);
        if (task.Resume() != 1)
            return;
        task.Wait();
        r.ok = task.Succeeded();
        r.error = task.ErrorText();
    });
    return r;
}

} // namespace

class TestWavOutputFile final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void namedPipeIsRefused();
    void linkIsReplacedNotFollowed();
    void sourceThatShrinksFails();
    void fullDiskKeepsTheEarlierFile();
    void readOnlyFolderIsNamed();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_song;
};

void TestWavOutputFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_song = m_dir->filePath("song.mp3");
    QVERIFY(WriteAll(m_song, ReadAll(Fixture("mpeg1_44k_cbr128_stereo.mp3"))));
}

void TestWavOutputFile::namedPipeIsRefused()
{
    const QString pipe = m_dir->filePath("out.wav");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const Outcome r = Export(m_song, pipe);
    QVERIFY(r.returned);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, QStringLiteral("无法创建 WAV 文件（命名管道没有读取方）：\n%1").arg(pipe));
    QVERIFY(outputchecks::HiddenFiles(m_dir->path()).isEmpty());
}

void TestWavOutputFile::linkIsReplacedNotFollowed()
{
    const QString victim = m_dir->filePath("victim.txt");
    QVERIFY(WriteAll(victim, "victim"));
    const QString link = m_dir->filePath("out.wav");
    QVERIFY(QFile::link(victim, link));
    const Outcome r = Export(m_song, link);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(ReadAll(victim), QByteArray("victim"));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(link).left(4), QByteArray("RIFF"));
    QVERIFY(outputchecks::HiddenFiles(m_dir->path()).isEmpty());
}

void TestWavOutputFile::sourceThatShrinksFails()
{
    // A source far larger than the stream's read buffer, cut to 40 % once its decoding has
    // begun: the decode meets the new end early, which must not pass for the whole file.
    QByteArray song = ReadAll(m_song);
    QByteArray big;
    for (int i = 0; i < 100; ++i)
        big += song;
    const QString source = m_dir->filePath("big.mp3");
    QVERIFY(WriteAll(source, big));
    const QString out = m_dir->filePath("out.wav");
    QVERIFY(WriteAll(out, "earlier"));
    const QByteArray name = QFile::encodeName(source);
    bool cut = false;
    const Outcome r = Export(source, out, [&](int percent) {
        if (percent >= 2 && !cut)
            cut = ::truncate(name.constData(), off_t(big.size() * 2 / 5)) == 0;
    });
    QVERIFY(cut);
    QVERIFY(r.returned);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, QStringLiteral("读取源文件时出错（源文件比预期的短）：\n%1").arg(source));
    QCOMPARE(ReadAll(out), QByteArray("earlier"));
    QVERIFY(outputchecks::HiddenFiles(m_dir->path()).isEmpty());
}

void TestWavOutputFile::fullDiskKeepsTheEarlierFile()
{
    const QString out = m_dir->filePath("out.wav");
    QVERIFY(WriteAll(out, "earlier"));
    Outcome r;
    {
        // No file of this process may grow beyond 64 KiB: a write past it fails as on a full disk.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        r = Export(m_song, out);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
    }
    QVERIFY(!r.ok);
    QVERIFY2(r.error.startsWith(QStringLiteral("写入 WAV 文件失败（")), qPrintable(r.error));
    QCOMPARE(ReadAll(out), QByteArray("earlier"));
    QVERIFY(outputchecks::HiddenFiles(m_dir->path()).isEmpty());
}

void TestWavOutputFile::readOnlyFolderIsNamed()
{
    const QString folder = m_dir->filePath("locked");
    QVERIFY(QDir(m_dir->path()).mkdir("locked"));
    Outcome r;
    {
        outputchecks::ReadOnlyFolder locked(folder);
        QVERIFY(locked.Active());
        r = Export(m_song, folder + "/out.wav");
    }
    QVERIFY(!r.ok);
    QCOMPARE(r.error, QStringLiteral("无法创建 WAV 文件（没有在文件夹 %1 中写入的权限）：\n%1/out.wav")
                          .arg(folder));
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

QTEST_GUILESS_MAIN(TestWavOutputFile)
#include "tst_wavoutputfile.moc"
