// SPDX-License-Identifier: GPL-3.0-or-later
// The merger: estimates and totals, list order and moves, the questions, and the merge job's
// output byte for byte (leading ID3v2 tags skipped, no tag copied), with its refusals.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CMergeEstimate.h"
#include "CMergerDlg.h"
#include "DialogAnswer.h"
#include "EventWait.h"
#include "MergeJob.h"
#include "OutputFixtures.h"
#include "resource.h"

// Tests the MP3 merger from its estimate up to the merge job's output. CMergeEstimate turns a
// file's size and first frames into a bit rate and a duration. CMergerDlg shows these in a list,
// keeps the list order, asks before removing, and starts a MergeJob on a worker thread. The job
// writes each input's frames in list order to one output file and reports progress, unreadable
// inputs and output errors. Each test gets a fresh temporary directory from init(), writes its
// fixture files there through Make(), and answers the dialog's message boxes and file dialogs with
// handlers set before the click.
class MergeTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void estimate_data();
    void estimate();
    void orderAndTotal();
    void moves();
    void removeAndClearAsk();
    void jobSkipsTagsAndKeepsOrder();
    void mergeThroughTheDialog();
    void refusalsAndFailures_data();
    void refusalsAndFailures();
    void jobRefusesOutputAmongInputs_data();
    void jobRefusesOutputAmongInputs();
    void jobReturnsOnPipeAndNamesTheReason();
    void jobRemovesIncompleteOutput();
    void formatMismatch_data();
    void formatMismatch();

private:
    QString Make(const QString &name, const QByteArray &bytes);
    QPushButton *Button(CMergerDlg &dialog, int id);
    QTreeWidget *List(CMergerDlg &dialog);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void MergeTest::init()
{
    // Runs before every test function, so each one starts in an empty directory and files named
    // alike in two tests never meet.
    m_dir = std::make_unique<QTemporaryDir>();
}

QString MergeTest::Make(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    fixtures::Write(path, bytes);
    return path;
}

QPushButton *MergeTest::Button(CMergerDlg &dialog, int id)
{
    // The dialog names its child widgets by their resource IDs as decimal strings, so a button is
    // found by the number alone.
    return dialog.findChild<QPushButton *>(QString::number(id));
}

QTreeWidget *MergeTest::List(CMergerDlg &dialog)
{
    return dialog.findChild<QTreeWidget *>(QString::number(IDC_MERGE_LIST));
}

void MergeTest::estimate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("time");
    // The whole file size counts at 128 kbit/s, which is 16000 bytes a second: 4000000 / 16000 =
    // 250 s, shown as 0:4:10.
    QByteArray big = fixtures::Frames(0, 3);
    big.append(4000000 - big.size(), '\0');
    QTest::newRow("4 000 000 bytes at 128 kbit/s") << big << "128 kbps" << qint64(250) << "0:4:10";
    // With no frame header the bit rate is 0, and the duration is 0 as well, not size divided by
    // zero.
    QTest::newRow("no frame") << QByteArray(5000, '\x11') << "0 kbps" << qint64(0) << "0:0:0";
    // A tag whose body passes the header test must not decide the bit rate.
    QTest::newRow("frame behind an ID3v2 tag")
            << fixtures::Id3v2(600) + fixtures::Frames(0, 2) << "128 kbps"
            << qint64((610 + 2 * fixtures::kFrameSize) / 16000) << "0:0:0";
}

void MergeTest::estimate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, bitrate);
    QFETCH(qint64, seconds);
    QFETCH(QString, time);
    const CMergeEstimate::Info info = CMergeEstimate::ForFile(Make("e.mp3", bytes));
    QCOMPARE(CMergeEstimate::BitrateText(info.bitrate), bitrate);
    QCOMPARE(info.seconds, seconds);
    QCOMPARE(CMergeEstimate::TimeText(info.seconds), time);
    // Hours are not folded into minutes and nothing is zero-padded: 3 h plus 61 s gives 3:1:1.
    QCOMPARE(CMergeEstimate::TimeText(3 * 3600 + 61), QString("3:1:1"));
}

void MergeTest::orderAndTotal()
{
    CMergerDlg dialog;
    dialog.show();
    auto *total = dialog.findChild<QLabel *>(QString::number(IDC_MERGE_TOTAL));
    // The label shows the sum of all row durations, zero when the list is empty.
    QCOMPARE(total->text(), QString("总时长： 0:0:0"));
    QByteArray minute = fixtures::Frames(0, 3); // a stream starts with three chained frames
    minute.append(960000 - minute.size(), '\0'); // 60 s at 128 kbit/s
    const QString a = Make("a.mp3", minute), b = Make("b.mp3", minute);
    // c has only two frames and d has none; neither adds to the total, so only a and b give 2 × 60
    // s = 0:2:0.
    const QString c = Make("c.mp3", fixtures::Frames(0, 2)), d = Make("d.mp3", QByteArray(10, 'x'));
    dialog.AddFiles({a, b});
    // A second AddFiles appends after the first call's files rather than replacing them.
    dialog.AddFiles({c, d});
    QCOMPARE(dialog.Paths(), (QStringList{a, b, c, d}));
    QCOMPARE(total->text(), QString("总时长： 0:2:0"));
    QTreeWidgetItem *first = List(dialog)->topLevelItem(0);
    QCOMPARE(first->text(1), QString("128 kbps"));
    QCOMPARE(first->text(2), QString("0:1:0"));
    QVERIFY(!first->icon(0).isNull());
    // The row without frames still appears, with a bit rate of 0.
    QCOMPARE(List(dialog)->topLevelItem(3)->text(1), QString("0 kbps"));
    QCOMPARE(List(dialog)->headerItem()->text(0), QString("MP3 文件"));
    QCOMPARE(List(dialog)->columnWidth(0), 200);
    const QString dir = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    // When the environment variable holds a directory, a screenshot of the filled dialog is saved
    // there; otherwise nothing is written.
    if (!dir.isEmpty())
        dialog.grab().save(dir + "/output-merger.png");
}

void MergeTest::moves()
{
    CMergerDlg dialog;
    dialog.show();
    QByteArray minute = fixtures::Frames(0, 3);
    minute.append(960000 - minute.size(), '\0');
    const QString a = Make("a.mp3", minute), b = Make("b.mp3", fixtures::Frames(0, 2));
    const QString c = Make("c.mp3", fixtures::Frames(0, 2));
    dialog.AddFiles({a, b, c});
    QTreeWidget *list = List(dialog);

    struct Case {
        QList<int> selected;
        int button;
        QString message;
    };
    // No selection and two selections are both refused with the same message; up and down each
    // have their own wording.
    const Case refused[] = {{{}, IDC_MERGE_UP, "请只选择一个项目上移！"},
                            {{0, 1}, IDC_MERGE_UP, "请只选择一个项目上移！"},
                            {{0, 2}, IDC_MERGE_DOWN, "请只选择一个项目下移！"}};
    for (const Case &c : refused) {
        list->clearSelection();
        for (int row : c.selected)
            list->topLevelItem(row)->setSelected(true);
        BoxSeen seen;
        // The box handler is set before each click, since each refusal opens a new box.
        AnswerBox(&seen);
        Button(dialog, c.button)->click();
        QCOMPARE(seen.text, c.message);
        QCOMPARE(seen.title, QString("错误"));
    }
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    // Moving the first row up does nothing and opens no box.
    Button(dialog, IDC_MERGE_UP)->click(); // the first row stays
    QCOMPARE(dialog.Paths(), (QStringList{a, b, c}));
    Button(dialog, IDC_MERGE_DOWN)->click();
    // Each move down carries the selection with the row: a goes from row 0 to 1, then to 2, giving
    // b, c, a.
    Button(dialog, IDC_MERGE_DOWN)->click();
    QCOMPARE(dialog.Paths(), (QStringList{b, c, a}));
    QVERIFY(list->topLevelItem(2)->isSelected());
    QCOMPARE(list->topLevelItem(2)->text(2), QString("0:1:0"));
    Button(dialog, IDC_MERGE_DOWN)->click(); // the last row stays
    QCOMPARE(dialog.Paths(), (QStringList{b, c, a}));
    // The moved row still counts in the total after another add.
    dialog.AddFiles({Make("e.mp3", fixtures::Frames(0, 2))});
    // Only a adds time; b, c and e have two frames each and add none, so the total stays 0:1:0.
    QCOMPARE(dialog.findChild<QLabel *>(QString::number(IDC_MERGE_TOTAL))->text(),
             QString("总时长： 0:1:0"));
}

void MergeTest::removeAndClearAsk()
{
    CMergerDlg dialog;
    dialog.show();
    const QString a = Make("a.mp3", fixtures::Frames(0, 2)), b = Make("b.mp3", fixtures::Frames(0, 2));
    dialog.AddFiles({a, b});
    List(dialog)->topLevelItem(0)->setSelected(true);
    BoxSeen seen;
    // Answering No leaves both rows in place, so the question alone changes nothing.
    AnswerBox(&seen, QMessageBox::No);
    Button(dialog, IDC_MERGE_REMOVE)->click();
    QCOMPARE(seen.title, QString("确认"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.text, QString("您确定从列表移除选定文件？"));
    QCOMPARE(dialog.Paths().size(), 2);
    AnswerBox(&seen, QMessageBox::Yes);
    Button(dialog, IDC_MERGE_REMOVE)->click();
    // The selected row 0, which is a, is gone and b remains.
    QCOMPARE(dialog.Paths(), QStringList{b});
    AnswerBox(&seen, QMessageBox::Yes);
    Button(dialog, IDC_MERGE_CLEAR)->click();
    QCOMPARE(seen.text, QString("您确定从列表移除全部文件？"));
    QVERIFY(dialog.Paths().isEmpty());
}

void MergeTest::jobSkipsTagsAndKeepsOrder()
{
    // Each input: an ID3v2 tag whose body passes the header test, frames, an ID3v1 tag.
    const QString a = Make("a.mp3", fixtures::Id3v2(900) + fixtures::Frames(0, 5)
                                            + fixtures::Id3v1("A", "a", 1));
    const QString b = Make("b.mp3", fixtures::Id3v2(300) + fixtures::Frames(5, 7)
                                            + fixtures::Id3v1("B", "b", 2));
    // A last frame cut short by the end of its file: the bytes present, nothing more.
    QByteArray shortTail = fixtures::Frames(12, 3);
    // Cutting 100 bytes leaves the third frame of c incomplete; it is still copied and still
    // counted in the 5 + 7 + 3 = 15 frames.
    shortTail.chop(100);
    const QString c = Make("c.mp3", shortTail);
    const QString out = m_dir->filePath("out.mp3");
    MergeJob job({a, b, c}, out, CWorkerThread::kNormalPriority);
    QList<int> percents;
    connect(&job, &MergeJob::Progress, this, [&percents](int p) { percents << p; },
            Qt::BlockingQueuedConnection);
    job.Resume();
    QVERIFY(WaitUntil([&job] { return job.IsFinished(); }));
    // The ID3v2 tags at the front and the ID3v1 tags at the end are all left out of the output.
    QCOMPARE(fixtures::Read(out), fixtures::Frames(0, 12) + shortTail);
    QCOMPARE(job.Frames(), 15);
    QVERIFY(!job.OutputFailed());
    QVERIFY(job.UnreadableInputs().isEmpty());
    // Each input reports from 0; no report beyond 99.
    QCOMPARE(percents.count(0), 3);
    QVERIFY(*std::max_element(percents.begin(), percents.end()) < 100);
}

void MergeTest::mergeThroughTheDialog()
{
    CMergerDlg dialog;
    dialog.show();
    const QString a = Make("a.mp3", fixtures::Frames(0, 3));
    const QString b = Make("b.mp3", fixtures::Frames(3, 4) + fixtures::Id3v1("x", "y", 3));
    dialog.AddFiles({a, b});
    const QString out = m_dir->filePath("joined");
    // The handler runs when the save dialog opens modally, checks its mode and filters, and picks
    // a path without an extension.
    WhenModal<QFileDialog>([out](QFileDialog *files) {
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(files->nameFilters(), (QStringList{"MP3 文件(*.MP3)", "全部文件(*.*)"}));
        files->selectFile(out);
        // QFileDialog::accept is not public; calling it through QDialog still reaches
        // QFileDialog's override.
        static_cast<QDialog *>(files)->accept();
    });
    BoxSeen seen;
    AnswerBox(&seen);
    Button(dialog, IDC_MERGE_START)->click();
    // Every button is off while the job runs, and closing is refused.
    QVERIFY(dialog.IsMerging());
    for (int id : {IDC_MERGE_ADD, IDC_MERGE_REMOVE, IDC_MERGE_CLEAR, IDC_MERGE_START, IDCANCEL,
                   IDC_MERGE_UP, IDC_MERGE_DOWN})
        QVERIFY(!Button(dialog, id)->isEnabled());
    // The close request while merging is ignored, so the dialog stays visible.
    dialog.close();
    QVERIFY(dialog.isVisible());
    QVERIFY(WaitUntil([&seen] { return seen.count == 1; }));
    QCOMPARE(seen.title, QString("信息"));
    QCOMPARE(seen.text, QString("文件已合并！"));
    // The chosen filter's extension was appended to the name, and b's trailing ID3v1 tag was
    // dropped.
    QCOMPARE(fixtures::Read(out + ".MP3"), fixtures::Frames(0, 7));
    QVERIFY(Button(dialog, IDC_MERGE_START)->isEnabled());
    // After the job ends, the buttons come back and the progress bar goes back to 0.
    QCOMPARE(dialog.findChild<QProgressBar *>(QString::number(IDC_MERGE_PROGRESS))->value(), 0);
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

void MergeTest::refusalsAndFailures_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("withMissingInput");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("start");
    QTest::newRow("output is an input") << "a.mp3" << false << "错误" << "输出文件不能是要合并的文件之一";
    // The directory "no" does not exist, so the output file cannot be created.
    QTest::newRow("output cannot be made") << "no/out.mp3" << false << "错误" << "文件未能合并";
    // The missing input is added to the list like any other and only fails when the job reads it.
    QTest::newRow("an input cannot be read") << "out.mp3" << true << "错误" << "以下文件无法读取";
    QTest::newRow("empty list") << "out.mp3" << false << "错误" << "合并列表中没有文件";
}

void MergeTest::refusalsAndFailures()
{
    QFETCH(QString, output);
    QFETCH(bool, withMissingInput);
    QFETCH(QString, title);
    QFETCH(QString, start);
    CMergerDlg dialog;
    dialog.show();
    const QByteArray source = fixtures::Frames(0, 3);
    // The empty list row adds no file at all, so a.mp3 does not exist in that case.
    if (QTest::currentDataTag() != QLatin1String("empty list"))
        dialog.AddFiles({Make("a.mp3", source)});
    if (withMissingInput)
        dialog.AddFiles({m_dir->filePath("gone.mp3")});
    BoxSeen seen;
    AnswerBox(&seen);
    dialog.StartMerge(m_dir->filePath(output));
    QVERIFY(WaitUntil([&seen] { return seen.count == 1; }));
    QCOMPARE(seen.title, title);
    // Only the start of the text is checked, because the rest can name files and system errors.
    QVERIFY2(seen.text.startsWith(start), qPrintable(seen.text));
    // The box can open before the dialog has finished with the job, so the test waits for that
    // too.
    QVERIFY(WaitUntil([&dialog] { return !dialog.IsMerging(); }));
    if (QFile::exists(m_dir->filePath("a.mp3")))
        QCOMPARE(fixtures::Read(m_dir->filePath("a.mp3")), source);
    if (QTest::currentDataTag() == QLatin1String("empty list"))
        QVERIFY(!QFileInfo::exists(m_dir->filePath(output)));
}

namespace {

// Runs a merge job to its end on its own thread.
bool RunJob(MergeJob &job)
{
    job.Resume();
    // The wait gives up after 60000 ms and then returns false; the job may still be running.
    return WaitUntil([&job] { return job.IsFinished(); }, 60000);
}

} // namespace

void MergeTest::jobRefusesOutputAmongInputs_data()
{
    // Inputs by name ("=a" is a hard link to a.mp3); the output is the first name given.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("error");
    QTest::newRow("merge a a") << "a.mp3" << QStringList{"a.mp3"} << "输出文件是要合并的文件之一";
    QTest::newRow("merge a a b") << "a.mp3" << QStringList{"a.mp3", "b.mp3"}
                                 << "输出文件是要合并的文件之一";
    QTest::newRow("output b, input is a link to it")
            << "b.mp3" << QStringList{"a.mp3", "=b"} << "输出文件是要合并的文件之一";
    QTest::newRow("empty list") << "out.mp3" << QStringList{} << "没有要合并的文件";
}

void MergeTest::jobRefusesOutputAmongInputs()
{
    QFETCH(QString, output);
    QFETCH(QStringList, inputs);
    QFETCH(QString, error);
    const QByteArray a = fixtures::Frames(0, 3), b = fixtures::Frames(3, 4);
    Make("a.mp3", a);
    Make("b.mp3", b);
    // A hard link gives b.mp3 a second name, so the third row passes the same file under a path
    // that differs from the output's.
    QVERIFY(::link(QFile::encodeName(m_dir->filePath("b.mp3")).constData(),
                   QFile::encodeName(m_dir->filePath("link.mp3")).constData()) == 0);
    QStringList paths;
    for (const QString &name : inputs)
        paths << m_dir->filePath(name == "=b" ? QString("link.mp3") : name);
    MergeJob job(paths, m_dir->filePath(output), CWorkerThread::kNormalPriority);
    QVERIFY(RunJob(job));
    // Each row is refused before anything is written, so the job ends with an output error and no
    // frames.
    QVERIFY(job.OutputFailed());
    QVERIFY2(job.OutputError().startsWith(error), qPrintable(job.OutputError()));
    QCOMPARE(job.Frames(), 0);
    // Nothing was written: the inputs are whole, no output was made.
    QCOMPARE(fixtures::Read(m_dir->filePath("a.mp3")), a);
    QCOMPARE(fixtures::Read(m_dir->filePath("b.mp3")), b);
    if (output == "out.mp3")
        QVERIFY(!QFileInfo::exists(m_dir->filePath(output)));
}

void MergeTest::jobReturnsOnPipeAndNamesTheReason()
{
    const QString fifo = m_dir->filePath("pipe.mp3");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString a = Make("a.mp3", fixtures::Frames(0, 3));
    QVERIFY(QDir(m_dir->path()).mkdir("folder.mp3"));
    const QString folder = m_dir->filePath("folder.mp3");
    const QString out = m_dir->filePath("out.mp3");
    // Reading the pipe could block while no writer opens it; the file a between the pipe and the
    // folder shows that the job goes on past a bad input.
    MergeJob job({fifo, a, folder}, out, CWorkerThread::kNormalPriority);
    const bool returned = RunJob(job);
    if (!returned) { // release a reader that waits for a writer, then fail
        // On a pipe, a non-blocking open for writing only succeeds when a reader is already
        // waiting, and then lets that reader go on, so the job can end before the test fails.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        job.Wait();
    }
    QVERIFY(returned);
    // The unreadable inputs keep their list order, and each error text names its kind: a named
    // pipe first, then a folder.
    QCOMPARE(job.UnreadableInputs(), (QStringList{fifo, folder}));
    QCOMPARE(job.InputErrors().size(), 2);
    QVERIFY2(job.InputErrors()[0].contains("命名管道"), qPrintable(job.InputErrors()[0]));
    QVERIFY2(job.InputErrors()[1].contains("文件夹"), qPrintable(job.InputErrors()[1]));
    QCOMPARE(fixtures::Read(out), fixtures::Frames(0, 3));
    // The dialog's estimate of a pipe returns too, with nothing found.
    QVERIFY(CMergeEstimate::ForFile(fifo).bitrate <= 0);
}

void MergeTest::jobRemovesIncompleteOutput()
{
    const QString a = Make("a.mp3", fixtures::Frames(0, 20));
    const QString out = m_dir->filePath("out.mp3");
    QString error;
    {
        // The output may not grow beyond 10 frames: a full disk half way.
        fixtures::FileSizeLimit limit(10 * fixtures::kFrameSize);
        QVERIFY(limit.Active());
        MergeJob job({a}, out, CWorkerThread::kNormalPriority);
        QVERIFY(RunJob(job));
        QVERIFY(job.OutputFailed());
        error = job.OutputError();
    }
    // Twenty frames cannot fit under a ten-frame limit, so the write fails midway and the partial
    // file is deleted, which the error text ends by saying.
    QVERIFY2(error.endsWith("（不完整的文件已删除）"), qPrintable(error));
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(fixtures::Read(a), fixtures::Frames(0, 20));
}

void MergeTest::formatMismatch_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("difference"); // empty: no warning
    // Frame 0 of every fixture: MPEG-1 Layer III, 44100 Hz, stereo.
    QTest::newRow("same format") << fixtures::Frames(5, 2) << "";
    QTest::newRow("same format behind a tag") << fixtures::Id3v2(400) + fixtures::Frames(5, 2) << "";
    // Each row's name gives the one property that differs from frame 0 of the fixtures.
    QTest::newRow("48000 Hz") << fixtures::FrameWithHeader(0xFB, 0x94, 0x00, 384) << "采样率 48000 Hz";
    QTest::newRow("single channel") << fixtures::FrameWithHeader(0xFB, 0x90, 0xC0, 417) << "声道数 1";
    QTest::newRow("MPEG-2") << fixtures::FrameWithHeader(0xF3, 0x90, 0x00, 261) << "MPEG 版本 MPEG-2";
}

void MergeTest::formatMismatch()
{
    QFETCH(QByteArray, second);
    QFETCH(QString, difference);
    const QString a = Make("a.mp3", fixtures::Frames(0, 2));
    const QString b = Make("b.mp3", second);
    // Files without frames or that cannot be read are left to the merge itself.
    const QString none = Make("none.mp3", QByteArray(100, 'x'));
    // Only files with a readable first frame are compared; none.mp3 and the missing gone.mp3 lie
    // between a and b and must not cause or hide a warning.
    const QString message = MergeJob::FormatMismatch({none, a, m_dir->filePath("gone.mp3"), b});
    if (difference.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        return;
    }
    QVERIFY2(message.contains(b) && message.contains(difference), qPrintable(message));
    // The message also names a, the file the first differing format is set against.
    QVERIFY(message.contains(a));
    // A file compared with itself always matches, whatever its format.
    QVERIFY(MergeJob::FormatMismatch({b, b}).isEmpty());
}

int main(int argc, char *argv[])
{
    // The file dialogs' remembered state stays out of the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    MergeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_merge.moc"
