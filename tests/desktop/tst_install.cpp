// SPDX-License-Identifier: GPL-3.0-or-later
// `cmake --install` into a temporary prefix: both programs, their help where they look for it,
// launcher entries and AppStream data that the desktop's own validators accept, and every icon
// size in the hicolor theme.
#include "CInstallPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Each ID names a program's launcher file, its icon and its metainfo file.
const char *const kApps[] = { "org.belmora.Quorvel", "org.belmora.Tamsor" };
const int kIconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };

// Runs `program` with `arguments`; its output on failure.
QString Run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    // The channels are merged so the returned output carries the tool's error messages too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A run that takes longer than four minutes reports -1 and a message instead of its output.
    if (!process.waitForFinished(240000)) {
        *exitCode = -1;
        return QStringLiteral("did not finish: ") + program;
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

// The keys of a launcher entry's "[Desktop Entry]" group (QSettings would take ';' for a comment).
QMap<QString, QString> ReadEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A group header switches reading on for [Desktop Entry] and off for any other group. The
        // key is the text before the first '=', section(1) keeps any later '=' in the value, and a
        // repeated key keeps its last value.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// A validator is part of the set-up; outside CI a machine without it skips the check.
QString Tool(const QString &name)
{
    // Returns an empty string when the tool is not on PATH; ToolMissing relies on that.
    return QStandardPaths::findExecutable(name);
}
}

class TestInstall final : public QObject {
    Q_OBJECT
private:
    // The install target, removed together with the test object.
    QTemporaryDir m_prefix;

    QString At(const QString &relative) const { return m_prefix.filePath(relative); }

    static bool ToolMissing(const QString &name)
    {
        return Tool(name).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        int code = 0;
        // Every later test reads the installed tree, and QtTest skips them all if initTestCase
        // fails.
        const QString output = Run(QStringLiteral(CMAKE_EXE),
                                   { QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                     QStringLiteral("--prefix"), m_prefix.path() }, &code);
        QVERIFY2(code == 0, qPrintable(output));
    }

    void programsAndHelp()
    {
        for (const char *exe : { "bin/quorvel", "bin/quorvel-cli", "bin/tamsor" }) {
            const QFileInfo info(At(QString::fromLatin1(exe)));
            QVERIFY2(info.isFile() && info.isExecutable(), exe);
        }
        // What each program looks for, from where it was installed.
        const QString bin = At(QStringLiteral("bin"));
        // The expected folders are canonical paths, so DataFolder has to give the resolved path it
        // finds from bin.
        QCOMPARE(CInstallPaths::DataFolder("quorvel", "help", "help", "index.html", bin),
                 QDir(At(QStringLiteral("share/quorvel/help"))).canonicalPath());
        QCOMPARE(CInstallPaths::DataFolder("tamsor", "help", "tamsor-help", "index.html", bin),
                 QDir(At(QStringLiteral("share/tamsor/help"))).canonicalPath());
        for (const char *page : { "share/quorvel/help/style.css", "share/tamsor/help/style.css" })
            QVERIFY2(QFile::exists(At(QString::fromLatin1(page))), page);
        // Nothing but programs in bin.
        QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({ "quorvel", "quorvel-cli", "tamsor" }));
    }

    void launcherEntries()
    {
        const QString entries = At(QStringLiteral("share/applications"));
        struct Expected {
            const char *app;
            const char *exec;
            bool mp3;
        };
        // Under the desktop entry specification, %f passes a single file and %F a list of files.
        const Expected expected[] = { { kApps[0], "quorvel %f", true }, { kApps[1], "tamsor %F", true } };
        for (const Expected &e : expected) {
            const QString file = entries + QLatin1Char('/') + QLatin1String(e.app) + QStringLiteral(".desktop");
            QVERIFY2(QFile::exists(file), qPrintable(file));
            const QMap<QString, QString> entry = ReadEntry(file);
            QCOMPARE(entry.value(QStringLiteral("Exec")), QString::fromLatin1(e.exec));
            QCOMPARE(entry.value(QStringLiteral("Icon")), QString::fromLatin1(e.app));
            QCOMPARE(entry.value(QStringLiteral("MimeType")).startsWith(QStringLiteral("audio/mpeg;")), e.mp3);
            // The window is tied to its launcher: WM_CLASS is the application name.
            QCOMPARE(entry.value(QStringLiteral("StartupWMClass")),
                     QString::fromLatin1(e.app).section(QLatin1Char('.'), -1));
        }
        if (ToolMissing(QStringLiteral("desktop-file-validate"))) {
            // On CI a missing validator is a failure; elsewhere the rest of the test is skipped.
            if (qEnvironmentVariable("CI") == QStringLiteral("true"))
                QFAIL("desktop-file-validate is missing (scripts/setup.sh installs it)");
            QSKIP("desktop-file-validate is not installed");
        }
        const QStringList files = QDir(entries).entryList({ QStringLiteral("*.desktop") });
        // There must be exactly the two launcher files, no more.
        QCOMPARE(files.size(), 2);
        for (const QString &file : files) {
            int code = 0;
            const QString output = Run(Tool(QStringLiteral("desktop-file-validate")),
                                       { entries + QLatin1Char('/') + file }, &code);
            // A file passes only with a zero exit and no output at all, so warnings fail as well.
            QVERIFY2(code == 0 && output.trimmed().isEmpty(), qPrintable(file + ": " + output));
        }
    }

    void appStreamData()
    {
        const QString folder = At(QStringLiteral("share/metainfo"));
        const QStringList files = QDir(folder).entryList({ QStringLiteral("*.metainfo.xml") });
        QCOMPARE(files, QStringList({ QStringLiteral("org.belmora.Quorvel.metainfo.xml"),
                                      QStringLiteral("org.belmora.Tamsor.metainfo.xml") }));
        if (ToolMissing(QStringLiteral("appstreamcli"))) {
            if (qEnvironmentVariable("CI") == QStringLiteral("true"))
                QFAIL("appstreamcli is missing (scripts/setup.sh installs it)");
            QSKIP("appstreamcli is not installed");
        }
        for (const QString &file : files) {
            int code = 0;
            const QString output = Run(Tool(QStringLiteral("appstreamcli")),
                                       { QStringLiteral("validate"), QStringLiteral("--no-net"),
                                         QStringLiteral("--pedantic"),
                                         folder + QLatin1Char('/') + file }, &code);
            // A zero exit is not enough: the lines the tool prints are also checked by their
            // severity prefix.
            QVERIFY2(code == 0, qPrintable(file + ": " + output));
            // Pedantic hints (P:) are allowed; warnings and errors are not.
            for (const QString &line : output.split(QLatin1Char('\n')))
                QVERIFY2(!line.startsWith(QStringLiteral("W:")) && !line.startsWith(QStringLiteral("E:")),
                         qPrintable(file + ": " + output));
        }
    }

    // What the package adds besides programs: licence, changelogs, manual pages and the MIME type
    // of cut point lists that Quorvel's launcher declares.
    void documentsAndMimeType()
    {
        // A missing file also has size 0, so one check catches both a missing and an empty file.
        for (const char *file : { "share/doc/quorvel/copyright", "share/doc/quorvel/changelog.gz",
                                  "share/doc/quorvel/changelog.Debian.gz",
                                  "share/man/man1/quorvel.1.gz", "share/man/man1/tamsor.1.gz" })
            QVERIFY2(QFileInfo(At(QString::fromLatin1(file))).size() > 0, file);
        QFile mime(At(QStringLiteral("share/mime/packages/org.belmora.Quorvel.xml")));
        QVERIFY(mime.open(QIODevice::ReadOnly));
        const QByteArray xml = mime.readAll();
        QVERIFY(xml.contains("application/x-quorvel-cutpoints"));
        QVERIFY(xml.contains("*.ptl"));
        const QMap<QString, QString> entry =
            ReadEntry(At(QStringLiteral("share/applications/org.belmora.Quorvel.desktop")));
        // Quorvel's launcher has to declare the cut point type that the package's MIME file
        // defines.
        QVERIFY(entry.value(QStringLiteral("MimeType")).contains(QStringLiteral("application/x-quorvel-cutpoints;")));
    }

    // --help and --version print and end without a display; an unknown option is a usage error.
    void informationOptionsWithoutDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printed");
        for (const char *program : { "quorvel", "tamsor" }) {
            const QString name = QString::fromLatin1(program);
            // "quorvel" becomes "Quorvel", the name printed before the version.
            const QString title = name.left(1).toUpper() + name.mid(1);
            QTest::addRow("%s help", program) << name << "--help" << 0 << QStringLiteral("用法: ") + name;
            QTest::addRow("%s -h", program) << name << "-h" << 0 << QStringLiteral("--version");
            // The version line has to show the name followed by a version starting with "2.".
            QTest::addRow("%s version", program) << name << "--version" << 0 << title + QStringLiteral(" 2.");
            // An unknown option exits with 2 and names the option in its output.
            QTest::addRow("%s unknown", program) << name << "--bogus" << 2 << QStringLiteral("--bogus");
        }
    }

    void informationOptionsWithoutDisplay()
    {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(int, status);
        QFETCH(QString, printed);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these variables removed, a program that tried to open a window would fail, so a
        // pass shows the options are handled before any display is needed.
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(At(QStringLiteral("bin/") + program), { option });
        QVERIFY2(process.waitForFinished(60000), qPrintable(program + QLatin1Char(' ') + option));
        const QString output = QString::fromUtf8(process.readAll());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == status, qPrintable(output));
        QVERIFY2(output.contains(printed), qPrintable(output));
    }

    void icons()
    {
        for (const char *app : kApps) {
            const QString name = QString::fromLatin1(app);
            QVERIFY(QFile::exists(At(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(name))));
            for (int size : kIconSizes) {
                const QString file = At(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name));
                const QImage image(file);
                QVERIFY2(!image.isNull(), qPrintable(file));
                // Each PNG must have exactly the size named by its folder.
                QCOMPARE(image.size(), QSize(size, size));
                QVERIFY(image.hasAlphaChannel());
                // Drawn, not blank: the corner is clear and the middle is not.
                QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
                // The alpha is out of 255, so more than 200 means the middle is nearly opaque.
                QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 200);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
