// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of quorvel-cli in process: the argument reader, time forms, name patterns, the
// wizard's segment rule, the progress display, and the job runner (also with real split jobs on
// several threads, which the ThreadSanitizer build runs).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <stdexcept>

#include "CCliArguments.h"
#include "CCliCommand.h"
#include "CCliProgress.h"
#include "CCliRunner.h"
#include "CJobProgress.h"
#include "CNamePattern.h"
#include "COutputClaims.h"
#include "CSplitPlan.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Turns planned pieces into (first, last) pairs so they compare easily. Both ends are included, as
// the segments rows show.
Ranges RangesOf(const std::vector<CSplitPlan::Piece> &pieces)
{
    Ranges ranges;
    for (const CSplitPlan::Piece &piece : pieces)
        ranges.emplace_back(piece.first, piece.last);
    return ranges;
}

} // namespace

// Registers Ranges with the meta-type system so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Ranges)

class TestCliParts : public QObject {
    Q_OBJECT

private slots:
    void arguments()
    {
        // Options come before, between and after the inputs. -j4 carries its value in the same
        // argument, -nf combines dry-run and force, and --name= gives its value after "=".
        CCliArguments::Parsed p = CCliArguments::Parse(
                {"split", "a.mp3", "--at", "1:30,fr=10", "b.mp3", "-j4", "-o", "out", "-nf",
                 "--json", "--name={n:2} {title}", "--tags", "none"});
        QCOMPARE(p.action, CCliArguments::RunCommand);
        const CliRequest &r = p.request;
        QCOMPARE(r.command, CliRequest::Split);
        QCOMPARE(r.inputs, QStringList({"a.mp3", "b.mp3"}));
        QCOMPARE(r.jobs, 4);
        QCOMPARE(r.output, QStringLiteral("out"));
        QVERIFY(r.dryRun && r.force && r.json && !r.quiet && !r.plain);
        QCOMPARE(r.splitMode, CliRequest::At);
        QCOMPARE(r.at.size(), size_t(2));
        QCOMPARE(r.at[0].kind, CCliTime::Microseconds);
        // 1:30 is 90 s, stored as 90,000,000 µs. fr=10 stays a frame number.
        QCOMPARE(r.at[0].value, int64_t(90000000));
        QCOMPARE(r.at[1].kind, CCliTime::Frame);
        QCOMPARE(r.at[1].value, int64_t(10));
        QCOMPARE(r.namePattern, QStringLiteral("{n:2} {title}"));
        QCOMPARE(r.tagMode, int(CliRequest::NoTag));

        // The threshold may carry a "dB" suffix.
        p = CCliArguments::Parse({"split", "x.mp3", "--silence", "--threshold", "-40dB", "--min",
                                  "0.5", "--plain"});
        QCOMPARE(p.action, CCliArguments::RunCommand);
        QCOMPARE(p.request.thresholdDb, -40.0);
        QCOMPARE(p.request.minPauseSeconds, 0.5);
        QVERIFY(p.request.plain);

        p = CCliArguments::Parse({"split", "x.mp3", "--every=2:00"});
        QCOMPARE(p.request.everyMicroseconds, int64_t(120000000));

        // The full-width colon counts as an ordinary one: 1：00 is 60 s.
        p = CCliArguments::Parse({"cut", "x.mp3", "1：00", "fr=5000"});
        QCOMPARE(p.action, CCliArguments::RunCommand);
        QCOMPARE(p.request.start.value, int64_t(60000000));
        QCOMPARE(p.request.end.kind, CCliTime::Frame);

        // After "--" every argument is an input, even "-odd.mp3" and "--json", and no option gets
        // set.
        p = CCliArguments::Parse({"info", "--", "-odd.mp3", "--json"});
        QCOMPARE(p.action, CCliArguments::RunCommand);
        QCOMPARE(p.request.inputs, QStringList({"-odd.mp3", "--json"}));
        QVERIFY(!p.request.json);

        // Help for a command keeps that command (hasCommand, Join), so its own help can be shown.
        p = CCliArguments::Parse({"join", "--help"});
        QCOMPARE(p.action, CCliArguments::ShowHelp);
        QVERIFY(p.hasCommand);
        QCOMPARE(p.request.command, CliRequest::Join);
        QCOMPARE(CCliArguments::Parse({"-V"}).action, CCliArguments::ShowVersion);
        // An unknown short option is a usage error, and the message names it.
        p = CCliArguments::Parse({"info", "-x", "a.mp3"});
        QCOMPARE(p.action, CCliArguments::UsageError);
        QVERIFY(p.error.contains(QStringLiteral("-x")));
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("value");
        // Each row gives text, whether Parse accepts it, and the expected kind and value when it
        // does. Rows that fail have kind and value 0, which the test does not check.
        QTest::newRow("whole seconds") << "90" << true << int(CCliTime::Microseconds) << qint64(90000000);
        QTest::newRow("decimals") << "90.25" << true << int(CCliTime::Microseconds) << qint64(90250000);
        QTest::newRow("s mark") << "7s" << true << int(CCliTime::Microseconds) << qint64(7000000);
        QTest::newRow("mm:ss") << "1:30" << true << int(CCliTime::Microseconds) << qint64(90000000);
        // 1 h + 2 min + 3.5 s = 3723.5 s = 3,723,500,000 µs.
        QTest::newRow("h:mm:ss.s") << "1:02:03.5" << true << int(CCliTime::Microseconds)
                                   << qint64(3723500000LL);
        QTest::newRow("full-width colon") << "2：00" << true << int(CCliTime::Microseconds)
                                          << qint64(120000000);
        QTest::newRow("spaces") << " 5 " << true << int(CCliTime::Microseconds) << qint64(5000000);
        QTest::newRow("frame") << "fr=3445" << true << int(CCliTime::Frame) << qint64(3445);
        // After a colon, seconds must be below 60, so 1:60 is refused.
        QTest::newRow("seconds 60 after colon") << "1:60" << false << 0 << qint64(0);
        QTest::newRow("negative") << "-5" << false << 0 << qint64(0);
        QTest::newRow("comma") << "1,5" << false << 0 << qint64(0);
        QTest::newRow("empty") << "" << false << 0 << qint64(0);
        QTest::newRow("word") << "end" << false << 0 << qint64(0);
        QTest::newRow("frame without number") << "fr=" << false << 0 << qint64(0);
        QTest::newRow("four fields") << "1:2:3:4" << false << 0 << qint64(0);
        // A twelve-digit number is refused as too long.
        QTest::newRow("too long") << "999999999999" << false << 0 << qint64(0);
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        QFETCH(qint64, value);
        CCliTime::Value parsed;
        // parsed is checked only when Parse reports success.
        QCOMPARE(CCliTime::Parse(text, parsed), ok);
        if (ok) {
            QCOMPARE(int(parsed.kind), kind);
            QCOMPARE(qint64(parsed.value), value);
        }
    }

    void namePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected"); // empty: Check refuses it
        // {n:3} pads 7 to 007, and the slash in the title "A/B" becomes an underscore.
        QTest::newRow("fields") << "{name} - {n:3} of {count} {title}" << "song - 007 of 12 A_B";
        QTest::newRow("file and number") << "{file}.{n}" << "song.mp3.7";
        QTest::newRow("artist album") << "{artist}-{album}" << "Someone-Disc";
        // A doubled brace stands for one literal brace, so "{{{n}}}" gives {7}.
        QTest::newRow("braces") << "{{{n}}}" << "{7}";
        // The rows from here on must be refused. The empty expected value marks them.
        QTest::newRow("unknown field") << "{track}" << "";
        QTest::newRow("width out of range") << "{n:0}" << "";
        QTest::newRow("unclosed") << "{n" << "";
        QTest::newRow("stray close") << "n}" << "";
        QTest::newRow("separator") << "a/{n}" << "";
        // A pattern of only spaces is refused like an empty one.
        QTest::newRow("blank") << "  " << "";
    }
    void namePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QString error;
        // Check must succeed exactly when a result is expected, and it must set the error exactly
        // when it refuses.
        QCOMPARE(CNamePattern::Check(pattern, error), !expected.isEmpty());
        QCOMPARE(error.isEmpty(), !expected.isEmpty());
        if (expected.isEmpty())
            return;
        // The same field values are used for every accepted row.
        CNamePattern::Fields fields;
        fields.name = QStringLiteral("song");
        fields.file = QStringLiteral("song.mp3");
        fields.number = 7;
        fields.count = 12;
        fields.title = QStringLiteral("A/B");
        fields.artist = QStringLiteral("Someone");
        fields.album = QStringLiteral("Disc");
        QCOMPARE(CNamePattern::Expand(pattern, fields), expected);
    }

    // The wizard's segments: a cut frame is the last frame of its piece.
    void segments_data()
    {
        // cuts are the frame indices that end a piece; count is the number of frames; expected
        // gives inclusive (first, last) ranges.
        QTest::addColumn<std::vector<int>>("cuts");
        QTest::addColumn<int>("count");
        QTest::addColumn<Ranges>("expected");
        QTest::newRow("none") << std::vector<int>{} << 10 << Ranges{{0, 9}};
        // Cuts 3 and 6 in 10 frames give [0,3], [4,6] and the rest, [7,9].
        QTest::newRow("two") << std::vector<int>{3, 6} << 10 << Ranges{{0, 3}, {4, 6}, {7, 9}};
        // Three equal parts of 10 frames give 3 + 3 + 4: the last piece takes the remainder.
        QTest::newRow("equal parts") << CSplitPlan::EqualParts(3, 10) << 10
                                     << Ranges{{0, 2}, {3, 5}, {6, 9}};
        QTest::newRow("one part") << CSplitPlan::EqualParts(1, 10) << 10 << Ranges{{0, 9}};
        QTest::newRow("a frame each") << CSplitPlan::EqualParts(3, 3) << 3
                                      << Ranges{{0, 0}, {1, 1}, {2, 2}};
        // Asking for more parts than frames gives a single piece over all the frames.
        QTest::newRow("more parts than frames") << CSplitPlan::EqualParts(4, 3) << 3
                                                << Ranges{{0, 2}};
    }
    void segments()
    {
        QFETCH(std::vector<int>, cuts);
        QFETCH(int, count);
        QFETCH(Ranges, expected);
        QCOMPARE(RangesOf(CSplitPlan::Segments(cuts, count)), expected);
    }

    void progressBar()
    {
        QString written;
        // Everything written is collected in one string, and the terminal width is set to 60
        // columns.
        CCliProgress progress(CCliProgress::Bar, [&](const QString &t) { written += t; }, 60);
        progress.Start(4, false);
        // One of four jobs is done and the current file has a long CJK name. The bar line must
        // show 37% and 1/4.
        progress.Update(1, 4, 1500, {QStringLiteral("很长的中文文件名字很长的中文文件名字很长的.mp3")});
        // A carriage return starts each redraw, so the bar overwrites its own line.
        QVERIFY2(written.contains(QStringLiteral("\r[######")), qPrintable(written));
        QVERIFY(written.contains(QStringLiteral(" 37%  1/4")));
        // Every redraw fits the terminal's width.
        for (const QString &line : written.split(QLatin1Char('\r'), Qt::SkipEmptyParts))
            QVERIFY2(CCliProgress::DisplayWidth(QString(line).remove(QStringLiteral("\x1b[K"))) < 60,
                     qPrintable(line));
        written.clear();
        CliFileResult failed;
        failed.error = QStringLiteral("坏文件");
        progress.JobFinished(2, 4, QStringLiteral("b.mp3"), failed);
        // The failure goes above the bar, which is drawn again below it.
        QVERIFY(written.startsWith(QStringLiteral("\r\x1b[K[2/4] 失败：坏文件\n\r[")));
        written.clear();
        // Finish clears the bar line before printing the summary with the failure count.
        progress.Finish(3, 1, false);
        QVERIFY(written.startsWith(QStringLiteral("\r\x1b[K")));
        QVERIFY(written.contains(QStringLiteral("1 个失败")));
    }

    void progressLinesAndQuiet()
    {
        QString lines;
        QString quiet;
        CCliProgress plain(CCliProgress::Lines, [&](const QString &t) { lines += t; });
        CCliProgress silent(CCliProgress::Quiet, [&](const QString &t) { quiet += t; });
        CliFileResult done;
        done.ok = true;
        done.outputs.resize(3);
        done.notes << QStringLiteral("按原样复制");
        CliFileResult failed;
        failed.error = QStringLiteral("坏文件");
        // Both modes get the same calls, including Update, which adds nothing to the expected text
        // in either mode.
        for (CCliProgress *p : {&plain, &silent}) {
            p->Start(2, false);
            p->Update(0, 2, 500, {QStringLiteral("a.mp3")});
            p->JobFinished(1, 2, QStringLiteral("a.mp3"), done);
            p->JobFinished(2, 2, QStringLiteral("b.mp3"), failed);
            p->Finish(1, 1, false);
        }
        // Lines mode writes one line per finished file with its output count, each note indented
        // under its file, and a summary at the end.
        QCOMPARE(lines, QStringLiteral("[1/2] 完成：a.mp3 → 3 个文件\n"
                                       "  注意（a.mp3）：按原样复制\n"
                                       "[2/2] 失败：坏文件\n"
                                       "共 2 个文件：1 个完成，1 个失败\n"));
        // Quiet mode keeps only the failure line: no done lines, notes or summary.
        QCOMPARE(quiet, QStringLiteral("[2/2] 失败：坏文件\n"));
    }

    void displayWidth()
    {
        // A CJK character takes two columns and ASCII takes one, so "中a" is 3 columns wide.
        QCOMPARE(CCliProgress::DisplayWidth(QStringLiteral("中a")), 3);
        // FitLeft keeps the end of the text and puts a one-column "…" in front. "abcdef" in 4
        // columns becomes "…def"; "中文名" (6 columns) in 5 becomes "…文名" (1 + 4). Text that already
        // fits is returned unchanged.
        QCOMPARE(CCliProgress::FitLeft(QStringLiteral("abcdef"), 4), QStringLiteral("…def"));
        QCOMPARE(CCliProgress::FitLeft(QStringLiteral("中文名"), 5), QStringLiteral("…文名"));
        QCOMPARE(CCliProgress::FitLeft(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    }

    // Results come back by index and are handed on in input order, whatever order the threads
    // finish in; a throwing job fails alone; after a stop the jobs not started fail.
    void runner()
    {
        QString sink;
        CCliProgress progress(CCliProgress::Quiet, [&](const QString &t) { sink += t; });
        std::vector<int> order;
        // Twenty jobs run on three threads. Lower indices sleep longer ((20 − i) × 300 µs), so
        // later jobs tend to finish first; the order callback must still see 0 to 19 in order.
        const auto results = CCliRunner::Run(
                20, 3,
                [](int i, CJobProgress &share) {
                    share.Set(1, 2);
                    // The exception from job 7 must become a failed result, and the other jobs
                    // must still succeed.
                    if (i == 7)
                        throw std::runtime_error("boom");
                    QThread::usleep((20 - i) * 300);
                    CliFileResult r;
                    r.ok = true;
                    r.input = QString::number(i);
                    return r;
                },
                [](int i) { return QStringLiteral("f%1").arg(i); }, progress, nullptr,
                [&](int i, const CliFileResult &) { order.push_back(i); });
        QCOMPARE(results.size(), size_t(20));
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(order[size_t(i)], i);
            QCOMPARE(results[size_t(i)].ok, i != 7);
            if (i != 7)
                QCOMPARE(results[size_t(i)].input, QString::number(i));
        }
        QVERIFY(results[7].error.contains(QStringLiteral("boom")));
        QVERIFY(results[7].error.contains(QStringLiteral("f7")));

        std::atomic<bool> stop{false};
        // One thread runs the jobs in order. Job 2 sets the stop flag and then sees Stopped(), so
        // it reports failure. Jobs 3 and later never start and each gets the interrupted error.
        const auto stopped = CCliRunner::Run(
                10, 1,
                [&stop](int i, CJobProgress &share) {
                    if (i == 2)
                        stop.store(true);
                    CliFileResult r;
                    r.ok = !share.Stopped();
                    return r;
                },
                [](int i) { return QString::number(i); }, progress, &stop);
        QVERIFY(stopped[0].ok && stopped[1].ok && !stopped[2].ok);
        for (size_t i = 3; i < stopped.size(); ++i)
            QVERIFY(stopped[i].error.contains(QStringLiteral("已中断")));
    }

    // Real split jobs on three threads at once: each source gives its own pieces.
    void parallelSplitJobs()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CliRequest request;
        request.command = CliRequest::Split;
        request.splitMode = CliRequest::Parts;
        request.parts = 3;
        request.jobs = 3;
        request.output = dir.filePath(QStringLiteral("out"));
        request.namePattern = QStringLiteral("{name}-{n}");
        // Four different sources, mixing a stereo Info file, mono 22.05 kHz and a VBR Xing file,
        // are split at the same time.
        const char *fixtures[] = {"exact/cbr_info_44k_stereo.mp3", "silence/pauses_floor_40.mp3",
                                  "exact/vbr_xing_44k_stereo.mp3", "mpeg1_44k_cbr128_stereo.mp3"};
        for (int i = 0; i < 4; ++i) {
            const QString path = dir.filePath(QStringLiteral("s%1.mp3").arg(i));
            QVERIFY(QFile::copy(QStringLiteral(FIXTURE_DIR "/") + QLatin1String(fixtures[i]), path));
            request.inputs << path;
        }
        // Output names are claimed through one shared object for all inputs before the command is
        // built and the jobs run.
        COutputClaims claims(request.inputs, false);
        const auto command = CCliCommand::Make(request, claims);
        CCliProgress progress(CCliProgress::Quiet, [](const QString &) {});
        // The runner calls RunJob from several threads on the one command object, which is what a
        // ThreadSanitizer build checks.
        const auto results = CCliRunner::Run(
                command->JobCount(), request.jobs,
                [&](int i, CJobProgress &share) { return command->RunJob(i, share); },
                [&](int i) { return command->JobName(i); }, progress);
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(results[size_t(i)].ok, qPrintable(results[size_t(i)].error));
            QCOMPARE(results[size_t(i)].outputs.size(), size_t(3));
            for (int k = 0; k < 3; ++k)
                QVERIFY(QFile::exists(dir.filePath(QStringLiteral("out/s%1-%2.MP3").arg(i).arg(k + 1))));
        }
    }
};

// Runs the tests with a QCoreApplication only.
QTEST_GUILESS_MAIN(TestCliParts)
#include "tst_cliparts.moc"
