// SPDX-License-Identifier: GPL-3.0-or-later
// One Quorvel per user: the hand-over protocol in process (including a socket left by a copy that
// died), the file arguments, and the real program started twice.
#include "CSingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QString kFixtureA = QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
const QString kFixtureB = QStringLiteral(FIXTURE_DIR "/mpeg1_32k_cbr128_stereo.mp3");
const QString kAppTitle = QStringLiteral("Quorvel Version 2.51");

QString TitleFor(const QString &path)
{
    return QStringLiteral("[%1] - %2").arg(kAppTitle, path);
}

// Leaves a socket file nobody listens on, as a copy killed without cleaning up does.
bool MakeDeadSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// Sends on a thread of its own, so that the server in this thread can answer.
std::future<std::pair<bool, QString>> SendAsync(const QString &server, const QStringList &files,
                                                int timeoutMs)
{
    return std::async(std::launch::async, [server, files, timeoutMs] {
        QString reply;
        const bool ok = CSingleInstance::Send(server, files, timeoutMs, &reply);
        return std::make_pair(ok, reply);
    });
}

bool Ready(const std::future<std::pair<bool, QString>> &f)
{
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
}

class TestSingleInstance final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_runtime;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;

    QProcess *Start(const QStringList &arguments, const QString &workDir = QString())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workDir.isEmpty())
            process->setWorkingDirectory(workDir);
        process->start(QStringLiteral(QUORVEL_EXE), arguments);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The running copy's window title, asked through the socket (which also raises the window).
    static QString RunningTitle(int timeoutMs = 2000)
    {
        QString title;
        if (!CSingleInstance::Send(CSingleInstance::ServerName(QStringLiteral("Quorvel")), {},
                                   timeoutMs, &title))
            return QString();
        return title;
    }

    // Waits (by the clock: every question may take up to a second) until the running copy's
    // title is `expected`; the last title seen otherwise.
    static QString WaitForTitle(const QString &expected, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        QString title;
        do {
            title = RunningTitle(1000);
            if (title == expected)
                break;
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return title;
    }

    void StopAll()
    {
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        m_processes.clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The test and the programs it starts share one runtime and one settings folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtime.filePath(QStringLiteral("config")));
        QCOMPARE(CSingleInstance::Folder(), m_runtime.path());
    }

    // Every case starts without a lock or socket (the crash case leaves both behind).
    void cleanup()
    {
        StopAll();
        QFile::remove(CSingleInstance::LockPath(QStringLiteral("Quorvel")));
        QFile::remove(CSingleInstance::ServerName(QStringLiteral("Quorvel")));
    }

    void fileArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");
        const QString cwd = QDir::currentPath();
        QTest::newRow("none") << QStringList { "quorvel" } << QStringList {};
        QTest::newRow("absolute") << QStringList { "quorvel", "/music/a.mp3" }
                                  << QStringList { "/music/a.mp3" };
        QTest::newRow("relative") << QStringList { "quorvel", "a b.mp3" }
                                  << QStringList { cwd + "/a b.mp3" };
        QTest::newRow("options skipped") << QStringList { "quorvel", "-style", "/x/a.mp3", "--verbose" }
                                         << QStringList { "/x/a.mp3" };
        QTest::newRow("after --") << QStringList { "quorvel", "--", "-odd.mp3" }
                                  << QStringList { cwd + "/-odd.mp3" };
        QTest::newRow("file address") << QStringList { "quorvel", "file:///music/%E6%AD%8C.mp3" }
                                      << QStringList { QStringLiteral("/music/歌.mp3") };
        QTest::newRow("several") << QStringList { "tamsor", "/a.mp3", "/b.mp3" }
                                 << QStringList { "/a.mp3", "/b.mp3" };
    }

    void fileArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QCOMPARE(CSingleInstance::FileArguments(arguments), files);
    }

    void handOverInProcess()
    {
        CSingleInstance first(QStringLiteral("InProcess"));
        QVERIFY(first.Claim());
        QVERIFY(first.Listen());
        first.SetReplyFunction([] { return QStringLiteral("标题"); });
        QSignalSpy received(&first, &CSingleInstance::FilesReceived);

        CSingleInstance second(QStringLiteral("InProcess"));
        QVERIFY(!second.Claim());

        const QString server = CSingleInstance::ServerName(QStringLiteral("InProcess"));
        auto sent = SendAsync(server, { QStringLiteral("/音乐/一.mp3") }, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(sent), 60000);
        const auto [ok, reply] = sent.get();
        QVERIFY(ok);
        QCOMPARE(reply, QStringLiteral("标题"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList { QStringLiteral("/音乐/一.mp3") });

        // A start without a file asks only to raise the window.
        auto raise = SendAsync(server, {}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(raise), 60000);
        QVERIFY(raise.get().first);
        QCOMPARE(received.size(), 2);
        QVERIFY(received.at(1).at(0).toStringList().isEmpty());

        // Bytes that are not a request are dropped without a signal.
        QLocalSocket stray;
        stray.connectToServer(server);
        QVERIFY(stray.waitForConnected(5000));
        stray.write(QByteArray(64, 'x'));
        stray.flush();
        QTRY_COMPARE_WITH_TIMEOUT(stray.state(), QLocalSocket::UnconnectedState, 60000);
        QCOMPARE(received.size(), 2);
    }

    void deadSocketDoesNotBlock()
    {
        const QString server = CSingleInstance::ServerName(QStringLiteral("Crashed"));
        QVERIFY(MakeDeadSocket(server));
        // Nobody answers there: a later start gives up instead of hanging.
        QVERIFY(!CSingleInstance::Send(server, {}, 300));

        CSingleInstance next(QStringLiteral("Crashed"));
        QVERIFY(next.Claim());
        QVERIFY(next.Listen());
        auto sent = SendAsync(server, { QStringLiteral("/a.mp3") }, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(sent), 60000);
        QVERIFY(sent.get().first);
    }

    void secondStartHandsItsFileOver()
    {
        QProcess *first = Start({});
        QVERIFY(first->waitForStarted());
        QCOMPARE(WaitForTitle(kAppTitle), kAppTitle);

        // A relative name is made absolute in the second start's own folder.
        QProcess *second = Start({ QFileInfo(kFixtureA).fileName() }, QFileInfo(kFixtureA).path());
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        const QString titleA = TitleFor(QFileInfo(kFixtureA).canonicalFilePath());
        QCOMPARE(WaitForTitle(titleA), titleA);

        // A file handed over while another still loads waits for that load, then opens.
        const QString server = CSingleInstance::ServerName(QStringLiteral("Quorvel"));
        QVERIFY(CSingleInstance::Send(server, { kFixtureB }, 10000));
        QVERIFY(CSingleInstance::Send(server, { titleA.mid(TitleFor(QString()).size()) }, 10000));
        QCOMPARE(WaitForTitle(titleA), titleA);

        // Another start replaces it; a start without a file changes nothing.
        QProcess *third = Start({ kFixtureB });
        QVERIFY(third->waitForFinished(30000));
        QCOMPARE(third->exitCode(), 0);
        QCOMPARE(WaitForTitle(TitleFor(kFixtureB)), TitleFor(kFixtureB));
        QProcess *fourth = Start({});
        QVERIFY(fourth->waitForFinished(30000));
        QCOMPARE(fourth->exitCode(), 0);
        QCOMPARE(RunningTitle(), TitleFor(kFixtureB));
        QCOMPARE(first->state(), QProcess::Running);

        // A copy that died leaves its lock and socket behind; the next start runs and opens its file.
        first->kill();
        QVERIFY(first->waitForFinished(10000));
        QVERIFY(QFileInfo::exists(CSingleInstance::ServerName(QStringLiteral("Quorvel"))));
        QProcess *next = Start({ kFixtureA });
        QVERIFY(next->waitForStarted());
        QCOMPARE(WaitForTitle(TitleFor(kFixtureA)), TitleFor(kFixtureA));
        QCOMPARE(next->state(), QProcess::Running);
    }

    void commandLineSettingOff()
    {
        // With "Desktop/CommandLine" off the program reads no arguments and a second start ends
        // silently without asking the first: nothing listens for it.
        QSettings settings(m_runtime.filePath(QStringLiteral("config/Belmora Software/Quorvel.conf")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Desktop/CommandLine"), false);
        settings.sync();
        const QString lock = CSingleInstance::LockPath(QStringLiteral("Quorvel"));
        QVERIFY(!QFileInfo::exists(lock));
        QProcess *first = Start({ kFixtureA });
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 60000);
        QProcess *second = Start({ kFixtureB });
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardOutput().isEmpty());
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(RunningTitle(500).isEmpty());
        settings.remove(QStringLiteral("Desktop"));
        settings.sync();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
