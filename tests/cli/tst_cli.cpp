// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli end to end: the real program run with QProcess in a temporary folder, without a
// display, on small fixtures. Pieces are decoded by libmpg123 in gapless mode: together they
// must give the source's samples exactly.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "CMp3File.h"
#include "ExactTestUtil.h"
#include "GbkCodec.h"

using namespace ExactTestUtil;

namespace {

// 9 s, MPEG-2 22.05 kHz mono, no header frame; tones with pauses at 2.0 s and 5.5 s.
const QString kPauses = QStringLiteral(FIXTURE_DIR "/silence/pauses_floor_40.mp3");
// 3 s, MPEG-1 44.1 kHz stereo with an Info/LAME header frame.
const QString kInfo = QStringLiteral(FIXTURE_DIR "/exact/cbr_info_44k_stereo.mp3");
// A GBK ID3v1 tag: title 测试标题, artist 歌手甲, album "Album", year 2024.
const QString kGbk = QStringLiteral(FIXTURE_DIR "/id3v1_gbk_mpeg1_44k.mp3");

// Result of one program run. exit stays -1 when the process timed out or did not end normally, so
// any test comparing exit to 0, 1 or 2 fails in that case. Json() reads stdout as UTF-8 JSON; if
// stdout is not a JSON object it returns an empty object, whose lookups then give undefined values
// (false, 0, empty strings).
struct Run {
    int exit = -1;
    QString out;
    QString err;
    QJsonObject Json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// Decodes each piece on its own with gapless trimming and appends the samples in list order, so
// the result can be compared with one decode of the whole source. ok is true only if every piece
// decoded. channels and rate are taken from the last piece, so the pieces are expected to share a
// format. An empty list gives ok true with no samples.
Pcm Concatenated(const QStringList &paths)
{
    Pcm all;
    all.ok = true;
    for (const QString &path : paths) {
        // encodeName gives the path in the local 8-bit encoding, which the std::string decoder
        // interface needs for non-ASCII names.
        const Pcm piece = DecodeGapless(QFile::encodeName(path).toStdString());
        all.ok = all.ok && piece.ok;
        all.channels = piece.channels;
        all.rate = piece.rate;
        all.samples.insert(all.samples.end(), piece.samples.begin(), piece.samples.end());
    }
    return all;
}

// Collects the "path" of each entry in the file's "outputs" array, in array order. These paths are
// relative to the folder the program ran in, so callers pass them through At(). A missing array
// gives an empty list.
QStringList OutputPaths(const QJsonObject &file)
{
    QStringList paths;
    for (const QJsonValue &output : file[QStringLiteral("outputs")].toArray())
        paths << output.toObject()[QStringLiteral("path")].toString();
    return paths;
}

// Whether `pieces` decodes to `whole`: the same number of samples, each equal, except that
// libmpg123's float synthesis of mono streams rounds a few scattered samples one step otherwise
// when the same frames sit at another place in the stream (as the exact-piece tests allow).
bool SameSamples(const Pcm &whole, const Pcm &pieces)
{
    // Differing lengths fail at once, before any sample is compared.
    if (whole.samples.size() != pieces.samples.size())
        return false;
    int differing = 0;
    for (size_t i = 0; i < whole.samples.size(); ++i) {
        // Both samples are widened to int before subtracting, so the difference keeps its sign
        // before abs is taken.
        const int d = std::abs(int(whole.samples[i]) - int(pieces.samples[i]));
        // The allowed difference is 1 step for mono and 0 for anything else. For example, mono
        // 1000 against 1001 passes, but 1000 against 1002 fails; in stereo any difference fails.
        if (d > (whole.channels == 1 ? 1 : 0))
            return false;
        differing += d ? 1 : 0;
    }
    // Even for mono, at most 256 samples may be off by that one step; more than that counts as a
    // mismatch.
    return differing <= 256;
}

// Builds the 30-byte ID3v1 title field the program should write: the title encoded as GBK, then
// padded with NUL bytes up to 30 (or cut to 30). For example, 测试标题 is 4 characters of 2 GBK bytes
// each, which gives 8 bytes followed by 22 NULs.
QByteArray TitleField(const QString &title)
{
    QByteArray bytes = GbkCodec::FromUnicode(title);
    bytes.resize(30, '\0');
    return bytes;
}

} // namespace

// Each test runs the built program as a separate process inside a fresh temporary folder, then
// checks its exit status, its stdout/stderr text or JSON, and the files it left behind.
class TestCli : public QObject {
    Q_OBJECT

private:
    // Created in init() and deleted in cleanup(), so every test function and every data row starts
    // in an empty folder. QTemporaryDir removes the folder and its contents when deleted.
    QTemporaryDir *m_dir = nullptr;

    // Absolute path inside the temporary folder. The name may contain subfolders, such as
    // "one/a.mp3", or be a relative output path the program reported.
    QString At(const QString &name) const { return m_dir->filePath(name); }

    // Runs quorvel-cli in the temporary folder with no display in its environment.
    Run Cli(const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these three variables removed, any attempt by the program to open a display would
        // fail. The tests that pass therefore show the program needs none.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        // The working directory is the temporary folder, so relative inputs and default outputs
        // such as "./a.cut.MP3" resolve inside it.
        process.setWorkingDirectory(m_dir->path());
        process.start(QStringLiteral(QUORVEL_CLI_EXE), arguments);
        Run run;
        // Waits up to 240 s. On a timeout or crash the empty Run is returned (exit -1, no output);
        // the QProcess destructor then kills a process that is still running.
        if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exit = process.exitCode();
        // Both streams are read only after the process has finished; QProcess keeps what the
        // program wrote until then.
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Copies a fixture under the given name and creates any parent folders first. An existing file
    // is removed because QFile::copy does not overwrite. Returns an empty string if the copy
    // failed, which callers can check with isEmpty.
    QString Copy(const QString &fixture, const QString &name) const
    {
        const QString path = At(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        return QFile::copy(fixture, path) ? path : QString();
    }

    // Lists every file and folder under the temporary folder, recursively, relative to its root,
    // and sorts the list so it does not depend on iteration order. Comparing the list before and
    // after a run shows whether the run created anything at all, even an empty folder.
    QStringList Listing() const
    {
        QStringList names;
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(m_dir->path()).relativeFilePath(it.next());
        names.sort();
        return names;
    }

    // Writes the bytes exactly as given. UTF-8 literals in this source, such as the cue sheet
    // titles, therefore reach the program as UTF-8. The file is closed when the QFile goes out of
    // scope.
    void WriteText(const QString &name, const QByteArray &text) const
    {
        QFile file(At(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private slots:
    // QtTest calls init before each test function (once per data row) and cleanup after it.
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // Each row gives an argument list and text that must appear on stdout. The last row shows that
    // --help wins over an unknown option and still prints the cut command's help.
    void helpAndVersionWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringList{"--help"} << "quorvel-cli split";
        QTest::newRow("-h") << QStringList{"-h"} << "用法：";
        QTest::newRow("--version") << QStringList{"--version"} << "quorvel-cli 2.";
        QTest::newRow("-V") << QStringList{"-V"} << "quorvel-cli 2.";
        QTest::newRow("split --help") << QStringList{"split", "--help"} << "--silence";
        QTest::newRow("join --help") << QStringList{"join", "--help"} << "quorvel-cli join";
        QTest::newRow("help beats errors") << QStringList{"cut", "--bogus", "--help"} << "cut";
    }
    // Help and version must succeed (exit 0) with nothing on stderr, even though Cli() has removed
    // every display variable.
    void helpAndVersionWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const Run run = Cli(arguments);
        QCOMPARE(run.exit, 0);
        QVERIFY2(run.out.contains(expected), qPrintable(run.out));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    }

    // Each row gives arguments that must be refused as bad usage, and text that the error on
    // stderr must contain. Most rows name the input in.mp3, which the test copies in first, so the
    // refusal comes from the arguments and not from a missing file.
    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        const QString in = QStringLiteral("in.mp3");
        QTest::newRow("nothing") << QStringList{} << "缺少命令";
        QTest::newRow("unknown command") << QStringList{"chop", in} << "未知命令";
        QTest::newRow("unknown option") << QStringList{"info", "--colour", in} << "--colour";
        QTest::newRow("no split mode") << QStringList{"split", in} << "分割方式";
        QTest::newRow("two split modes") << QStringList{"split", in, "--parts", "2", "--every", "10"}
                                         << "一种分割方式";
        QTest::newRow("threshold alone") << QStringList{"split", in, "--parts", "2", "--threshold", "-40"}
                                         << "--silence";
        QTest::newRow("bad time") << QStringList{"split", in, "--at", "1:75"} << "1:75";
        QTest::newRow("empty time") << QStringList{"split", in, "--at", "1,,2"} << "无法识别的时间";
        QTest::newRow("every too short") << QStringList{"split", in, "--every", "0.5"} << "太短";
        QTest::newRow("parts zero") << QStringList{"split", in, "--parts", "0"} << "--parts";
        QTest::newRow("unknown field") << QStringList{"split", in, "--parts", "2", "--name", "{x}"}
                                       << "{x}";
        QTest::newRow("jobs zero") << QStringList{"info", "-j", "0", in} << "-j";
        QTest::newRow("missing value") << QStringList{"split", in, "--at"} << "缺少值";
        QTest::newRow("output for info") << QStringList{"info", in, "-o", "x"} << "不能用于 info";
        QTest::newRow("join without -o") << QStringList{"join", in, in} << "-o";
        QTest::newRow("cut short") << QStringList{"cut", in, "1"} << "结束时间";
        QTest::newRow("wav -o file for two") << QStringList{"wav", in, in, "-o", "one.wav"} << "目录";
    }
    // Usage errors must give exit 2, the reason and the usage line on stderr, nothing on stdout,
    // and no new files.
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        QVERIFY(!Copy(kPauses, "in.mp3").isEmpty());
        const Run run = Cli(arguments);
        QCOMPARE(run.exit, 2);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("用法：quorvel-cli")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        // in.mp3 must be the only entry left, so a refused command wrote nothing, not even an
        // output folder.
        QCOMPARE(Listing(), QStringList{"in.mp3"});
    }

    // Every split mode on the pause fixture: the piece count and titles the mode gives, every
    // piece on disk, and the pieces decoding to the source's samples exactly.
    void splitModes_data()
    {
        // A pieces value of -1 marks a run that must fail. An empty titles list means titles are
        // not checked.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("mode");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<QStringList>("titles");
        const QStringList none;
        // The last time, 1:00:00.0, lies past the end of the 9 s fixture, so the whole file must
        // fail.
        QTest::newRow("at") << kPauses << QStringList{"--at", "2.5,fr=200,1:00:00.0"} << -1 << none;
        QTest::newRow("at two") << kPauses << QStringList{"--at", "2.5,6"} << 3 << none;
        QTest::newRow("at, header frame") << kInfo << QStringList{"--at", "1,2"} << 3 << none;
        // The cue sheet written below has INDEX times in mm:ss:ff with 75 frames per second.
        // 00:02:50 is 2 + 50/75 ≈ 2.667 s and 00:05:40 is 5 + 40/75 ≈ 5.533 s, which together with
        // 00:00:00 gives 3 pieces.
        QTest::newRow("cue") << kPauses << QStringList{"--cue", "sheet.cue"} << 3
                             << QStringList{"开头", "第二段", "Third"};
        QTest::newRow("labels") << kPauses << QStringList{"--labels", "labels.txt"} << 2
                                << QStringList{"one", "two"};
        // At -30 dB the two pauses in the fixture, at 2.0 s and 5.5 s, give two cuts and so 3
        // pieces.
        QTest::newRow("silence") << kPauses << QStringList{"--silence", "--threshold", "-30"} << 3
                                 << none;
        // A cut every 2 s in a 9 s file starts pieces at 0, 2, 4, 6 and 8 s, which is 5 pieces. In
        // the next row, 0:01 on the 3 s fixture gives 3.
        QTest::newRow("every") << kPauses << QStringList{"--every", "2"} << 5 << none;
        QTest::newRow("every, minutes form") << kInfo << QStringList{"--every", "0:01"} << 3 << none;
        QTest::newRow("parts") << kPauses << QStringList{"--parts", "4"} << 4 << none;
        QTest::newRow("parts one") << kInfo << QStringList{"--parts", "1"} << 1 << none;
    }
    void splitModes()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, mode);
        QFETCH(int, pieces);
        QFETCH(QStringList, titles);
        const QString source = Copy(fixture, "src.mp3");
        // Both helper files are written on every row, whichever mode the row uses. The cue's FILE
        // line names src.mp3, the name the source was copied to.
        WriteText("sheet.cue", "FILE \"src.mp3\" MP3\nTRACK 01 AUDIO\n  TITLE \"开头\"\n"
                               "  INDEX 01 00:00:00\nTRACK 02 AUDIO\n  TITLE \"第二段\"\n"
                               "  INDEX 01 00:02:50\nTRACK 03 AUDIO\n  TITLE \"Third\"\n"
                               "  INDEX 01 00:05:40\n");
        WriteText("labels.txt", "0.000000\t1.000000\tone\n3.500000\t4.000000\ttwo\n");
        // With --json the report is read from stdout, and -q keeps progress off stderr.
        const Run run = Cli(QStringList{"split", "src.mp3", "-o", "out", "--json", "-q"} + mode);
        const QJsonObject root = run.Json();
        // Failing row: exit 1, ok false in the JSON, the bad time named on stderr, and no output
        // folder created.
        if (pieces < 0) { // a time past the end: that file fails, nothing is written
            QCOMPARE(run.exit, 1);
            QVERIFY(!root[QStringLiteral("ok")].toBool());
            QVERIFY2(run.err.contains(QStringLiteral("1:00:00.0")), qPrintable(run.err));
            QVERIFY(!QFileInfo::exists(At("out")));
            return;
        }
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QCOMPARE(root[QStringLiteral("command")].toString(), QStringLiteral("split"));
        const QJsonArray files = root[QStringLiteral("files")].toArray();
        QCOMPARE(files.size(), 1);
        const QJsonObject file = files[0].toObject();
        QVERIFY(file[QStringLiteral("ok")].toBool());
        const QStringList paths = OutputPaths(file);
        QCOMPARE(paths.size(), pieces);
        const QJsonArray outputs = file[QStringLiteral("outputs")].toArray();
        // Each piece's firstFrame must equal the previous piece's endFrame, starting from 0, and
        // endFrame must be larger than firstFrame. This proves the pieces are contiguous,
        // non-empty and non-overlapping, with endFrame exclusive.
        int expectedFirst = 0;
        for (int k = 0; k < pieces; ++k) {
            const QJsonObject o = outputs[k].toObject();
            // The wizard's default names, numbered from 0.
            QCOMPARE(paths[k], QStringLiteral("out/src.mp3.%1.MP3").arg(k));
            // More than 128 bytes means the piece holds audio beyond a bare ID3v1 tag.
            QVERIFY(QFileInfo(At(paths[k])).size() > 128);
            QCOMPARE(o[QStringLiteral("firstFrame")].toInt(), expectedFirst);
            expectedFirst = o[QStringLiteral("endFrame")].toInt();
            QVERIFY(expectedFirst > o[QStringLiteral("firstFrame")].toInt());
            if (!titles.isEmpty())
                QCOMPARE(o[QStringLiteral("title")].toString(), titles[k]);
            // Each piece ends with its ID3v1 tag, the title of the sheet in it.
            QFile piece(At(paths[k]));
            QVERIFY(piece.open(QIODevice::ReadOnly));
            // An ID3v1 tag is the last 128 bytes of the file: "TAG" in bytes 0-2, then the 30-byte
            // title in bytes 3-32.
            piece.seek(piece.size() - 128);
            const QByteArray tag = piece.read(128);
            QCOMPARE(tag.left(3), QByteArray("TAG"));
            if (!titles.isEmpty())
                QCOMPARE(tag.mid(3, 30), TitleField(titles[k]));
        }
        // After the loop, the last endFrame must equal the source's frame count as found by Scan,
        // so the pieces cover the whole source.
        CMp3File src(QFile::encodeName(source).toStdString());
        src.Scan();
        QCOMPARE(expectedFirst, src.Count());

        QStringList absolute;
        for (const QString &path : paths)
            absolute << At(path);
        const Pcm whole = DecodeGapless(QFile::encodeName(source).toStdString());
        const Pcm joined = Concatenated(absolute);
        QVERIFY(whole.ok && joined.ok);
        // Decoded with gapless trimming, the joined pieces must have exactly as many sample frames
        // as the source, and matching samples within SameSamples' mono allowance.
        QCOMPARE(joined.Frames(), whole.Frames());
        QVERIFY(SameSamples(whole, joined));
    }

    // --plain with no tags: the pieces are the source's frames as they are, so together they
    // are the source file byte for byte; the name pattern fills in number, count and title.
    void plainPiecesAndNames()
    {
        Copy(kPauses, "src.mp3");
        WriteText("labels.txt", "0\t1\tIntro\n3.5\t4\t/etc/passwd\n");
        // With no -o the pieces go beside the working folder as "./". {n:2} pads the number to two
        // digits, and here numbering starts at 1, unlike the default names, which count from 0.
        const Run run = Cli({"split", "src.mp3", "--labels", "labels.txt", "--plain", "--tags",
                             "none", "--name", "{n:2} of {count} - {title}", "--json"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QStringList paths = OutputPaths(run.Json()[QStringLiteral("files")][0].toObject());
        QCOMPARE(paths, QStringList({"./01 of 2 - Intro.MP3", "./02 of 2 - _etc_passwd.MP3"}));
        // The plain pieces are read and concatenated in order. With no tags added, the result must
        // equal the source byte for byte.
        QByteArray joined;
        for (const QString &path : paths) {
            QFile piece(At(path));
            QVERIFY(piece.open(QIODevice::ReadOnly));
            joined += piece.readAll();
        }
        QFile source(At("src.mp3"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        QVERIFY(joined == original);

        // A plain join gives the frames back as they were.
        const Run join = Cli(QStringList{"join", "--plain", "-o", "back.mp3"} + paths);
        QVERIFY2(join.exit == 0, qPrintable(join.err));
        QFile back(At("back.mp3"));
        QVERIFY(back.open(QIODevice::ReadOnly));
        QVERIFY(back.readAll() == original);
    }

    // An existing output is kept, and the file reported, unless --force; the source itself is
    // never written over, not even with --force.
    void overwriteNeedsForce()
    {
        Copy(kInfo, "a.mp3");
        // The first run creates a.mp3.0.MP3 and a.mp3.1.MP3. The size of the first piece is kept
        // to check the later --force run.
        QCOMPARE(Cli({"split", "a.mp3", "--parts", "2", "-q"}).exit, 0);
        const QString first = At("a.mp3.0.MP3");
        const qint64 size = QFileInfo(first).size();
        {
            QFile file(first);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        // Without --force the run fails with exit 1, the error names the existing file and
        // --force, and the 4-byte file is left as it was.
        Run run = Cli({"split", "a.mp3", "--parts", "2"});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(QStringLiteral("已存在")) && run.err.contains(QStringLiteral("--force")),
                 qPrintable(run.err));
        QCOMPARE(QFileInfo(first).size(), qint64(4));

        // With --force the piece is written again and regains the size of the first run.
        run = Cli({"split", "a.mp3", "--parts", "2", "--force"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QCOMPARE(QFileInfo(first).size(), size);

        const qint64 sourceSize = QFileInfo(At("a.mp3")).size();
        // The pattern {file} builds the piece name from the input's file name. The run must be
        // refused (exit 1, error about the input file) even with --force, and a.mp3 keeps its
        // size.
        run = Cli({"split", "a.mp3", "--parts", "1", "--name", "{file}", "--force"});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(QStringLiteral("输入文件")), qPrintable(run.err));
        QCOMPARE(QFileInfo(At("a.mp3")).size(), sourceSize);

        // cut with -o naming the source itself is refused in the same way.
        run = Cli({"cut", "a.mp3", "0", "1", "-o", "a.mp3", "--force"});
        QCOMPARE(run.exit, 1);
        QCOMPARE(QFileInfo(At("a.mp3")).size(), sourceSize);
    }

    // A file that fails among good ones: it is reported with its reason, the others are done,
    // in input order, and the exit status is 1.
    void failingFileAmongGood()
    {
        Copy(kPauses, "one/a.mp3");
        Copy(kInfo, "two/b.mp3");
        // c.mp3 holds plain text, missing.mp3 does not exist, and the two good inputs sit in
        // different folders.
        WriteText("c.mp3", "not an mp3 at all");
        // With -j 2 two files run at once, yet the JSON "files" array must follow the input order.
        const Run run = Cli({"split", "one/a.mp3", "c.mp3", "missing.mp3", "two/b.mp3", "--parts",
                             "2", "-j", "2", "--json"});
        QCOMPARE(run.exit, 1);
        const QJsonObject root = run.Json();
        QVERIFY(!root[QStringLiteral("ok")].toBool());
        QCOMPARE(root[QStringLiteral("failed")].toInt(), 2);
        const QJsonArray files = root[QStringLiteral("files")].toArray();
        QCOMPARE(files.size(), 4);
        const char *inputs[] = {"one/a.mp3", "c.mp3", "missing.mp3", "two/b.mp3"};
        const bool ok[] = {true, false, false, true};
        for (int i = 0; i < 4; ++i) {
            const QJsonObject file = files[i].toObject();
            QCOMPARE(file[QStringLiteral("input")].toString(), QString::fromLatin1(inputs[i]));
            QCOMPARE(file[QStringLiteral("ok")].toBool(), ok[i]);
            if (ok[i]) {
                for (const QString &path : OutputPaths(file))
                    QVERIFY2(QFileInfo(At(path)).size() > 128, qPrintable(path));
                QCOMPARE(OutputPaths(file).size(), 2);
            } else {
                const QString error = file[QStringLiteral("error")].toString();
                // Each failed entry's error names its input and is also printed on stderr.
                QVERIFY2(error.contains(QString::fromLatin1(inputs[i])), qPrintable(error));
                QVERIFY2(run.err.contains(error), qPrintable(run.err));
            }
        }
        QVERIFY(run.err.contains(QStringLiteral("失败")));
    }

    // Two inputs whose pieces would have the same names in one folder: the second is refused
    // rather than written over the first's.
    void sameNamesFromTwoInputs()
    {
        // Both sources are named x.mp3, so with one -o folder both would produce out/x.mp3.0.MP3
        // and out/x.mp3.1.MP3.
        Copy(kPauses, "one/x.mp3");
        Copy(kInfo, "two/x.mp3");
        const Run run = Cli({"split", "one/x.mp3", "two/x.mp3", "--parts", "2", "-o", "out",
                             "--json", "-q"});
        QCOMPARE(run.exit, 1);
        const QJsonArray files = run.Json()[QStringLiteral("files")].toArray();
        QVERIFY(files[0].toObject()[QStringLiteral("ok")].toBool());
        QVERIFY(files[1].toObject()[QStringLiteral("error")].toString().contains(
                QStringLiteral("同名")));
        const QStringList paths = OutputPaths(files[0].toObject());
        const Pcm whole = DecodeGapless(QFile::encodeName(At("one/x.mp3")).toStdString());
        // The first input's pieces still decode to the first source. Because the second fixture is
        // different, this shows the refused input overwrote nothing.
        QVERIFY(SameSamples(whole, Concatenated({At(paths[0]), At(paths[1])})));
    }

    void dryRunWritesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        // Each row gives a command and the exact output paths it would create, in order. With no
        // -o, outputs are reported with "./". "wav" with "-o w/" puts one file per input into that
        // folder.
        QTest::newRow("split") << QStringList{"split", "a.mp3", "--every", "1", "-o", "out"}
                               << QStringList{"out/a.mp3.0.MP3", "out/a.mp3.1.MP3",
                                              "out/a.mp3.2.MP3"};
        QTest::newRow("silence") << QStringList{"split", "p.mp3", "--silence", "--threshold", "-30"}
                                 << QStringList{"./p.mp3.0.MP3", "./p.mp3.1.MP3", "./p.mp3.2.MP3"};
        QTest::newRow("cut") << QStringList{"cut", "a.mp3", "0.5", "2"} << QStringList{"./a.cut.MP3"};
        QTest::newRow("join") << QStringList{"join", "-o", "new/all.mp3", "a.mp3", "p.mp3"}
                              << QStringList{"new/all.mp3"};
        QTest::newRow("wav") << QStringList{"wav", "a.mp3", "p.mp3", "-o", "w/"}
                             << QStringList{"w/a.wav", "w/p.wav"};
    }
    // A dry run must print the planned paths one per line on stdout, mention the dry run on
    // stderr, and leave the folder listing unchanged. It is then run again in the short -n form
    // with --json.
    void dryRunWritesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        Copy(kInfo, "a.mp3");
        Copy(kPauses, "p.mp3");
        const QStringList before = Listing();
        Run run = Cli(arguments + QStringList{"--dry-run"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
        QVERIFY(run.err.contains(QStringLiteral("试运行")));
        QCOMPARE(Listing(), before);

        run = Cli(arguments + QStringList{"-n", "--json"});
        QCOMPARE(run.exit, 0);
        // In JSON mode the dryRun flag is set, and the outputs gathered over all files must be the
        // same paths.
        QVERIFY(run.Json()[QStringLiteral("dryRun")].toBool());
        QStringList paths;
        for (const QJsonValue &file : run.Json()[QStringLiteral("files")].toArray())
            paths += OutputPaths(file.toObject());
        QCOMPARE(paths, expected);
        QCOMPARE(Listing(), before);
    }

    // cut writes the frames of [start, end); split pieces joined again decode to the source;
    // wav writes the decoded samples.
    void cutJoinWav()
    {
        const QString source = Copy(kInfo, "a.mp3");
        CMp3File src(QFile::encodeName(source).toStdString());
        src.Scan();
        const Pcm whole = DecodeGapless(QFile::encodeName(source).toStdString());

        // The start is a time and the end a frame number (fr=78); the cut covers frames [38, 78).
        Run run = Cli({"cut", "a.mp3", "1", "fr=78", "--json", "-q"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QJsonObject cut = run.Json()[QStringLiteral("files")][0][QStringLiteral("outputs")][0]
                                        .toObject();
        QCOMPARE(cut[QStringLiteral("path")].toString(), QStringLiteral("./a.cut.MP3"));
        // With MPEG-1 at 44.1 kHz each frame holds 1152 samples, about 26.12 ms, and 1 s ÷ 26.12
        // ms ≈ 38.3.
        QCOMPARE(cut[QStringLiteral("firstFrame")].toInt(), 38); // 1 s lies in frame 38
        QCOMPARE(cut[QStringLiteral("endFrame")].toInt(), 78);
        // 78 − 38 = 40 frames of 1152 samples each is what the cut must decode to.
        QCOMPARE(DecodeGapless(QFile::encodeName(At("a.cut.MP3")).toStdString()).Frames(),
                 int64_t(40 * 1152));
        // A start of 2.5 s after an end of 2 s is refused with exit 1.
        run = Cli({"cut", "a.mp3", "2.5", "2"});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(QStringLiteral("之后")), qPrintable(run.err));

        // Split at 0.7 s and 1.9 s, then join the three pieces. Because the fixture is stereo, the
        // joined file must decode to exactly the source's samples, with no allowance.
        QCOMPARE(Cli({"split", "a.mp3", "--at", "0.7,1.9", "-o", "p", "-q"}).exit, 0);
        run = Cli({"join", "-o", "joined.mp3", "p/a.mp3.0.MP3", "p/a.mp3.1.MP3", "p/a.mp3.2.MP3",
                   "-q"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        // Even with -q, stdout gets the output path on one line.
        QCOMPARE(run.out, QStringLiteral("joined.mp3\n"));
        QVERIFY(DecodeGapless(QFile::encodeName(At("joined.mp3")).toStdString()).samples
                == whole.samples);
        // A missing input makes the join fail, and no partial output file is left.
        run = Cli({"join", "-o", "bad.mp3", "p/a.mp3.0.MP3", "nothing.mp3"});
        QCOMPARE(run.exit, 1);
        QVERIFY(!QFileInfo::exists(At("bad.mp3")));

        // With no -o the WAV goes beside the source, as a.wav.
        run = Cli({"wav", "a.mp3", "-q"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QFile wav(At("a.wav"));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
        // The file must be at least a 44-byte header plus every decoded sample frame at 2 channels
        // × 2 bytes.
        QVERIFY(bytes.size() > 44 + whole.Frames() * 2 * 2 - 1);
    }

    void info()
    {
        Copy(kGbk, "tagged.mp3");
        Copy(kInfo, "info.mp3");
        Run run = Cli({"info", "tagged.mp3", "info.mp3", "--json"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QJsonArray files = run.Json()[QStringLiteral("files")].toArray();
        QCOMPARE(files.size(), 2);
        // The first file's ID3v1 text is stored as GBK and must come back as the right Unicode
        // strings.
        const QJsonObject tagged = files[0].toObject()[QStringLiteral("info")].toObject();
        const QJsonObject id3 = tagged[QStringLiteral("id3v1")].toObject();
        QCOMPARE(id3[QStringLiteral("title")].toString(), QStringLiteral("测试标题"));
        QCOMPARE(id3[QStringLiteral("artist")].toString(), QStringLiteral("歌手甲"));
        QCOMPARE(id3[QStringLiteral("year")].toString(), QStringLiteral("2024"));
        QCOMPARE(tagged[QStringLiteral("format")][QStringLiteral("sampleRate")].toInt(), 44100);
        const QJsonObject info = files[1].toObject()[QStringLiteral("info")].toObject();
        QCOMPARE(info[QStringLiteral("headerFrame")].toString(), QStringLiteral("Info"));
        // The Info header frame is reported as "Info", with 117 frames.
        QCOMPARE(info[QStringLiteral("frames")].toInt(), 117);
        const Pcm whole = DecodeGapless(QFile::encodeName(At("info.mp3")).toStdString());
        // "samples" must equal the gapless decode length, which is after the decoder has trimmed
        // delay and padding.
        QCOMPARE(qint64(info[QStringLiteral("samples")].toDouble()), qint64(whole.Frames()));
        // The Info fixture has no ID3v1 tag, so that field is null.
        QVERIFY(info[QStringLiteral("id3v1")].isNull());

        // Without --json the same data is printed as labelled text lines.
        run = Cli({"info", "tagged.mp3"});
        QCOMPARE(run.exit, 0);
        QVERIFY2(run.out.contains(QStringLiteral("标题：测试标题")), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("MPEG-1 Layer III")));
    }

    // --tags source gives every piece the source's ID3v1 tag (its own genre byte kept), as the
    // wizard's mode 1.
    void sourceTags()
    {
        Copy(kGbk, "tagged.mp3");
        QCOMPARE(Cli({"split", "tagged.mp3", "--parts", "2", "--tags", "source", "-q"}).exit, 0);
        QFile source(At("tagged.mp3"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The source's last 128 bytes are its ID3v1 tag. Each piece must end with exactly those
        // bytes.
        const QByteArray expected = source.readAll().right(128);
        for (int k = 0; k < 2; ++k) {
            QFile piece(At(QStringLiteral("tagged.mp3.%1.MP3").arg(k)));
            QVERIFY(piece.open(QIODevice::ReadOnly));
            QCOMPARE(piece.readAll().right(128), expected);
        }
    }

    // A reader of stdout that goes away (a pipe into head) does not kill the run halfway: every
    // file is still split and the pieces are whole.
    void stdoutReaderGone()
    {
        QStringList arguments{"split", "--parts", "3", "-o", "out"};
        // Four copies of the same fixture. Only their plain names are passed, since bash runs in
        // the temporary folder.
        for (int i = 0; i < 4; ++i)
            arguments << QFileInfo(Copy(kInfo, QStringLiteral("f%1.mp3").arg(i))).fileName();
        // Skips before anything is started if bash cannot be found.
        if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
            QSKIP("bash is not installed");
        // head leaves after the first byte; the later lines meet a pipe without a reader.
        QProcess process;
        process.setWorkingDirectory(m_dir->path());
        // Inside the bash -c script, $0 is the program and "$@" the arguments. pipefail makes the
        // pipeline's status the program's failure if it fails, even though head succeeds, so exit
        // 0 shows the program itself succeeded.
        process.start(QStringLiteral("bash"),
                      QStringList{"-c", "set -o pipefail; \"$0\" \"$@\" | head -c 1 >/dev/null",
                                  QStringLiteral(QUORVEL_CLI_EXE)}
                              + arguments);
        QVERIFY(process.waitForFinished(240000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // All four sources are the same fixture, so one decode serves as the reference for every
        // file's pieces.
        const Pcm whole = DecodeGapless(QFile::encodeName(At("f0.mp3")).toStdString());
        for (int i = 0; i < 4; ++i) {
            QStringList pieces;
            for (int k = 0; k < 3; ++k)
                pieces << At(QStringLiteral("out/f%1.mp3.%2.MP3").arg(i).arg(k));
            QVERIFY(SameSamples(whole, Concatenated(pieces)));
        }
    }

    // The program loads Qt Core only: no windowing library, so no display is ever looked for,
    // and start-up stays short.
    void loadsNoGuiLibrary()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty())
            QSKIP("readelf is not installed");
        QProcess readelf;
        // readelf -d prints the dynamic section, whose NEEDED entries list the libraries the
        // program links directly.
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(QUORVEL_CLI_EXE)});
        QVERIFY(readelf.waitForFinished(60000));
        const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
        QVERIFY(needed.contains(QStringLiteral("libQt6Core")));
        QVERIFY2(!needed.contains(QStringLiteral("libQt6Widgets"))
                         && !needed.contains(QStringLiteral("libQt6Gui")),
                 qPrintable(needed));
    }

    // With stderr not a terminal: one plain line per finished file, nothing with --quiet.
    void progressLines()
    {
        Copy(kInfo, "a.mp3");
        Copy(kPauses, "b.mp3");
        // Under QProcess, stderr is a pipe, not a terminal, so progress comes as lines.
        Run run = Cli({"info", "a.mp3", "b.mp3"});
        QCOMPARE(run.exit, 0);
        QVERIFY2(run.err.contains(QStringLiteral("[1/2] 完成：")) && run.err.contains(QStringLiteral("[2/2] 完成：")),
                 qPrintable(run.err));
        // No carriage return means no redrawn progress bar.
        QVERIFY(!run.err.contains(QLatin1Char('\r')));
        run = Cli({"info", "a.mp3", "b.mp3", "--quiet"});
        QCOMPARE(run.exit, 0);
        // With --quiet and no failures, stderr stays empty.
        QVERIFY(run.err.isEmpty());
    }
};

// Starts the tests with a QCoreApplication, without loading any GUI.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
