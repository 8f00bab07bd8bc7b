// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's window on its real widgets (offscreen), the faults users met and the finishing: what
// failures say and leave behind, where a batch stops, the replace question, the done report with
// its folder button, remembered folders, cancelling, the player's states, the keyboard, drops and
// a growing window, and the checked time entry. Modal boxes are answered by a ModalCatcher.
#include "BatchTexts.h"
#include "CBatchCutterDlg.h"
#include "CBatchSettings.h"
#include "CCutRangePage.h"
#include "CMergePage.h"
#include "CMp3FileInfo.h"
#include "CPageTabCtrl.h"
#include "CSplitBySizePage.h"
#include "CSplitByTimePage.h"
#include "CTimeText.h"
#include "CWaveOut.h"
#include "ModalCatcher.h"
#include "WindowTestTools.h"
#include "resource.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Fixture file names that PutFixture copies into each test's temporary folder; the cut and split
// checks expect each fixture's first part, or its first second, to fit within the sizes the rows
// set.
const QString kCbr = QStringLiteral("mpeg1_44k_cbr128_stereo.mp3");
const QString kMpeg2 = QStringLiteral("mpeg2_22k_cbr64_mono.mp3");

// Turns a UTF-8 text from BatchTexts into a QString so it compares equal to what a box or button
// shows; nothing is looked up or translated here.
QString Tr(const char *text)
{
    return QString::fromUtf8(text);
}

// Finds a message box's button by its exact shown text; returns null when the box has no such
// button, which each handler passes back to ModalCatcher as "this box was not answered".
QAbstractButton *ButtonOf(QMessageBox *box, const char *text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == Tr(text))
            return b;
    }
    return nullptr;
}

// The same frames with every header's bitrate index set to 0: a free-format stream.
QByteArray FreeFormat(QByteArray bytes)
{
    // Walks the stream frame by frame and takes each frame's length from its original bitrate
    // before that index is cleared, because the length could not be derived afterwards.
    int64_t pos = 0;
    while (pos + 4 <= bytes.size()) {
        const auto b = [&](int64_t i) { return uint8_t(bytes[qsizetype(pos + i)]); };
        // Stops at the first position without a frame sync, so trailing bytes after the last frame
        // are left unchanged.
        if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0)
            break;
        // Version comes from bits 3–4 of the second header byte and layer from bits 1–2; the third
        // byte holds the bitrate index in its top four bits, the sample-rate index in bits 2–3 and
        // padding in bit 1.
        const int version = (b(1) >> 3) & 3, layer = (b(1) >> 1) & 3;
        const int rate = CMp3FileInfo::BitrateKbps(version, layer, b(2) >> 4);
        const int hz = CMp3FileInfo::SampleRateHz(version, (b(2) >> 2) & 3);
        const int64_t length = CMp3FileInfo::FrameLength(version, layer, rate, hz, (b(2) >> 1) & 1);
        // A length of 4 or less would leave pos nearly still or let it loop, so the walk ends
        // there.
        if (length <= 4)
            break;
        // Keeps only the low four bits of the third byte, which zeroes the bitrate index and
        // leaves sample rate, padding and the private bit as they were; for example, 0x90 becomes
        // 0x00.
        bytes[qsizetype(pos + 2)] = char(b(2) & 0x0F);
        pos += length;
    }
    return bytes;
}

// Gives an empty array for a file that cannot be opened, so checks such as `!first.isEmpty()` or a
// byte comparison fail instead of matching.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Registered in doneReportOpensFolder as the handler for file URLs, so opening the output folder
// only records the URL; the slot has to be called open because setUrlHandler is given that method
// name.
class UrlCatcher final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// A shown main dialog on one page.
struct Window
{
    // Shows the dialog first and then picks the tab; page counts from 1, while tab indexes count
    // from 0.
    explicit Window(int page)
    {
        dlg.show();
        dlg.Tabs()->setCurrentIndex(page - 1);
    }
    // Returns whichever tab is current, so after a later setCurrentIndex it returns the new page.
    QWidget *Page() { return dlg.Tabs()->currentWidget(); }
    CBatchCutterDlg dlg;
};

} // namespace

class TestBatchFinishing final : public QObject
{
    Q_OBJECT

private slots:
    void failureMessages_data();
    void failureMessages();
    void writeErrorStopsTheBatch();
    void freeFormatRefused();
    void progressResetsAtEveryJob();
    void replaceQuestion();
    void doneReportOpensFolder();
    void foldersRemembered();
    void cancelLongJob();
    void playerStates();
    void cutPageChecksTimes();
    void keyboard();
    void dropAndGrow();
};

void TestBatchFinishing::failureMessages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("blocker");   // a folder put where the first output goes, or
                                            // "<read-only>" for an output folder without write access
    QTest::addColumn<QStringList>("files"); // "missing.mp3" is not created, "folder.mp3" is a folder
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lines"); // the box's text, line by line ("%1" = test folder)
    QTest::addColumn<QStringList>("left");  // the files of the output folder afterwards

    // Reason line shared by the rows where a folder stands where a file is expected.
    const QString reasonFolder = "原因: 这是一个文件夹，不是文件";
    // The blocker is a folder with the cut output's name: the handler answers the replace
    // question, the file still cannot be created, and out is left without files.
    QTest::newRow("cut: output cannot be created")
        << 1 << "Cut_" + kCbr << QStringList { kCbr } << Tr(BatchTexts::CaptionError)
        << QStringList { Tr(BatchTexts::TargetCreateFailed), "文件: %1/out/Cut_" + kCbr, reasonFolder }
        << QStringList {};
    // Needs a non-superuser run; the test skips the row otherwise.
    QTest::newRow("cut: read-only folder")
        << 1 << "<read-only>" << QStringList { kCbr } << Tr(BatchTexts::CaptionError)
        << QStringList { Tr(BatchTexts::TargetCreateFailed), "文件: %1/out/Cut_" + kCbr, "原因: 没有访问权限" }
        << QStringList {};
    // The part box names the part and the reason, has an owner and an icon, and the batch goes
    // on with the next file.
    QTest::newRow("split: part cannot be created")
        << 2 << "1__" + kCbr << QStringList { kCbr, kMpeg2 } << Tr(BatchTexts::CaptionFailed)
        << QStringList { Tr(BatchTexts::TargetCreateFailed), "文件: %1/out/1__" + kCbr, reasonFolder,
                         Tr(BatchTexts::SkippedFile) }
        << QStringList { "1__" + kMpeg2 };
    // The first file never exists; the split reports it, goes on with the second file, and leaves
    // only that file's first part.
    QTest::newRow("split: source missing")
        << 2 << "" << QStringList { "missing.mp3", kMpeg2 } << Tr(BatchTexts::CaptionFailed)
        << QStringList { Tr(BatchTexts::SourceOpenFailed), "文件: %1/missing.mp3", "原因: 文件或文件夹不存在",
                         Tr(BatchTexts::SkippedFile) }
        << QStringList { "1__" + kMpeg2 };
    QTest::newRow("split: source is a folder")
        << 2 << "" << QStringList { "folder.mp3", kMpeg2 } << Tr(BatchTexts::CaptionFailed)
        << QStringList { Tr(BatchTexts::SourceOpenFailed), "文件: %1/folder.mp3", reasonFolder,
                         Tr(BatchTexts::SkippedFile) }
        << QStringList { "1__" + kMpeg2 };
    // A merge that fails on its way names the file and leaves no partial merge.mp3.
    QTest::newRow("merge: source missing")
        << 4 << "" << QStringList { kCbr, "missing.mp3" } << Tr(BatchTexts::CaptionError)
        << QStringList { Tr(BatchTexts::SourceOpenFailed), "文件: %1/missing.mp3", "原因: 文件或文件夹不存在" }
        << QStringList {};
}

void TestBatchFinishing::failureMessages()
{
    QFETCH(int, page);
    QFETCH(QString, blocker);
    QFETCH(QStringList, files);
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, left);

    QTemporaryDir dir;
    QStringList paths;
    for (const QString &f : files) {
        // folder.mp3 becomes a real directory, and missing.mp3 is never written; both are passed
        // by path without being copied from the fixtures.
        if (f == QLatin1String("folder.mp3"))
            QDir().mkpath(dir.filePath(f));
        const bool made = f == QLatin1String("missing.mp3") || f == QLatin1String("folder.mp3");
        paths << (made ? dir.filePath(f) : PutFixture(dir, qPrintable(f)));
    }
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    // QFile on the folder is used only for its permissions; the scope guard restores them even
    // after a failed check, so QTemporaryDir can still remove the folder.
    QFile outFolder(dir.filePath(QStringLiteral("out")));
    const QFile::Permissions writable = outFolder.permissions();
    const auto restore = qScopeGuard([&] { outFolder.setPermissions(writable); });
    if (blocker == QLatin1String("<read-only>")) {
        if (::geteuid() == 0)
            QSKIP("folder permissions do not bind the superuser");
        // Owner read and execute only: the folder can be listed, but no file can be created in it.
        outFolder.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    } else if (!blocker.isEmpty()) {
        // Creates the blocking folder inside out under the name of the first output.
        QDir().mkpath(dir.filePath("out/" + blocker));
    }
    Window w(page);
    QWidget *p = w.Page();
    int run = 0;
    // Fills the chosen page's source and folder, then records which run button to click.
    switch (page) {
    case 1:
        w.dlg.CutRangePage()->SetSource(paths.first());
        Ctl<QLineEdit>(p, IDC_CUT_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
        // The cut runs from the empty start up to one second.
        Ctl<QLineEdit>(p, IDC_CUT_END)->setText(QStringLiteral("00:00:01.00"));
        run = IDC_CUT_RUN;
        break;
    case 2:
        w.dlg.SplitBySizePage()->AddFiles(paths);
        Ctl<QLineEdit>(p, IDC_SIZE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
        Ctl<QSpinBox>(p, IDC_SIZE_SPIN)->setValue(1);
        run = IDC_SIZE_RUN;
        break;
    default:
        w.dlg.MergePage()->AddFiles(paths);
        Ctl<QLineEdit>(p, IDC_MERGE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
        run = IDC_MERGE_RUN;
        break;
    }
    ModalCatcher catcher;
    // A folder standing where an output goes is an existing output: replace it.
    catcher.boxHandler = [](QMessageBox *box) {
        QAbstractButton *replace = ButtonOf(box, BatchTexts::Replace);
        if (replace)
            replace->click();
        return replace != nullptr;
    };
    Click(p, run);
    QList<ModalCatcher::Box> failures;
    QList<ModalCatcher::Box> summaries;
    // The fixed lead of the SplitIncomplete text, up to its first '%'; it tells the closing
    // summary apart from the per-file failure box, which carries the same caption.
    const QString summaryHead = Tr(BatchTexts::SplitIncomplete).section(QLatin1Char('%'), 0, 0);
    for (const ModalCatcher::Box &b : catcher.boxes) {
        // Boxes with any other caption, such as replace questions, are left out of both lists;
        // every box is still checked not to say done.
        if (b.title == caption)
            (b.text.startsWith(summaryHead) ? summaries : failures) << b;
        QVERIFY(b.text != Tr(BatchTexts::CutDone));
    }
    // A split goes on after the failed file and ends with a box that names it.
    QCOMPARE(summaries.size(), page == 2 ? 1 : 0);
    // In each page-2 row the first path is the one that fails, so the summary must name it.
    if (page == 2)
        QVERIFY2(summaries[0].text.contains(paths.first()), qPrintable(summaries[0].text));
    QCOMPARE(failures.size(), 1);
    // The expected lines are joined with newlines, and %1 becomes the test folder's path.
    QCOMPARE(failures[0].text, lines.join('\n').arg(dir.path()));
    QCOMPARE(failures[0].icon, QMessageBox::Critical);
    QVERIFY(!failures[0].ownerless);
    // Lists regular files only, so a blocking folder left in out does not count as output.
    QStringList written = QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files);
    QCOMPARE(written, left);
}

void TestBatchFinishing::writeErrorStopsTheBatch()
{
    // A write that fails (no file may grow beyond 8 KiB, as on a full disk): the message says the
    // operation stopped, and it does: no later file, no done message, no partial output.
    QTemporaryDir dir;
    const QString a = PutFixture(dir, qPrintable(kCbr));
    const QString b = PutFixture(dir, qPrintable(kMpeg2));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with an error instead of killing the
    // test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit {};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    // Restores the old limit and handler even when a check fails, so later tests can write freely.
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
    });
    rlimit limit = oldLimit;
    // Only the soft limit drops to 8192 bytes; any output that grows past that fails on write.
    limit.rlim_cur = 8192;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ModalCatcher catcher;
    // Answers only boxes that offer ReplaceAll; error boxes are left to the catcher.
    catcher.boxHandler = [](QMessageBox *box) {
        QAbstractButton *all = ButtonOf(box, BatchTexts::ReplaceAll);
        if (all)
            all->click();
        return all != nullptr;
    };
    const QString full = Tr(BatchTexts::WriteError) + "\n文件: %1\n原因: 文件太大";
    // Collects the text of every box except replace questions, so each expected list holds only
    // failures and done reports.
    const auto failures = [&catcher] {
        QStringList texts;
        for (const ModalCatcher::Box &box : catcher.boxes) {
            if (box.title != Tr(BatchTexts::CaptionReplace))
                texts << box.text;
        }
        return texts;
    };

    Window w(2);
    w.dlg.SplitBySizePage()->AddFiles({ a, b });
    Ctl<QLineEdit>(w.Page(), IDC_SIZE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
    Ctl<QSpinBox>(w.Page(), IDC_SIZE_SPIN)->setValue(1);
    Click(w.Page(), IDC_SIZE_RUN);
    // Exactly one box, naming the first part, shows that the second file was never started after
    // the error.
    QCOMPARE(failures(), QStringList { full.arg(dir.filePath("out/1__" + kCbr)) });
    QVERIFY(!QFile::exists(dir.filePath("out/1__" + kMpeg2)));
    // The part that failed while being written is gone as well.
    QVERIFY(!QFile::exists(dir.filePath("out/1__" + kCbr)));

    catcher.boxes.clear();
    // Index 0 is the cut page; Page() now returns it.
    w.dlg.Tabs()->setCurrentIndex(0);
    w.dlg.CutRangePage()->SetSource(a);
    Ctl<QLineEdit>(w.Page(), IDC_CUT_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
    Ctl<QLineEdit>(w.Page(), IDC_CUT_END)->setText(QStringLiteral("00:00:01.00"));
    Click(w.Page(), IDC_CUT_RUN);
    QCOMPARE(failures(), QStringList { full.arg(dir.filePath("out/Cut_" + kCbr)) });

    catcher.boxes.clear();
    // Index 3 is the merge page.
    w.dlg.Tabs()->setCurrentIndex(3);
    w.dlg.MergePage()->AddFiles({ a, b });
    Ctl<QLineEdit>(w.Page(), IDC_MERGE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
    Click(w.Page(), IDC_MERGE_RUN);
    QCOMPARE(failures(), QStringList { full.arg(dir.filePath(QStringLiteral("out/merge.mp3"))) });
    // Hidden and system entries count too, so a leftover temporary file from the failed merge
    // would fail the check.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList {});
}

void TestBatchFinishing::freeFormatRefused()
{
    // Free-format frames add no time: a cut or a split by time on such a file is refused with a
    // message naming it, never "done" with an empty output.
    QTemporaryDir dir;
    // The fixture with every bitrate index zeroed, written under a new name.
    const QString free = Put(dir, QStringLiteral("free.mp3"), FreeFormat(Read(Fixture("mpeg1_44k_cbr128_stereo.mp3"))));
    // The refusal text is followed by the file's path on the next line.
    const QString text = Tr(BatchTexts::FreeFormatRefused) + '\n' + free;
    ModalCatcher catcher;
    Window w(1);
    w.dlg.CutRangePage()->SetSource(free);
    Ctl<QLineEdit>(w.Page(), IDC_CUT_FOLDER)->setText(dir.path());
    Ctl<QLineEdit>(w.Page(), IDC_CUT_START)->setText(QStringLiteral("00:00:00.50"));
    Ctl<QLineEdit>(w.Page(), IDC_CUT_END)->setText(QStringLiteral("00:00:01.00"));
    Click(w.Page(), IDC_CUT_RUN);
    // A single box means the refusal came alone, with no done report after it.
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, text);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Cut_free.mp3"))));

    w.dlg.Tabs()->setCurrentIndex(2);
    w.dlg.SplitByTimePage()->AddFiles({ free });
    Ctl<QLineEdit>(w.Page(), IDC_TIME_FOLDER)->setText(dir.path());
    Ctl<QSpinBox>(w.Page(), IDC_TIME_SPIN)->setValue(1);
    Click(w.Page(), IDC_TIME_RUN);
    // Boxes are not cleared between the two runs, so the split's refusal is the second box.
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes[1].text, text);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("1__free.mp3"))));
}

void TestBatchFinishing::progressResetsAtEveryJob()
{
    QTemporaryDir dir;
    const QString a = PutFixture(dir, qPrintable(kCbr));
    ModalCatcher catcher;
    Window w(2);
    auto *progress = Ctl<QProgressBar>(w.Page(), IDC_SIZE_PROGRESS);
    w.dlg.SplitBySizePage()->AddFiles({ a });
    Ctl<QLineEdit>(w.Page(), IDC_SIZE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
    Ctl<QSpinBox>(w.Page(), IDC_SIZE_SPIN)->setValue(1);
    Click(w.Page(), IDC_SIZE_RUN);
    // A finished job leaves the bar full.
    QCOMPARE(progress->value(), progress->maximum());
    Ctl<QSpinBox>(w.Page(), IDC_SIZE_SPIN)->setValue(0);
    Click(w.Page(), IDC_SIZE_RUN);
    // A part size of 0 is refused, and the bar goes back to its minimum instead of keeping the
    // last job's full state.
    QCOMPARE(catcher.boxes.last().text, Tr(BatchTexts::SplitSizeZero));
    QCOMPARE(progress->value(), progress->minimum());
}

void TestBatchFinishing::replaceQuestion()
{
    QTemporaryDir dir;
    const QString a = PutFixture(dir, qPrintable(kCbr));
    const QString b = PutFixture(dir, qPrintable(kMpeg2));
    const QString out = dir.filePath(QStringLiteral("out"));
    ModalCatcher catcher;
    // Read by reference inside the handler, so changing it picks the answer for the next run.
    const char *answer = BatchTexts::Skip;
    // Answers only replace questions; the done box that follows a replace is left to the catcher.
    catcher.boxHandler = [&answer](QMessageBox *box) {
        QAbstractButton *button = ButtonOf(box, answer);
        if (button && box->windowTitle() == Tr(BatchTexts::CaptionReplace))
            button->click();
        return button != nullptr && box->windowTitle() == Tr(BatchTexts::CaptionReplace);
    };
    const auto questions = [&catcher] {
        int n = 0;
        for (const ModalCatcher::Box &box : catcher.boxes)
            n += box.title == Tr(BatchTexts::CaptionReplace);
        return n;
    };
    Window w(1);
    w.dlg.CutRangePage()->SetSource(a);
    Ctl<QLineEdit>(w.Page(), IDC_CUT_FOLDER)->setText(out);
    Ctl<QLineEdit>(w.Page(), IDC_CUT_END)->setText(QStringLiteral("00:00:01.00"));
    Click(w.Page(), IDC_CUT_RUN);
    // The first cut finds no file at the output path, so no question is asked.
    QCOMPARE(questions(), 0);
    const QString cut = out + "/Cut_" + kCbr;
    const QByteArray first = Read(cut);
    QVERIFY(!first.isEmpty());
    // Overwrites the output with known bytes, so skip and replace give visibly different results.
    Put(dir, "out/Cut_" + kCbr, "old");

    // "跳过": the file stays as it was and nothing is reported done.
    catcher.boxes.clear();
    Click(w.Page(), IDC_CUT_RUN);
    // Answering Skip leaves the question as the only box, with no done report.
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, Tr(BatchTexts::ReplaceQuestion) + '\n' + cut);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Question);
    QCOMPARE(catcher.boxes[0].title, Tr(BatchTexts::CaptionReplace));
    QCOMPARE(Read(cut), QByteArray("old"));
    // "替换"
    answer = BatchTexts::Replace;
    Click(w.Page(), IDC_CUT_RUN);
    // Boxes were last cleared before the Skip run, so two questions are counted: the one answered
    // Skip and the one answered Replace.
    QCOMPARE(questions(), 2);
    // The replaced file matches the first cut byte for byte.
    QCOMPARE(Read(cut), first);

    // A split asks once per file; "全部替换" answers for the rest of the job.
    w.dlg.Tabs()->setCurrentIndex(1);
    w.dlg.SplitBySizePage()->AddFiles({ a, b });
    Ctl<QLineEdit>(w.Page(), IDC_SIZE_FOLDER)->setText(out);
    Ctl<QSpinBox>(w.Page(), IDC_SIZE_SPIN)->setValue(1);
    Put(dir, "out/1__" + kCbr, "old");
    Put(dir, "out/1__" + kMpeg2, "old");
    catcher.boxes.clear();
    answer = BatchTexts::ReplaceAll;
    Click(w.Page(), IDC_SIZE_RUN);
    // Both parts exist, yet only one question is asked: ReplaceAll also answers for the second
    // file.
    QCOMPARE(questions(), 1);
    // Comparing the part with the whole source shows this fixture fits in a single part at this
    // size.
    QCOMPARE(Read(out + "/1__" + kMpeg2), Read(b));

    // Asking switched off: replaced without a question.
    w.dlg.Settings()->SetAskBeforeReplace(false);
    catcher.boxes.clear();
    Put(dir, "out/1__" + kMpeg2, "old");
    Click(w.Page(), IDC_SIZE_RUN);
    QCOMPARE(questions(), 0);
    QCOMPARE(Read(out + "/1__" + kMpeg2), Read(b));
    // The setting is stored, so it is switched back for the later tests.
    w.dlg.Settings()->SetAskBeforeReplace(true);
}

void TestBatchFinishing::doneReportOpensFolder()
{
    QTemporaryDir dir;
    const QString a = PutFixture(dir, qPrintable(kCbr));
    const QString out = dir.filePath(QStringLiteral("out"));
    ModalCatcher catcher;
    bool removeFirst = false;
    // Presses Open folder on the done box; when removeFirst is set it deletes the output folder
    // first, so the open fails.
    catcher.boxHandler = [&](QMessageBox *box) {
        QAbstractButton *open = ButtonOf(box, BatchTexts::OpenFolder);
        if (!open)
            return false;
        if (removeFirst)
            QDir(out).removeRecursively();
        open->click();
        return true;
    };
    UrlCatcher urls;
    // File URLs now reach urls.open instead of a desktop handler.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    Window w(4);
    w.dlg.Settings()->SetAskBeforeReplace(false);   // the same merge.mp3 is written three times
    // The same file twice makes one merge.mp3, which counts as one written file.
    w.dlg.MergePage()->AddFiles({ a, a });
    Ctl<QLineEdit>(w.Page(), IDC_MERGE_FOLDER)->setText(out);
    Click(w.Page(), IDC_MERGE_RUN);
    QCOMPARE(catcher.boxes.size(), 1);
    // A detailed done report has three lines: done, the count of files written, and the folder.
    QCOMPARE(catcher.boxes[0].text, Tr(BatchTexts::MergeDone) + '\n' + Tr(BatchTexts::FilesWritten).arg(1) + '\n' + out);
    QCOMPARE(urls.urls, QList<QUrl> { QUrl::fromLocalFile(out) });

    // A folder that cannot be opened gives a message naming it.
    removeFirst = true;
    Click(w.Page(), IDC_MERGE_RUN);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Three boxes: the first run's done report, the second run's done report, and the open
    // failure.
    QCOMPARE(catcher.boxes.size(), 3);
    QCOMPARE(catcher.boxes[2].text, Tr(BatchTexts::OpenFolderFailed) + '\n' + out);
    QCOMPARE(catcher.boxes[2].icon, QMessageBox::Critical);
    // Still one URL: a folder that no longer exists is never handed to the URL handler.
    QCOMPARE(urls.urls.size(), 1);

    // Details off: the plain done message.
    w.dlg.Settings()->SetReportDetails(false);
    catcher.boxes.clear();
    Click(w.Page(), IDC_MERGE_RUN);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, Tr(BatchTexts::MergeDone));
    w.dlg.Settings()->SetReportDetails(true);
    w.dlg.Settings()->SetAskBeforeReplace(true);
}

void TestBatchFinishing::foldersRemembered()
{
    // Pairs of page number, counted from 1, and the id of that page's folder box.
    const QList<QPair<int, int>> boxes { { 1, IDC_CUT_FOLDER }, { 2, IDC_SIZE_FOLDER }, { 3, IDC_TIME_FOLDER },
                                         { 4, IDC_MERGE_FOLDER } };
    {
        // Each block builds a new dialog, so the next block sees only what the one before it left
        // in the settings.
        CBatchCutterDlg dlg;
        for (const auto &b : boxes)
            Ctl<QLineEdit>(dlg.Tabs()->Page(b.first - 1), b.second)->setText(QStringLiteral("/music/%1").arg(b.first));
    }
    {
        CBatchCutterDlg dlg;
        for (const auto &b : boxes)
            QCOMPARE(Ctl<QLineEdit>(dlg.Tabs()->Page(b.first - 1), b.second)->text(), QStringLiteral("/music/%1").arg(b.first));
        // The options button's menu switches the stored options.
        const QList<QAction *> options = Ctl<QPushButton>(&dlg, IDC_MAIN_OPTIONS)->menu()->actions();
        // Three options, all on at first; index 1 is remembering folders.
        QCOMPARE(options.size(), 3);
        QCOMPARE(options[1]->text(), Tr(BatchTexts::OptionRememberFolders));
        QVERIFY(options[0]->isChecked() && options[1]->isChecked() && options[2]->isChecked());
        // Triggering the checked action turns remembering off in the stored settings.
        options[1]->trigger();
        QVERIFY(!dlg.Settings()->RememberFolders());
    }
    {
        CBatchCutterDlg dlg;
        // With remembering off, a new dialog restores no folder.
        for (const auto &b : boxes)
            QCOMPARE(Ctl<QLineEdit>(dlg.Tabs()->Page(b.first - 1), b.second)->text(), QString());
        // Switched back on for the later tests.
        dlg.Settings()->SetRememberFolders(true);
    }
}

void TestBatchFinishing::cancelLongJob()
{
    // The job's button cancels: pressed while the first file is copied, it stops the job, the
    // unfinished part is deleted and no later file is split. Meanwhile the bar names the file.
    QTemporaryDir dir;
    // A valid frame header followed by 3 MiB of filler is taken as audio, and copying it takes
    // long enough to cancel midway.
    const QString big = Put(dir, QStringLiteral("big.mp3"),
                            QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(3 * 1048576, 'x'));
    const QString small = PutFixture(dir, qPrintable(kCbr));
    ModalCatcher catcher;
    Window w(2);
    auto *progress = Ctl<QProgressBar>(w.Page(), IDC_SIZE_PROGRESS);
    auto *run = Ctl<QPushButton>(w.Page(), IDC_SIZE_RUN);
    w.dlg.SplitBySizePage()->AddFiles({ big, small });
    Ctl<QLineEdit>(w.Page(), IDC_SIZE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
    Ctl<QSpinBox>(w.Page(), IDC_SIZE_SPIN)->setValue(2);
    QString shown, buttonText;
    bool addEnabled = true;
    // The zero timer fires inside the event loop the job runs in, because Click returns only after
    // the job ends; it reads the bar, the button and Add mid-job, then clicks run again, which at
    // that point cancels.
    QTimer::singleShot(0, run, [&] {
        shown = progress->text();
        buttonText = run->text();
        addEnabled = Ctl<QPushButton>(w.Page(), IDC_SIZE_ADD)->isEnabled();
        QTest::mouseClick(run, Qt::LeftButton);
    });
    Click(w.Page(), IDC_SIZE_RUN);
    // During the job the bar text begins with the file counter.
    QVERIFY2(shown.startsWith(QStringLiteral("第 1/2 个文件")), qPrintable(shown));
    QCOMPARE(buttonText, Tr(BatchTexts::CancelJob));
    QVERIFY(!addEnabled);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, Tr(BatchTexts::Cancelled));
    // No file is left: the unfinished part is deleted, and the small file is never split.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList {});
    // Once the job ends, the button shows its start text again.
    QCOMPARE(run->text(), QStringLiteral("开始切割"));
    QVERIFY(Ctl<QPushButton>(w.Page(), IDC_SIZE_ADD)->isEnabled());

    // The same for a merge: no merge.mp3 is left.
    w.dlg.Tabs()->setCurrentIndex(3);
    w.dlg.MergePage()->AddFiles({ big, small });
    Ctl<QLineEdit>(w.Page(), IDC_MERGE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
    auto *mergeRun = Ctl<QPushButton>(w.Page(), IDC_MERGE_RUN);
    auto *mergeProgress = Ctl<QProgressBar>(w.Page(), IDC_MERGE_PROGRESS);
    QTimer::singleShot(0, mergeRun, [&] {
        shown = mergeProgress->text();
        QTest::mouseClick(mergeRun, Qt::LeftButton);
    });
    Click(w.Page(), IDC_MERGE_RUN);
    QVERIFY2(shown.startsWith(QStringLiteral("第 1/2 个文件")), qPrintable(shown));
    // Boxes are not cleared, so the merge's cancel message is the second box.
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes[1].text, Tr(BatchTexts::Cancelled));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList {});
}

void TestBatchFinishing::playerStates()
{
    // Playing needs a sound device (scripts/with-pulse.sh); without one Play is refused.
    if (!CWaveOut::DeviceAvailable()) {
        // Under CI=true a missing device fails the test instead of skipping it.
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("no sound output device (run the tests inside scripts/with-pulse.sh)");
        QSKIP("no sound output device");
    }
    QTemporaryDir dir;
    const QString a = PutFixture(dir, qPrintable(kCbr));
    Window w(1);
    CCutRangePage *page = w.dlg.CutRangePage();
    auto *play = Ctl<QPushButton>(page, IDC_CUT_PLAY);
    auto *pause = Ctl<QPushButton>(page, IDC_CUT_PAUSE);
    auto *slider = Ctl<QSlider>(page, IDC_CUT_SLIDER);
    auto *time = Ctl<QLabel>(page, IDC_CUT_TIME);
    auto *start = Ctl<QLineEdit>(page, IDC_CUT_START);
    page->SetSource(a);
    // Polled until the length label shows the fixture's length of 1.54 s.
    QTRY_COMPARE(Ctl<QLabel>(page, IDC_CUT_LENGTH)->text(), QStringLiteral("长度: 00:00:01.54"));
    Click(page, IDC_CUT_PLAY);
    Click(page, IDC_CUT_STOP);
    // After play and then stop, Play is on, Pause is off, and the slider can be used.
    QVERIFY(play->isEnabled() && !pause->isEnabled() && slider->isEnabled());

    // A click on the groove puts the handle there (not one page further); the time text follows
    // the handle while it is held, and "开始时间" takes that time.
    const QPoint at(slider->width() * 4 / 5, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    QVERIFY2(slider->value() > 100, qPrintable(QString::number(slider->value())));
    QCOMPARE(time->text(), QString::fromStdString(CTimeText::FromMilliseconds(uint64_t(slider->value()) * 10)));
    QTest::mouseMove(slider, QPoint(slider->width() / 2, slider->height() / 2));
    // Dragged to the middle while held, the value drops below 100, and the label follows.
    QVERIFY(slider->value() < 100);
    QCOMPARE(time->text(), QString::fromStdString(CTimeText::FromMilliseconds(uint64_t(slider->value()) * 10)));
    // Taking the start while the handle is held copies the time the label shows.
    Click(page, IDC_CUT_TAKE_START);
    QCOMPARE(start->text(), time->text());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    // Releasing the handle starts playback from there, which turns Play off.
    QTRY_VERIFY(!play->isEnabled());   // letting go plays from there

    // Stop: the time reads 0, "开始时间" takes 0, Pause is off.
    Click(page, IDC_CUT_STOP);
    QCOMPARE(time->text(), QStringLiteral("00:00:00.00"));
    Click(page, IDC_CUT_TAKE_START);
    QCOMPARE(start->text(), QStringLiteral("00:00:00.00"));
    QVERIFY(!pause->isEnabled());
}

void TestBatchFinishing::cutPageChecksTimes()
{
    QTemporaryDir dir;
    const QString a = PutFixture(dir, qPrintable(kCbr));
    ModalCatcher catcher;
    Window w(1);
    w.dlg.CutRangePage()->SetSource(a);
    Ctl<QLineEdit>(w.Page(), IDC_CUT_FOLDER)->setText(dir.path());
    // Sets both times, clears old boxes and runs; it returns the one box's text, or the box count,
    // so a wrong count shows in the failure message.
    const auto cut = [&](const QString &start, const QString &end) {
        Ctl<QLineEdit>(w.Page(), IDC_CUT_START)->setText(start);
        Ctl<QLineEdit>(w.Page(), IDC_CUT_END)->setText(end);
        catcher.boxes.clear();
        Click(w.Page(), IDC_CUT_RUN);
        return catcher.boxes.size() == 1 ? catcher.boxes[0].text : QStringLiteral("<%1 boxes>").arg(catcher.boxes.size());
    };
    // An unreadable time is named on the line after the message.
    QCOMPARE(cut(QStringLiteral("abc"), QStringLiteral("1")), Tr(BatchTexts::TimeInvalid) + QStringLiteral("\nabc"));
    // Equal start and end times are refused.
    QCOMPARE(cut(QStringLiteral("0:01"), QStringLiteral("0:01")), Tr(BatchTexts::StartNotBeforeEnd));
    // A start past the 1.54 s length is refused with the length and the source path.
    QCOMPARE(cut(QStringLiteral("0:05"), QStringLiteral("0:06")),
             Tr(BatchTexts::StartBeyondLength).arg(QStringLiteral("00:00:01.54")) + '\n' + a);
    QVERIFY(!QFile::exists(dir.filePath("Cut_" + kCbr)));
    // "0:00.5" to "1" is read as 0.5 s to 1 s: a third of the file.
    QVERIFY(cut(QStringLiteral("0:00.5"), QStringLiteral("1")).startsWith(Tr(BatchTexts::CutDone)));
    // Half a second of a 1.54 s CBR file stays well under 10000 bytes.
    QVERIFY(QFileInfo(dir.filePath("Cut_" + kCbr)).size() < 10000);
}

void TestBatchFinishing::keyboard()
{
    QTemporaryDir dir;
    const QString a = PutFixture(dir, qPrintable(kCbr));
    ModalCatcher catcher;
    Window w(1);
    // Enter in a time, folder or count box opens no chooser.
    const QList<QPair<int, int>> boxes { { 1, IDC_CUT_START }, { 1, IDC_CUT_FOLDER }, { 2, IDC_SIZE_FOLDER },
                                         { 3, IDC_TIME_FOLDER }, { 4, IDC_MERGE_FOLDER } };
    for (const auto &b : boxes) {
        w.dlg.Tabs()->setCurrentIndex(b.first - 1);
        auto *box = Ctl<QLineEdit>(w.Page(), b.second);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    }
    w.dlg.Tabs()->setCurrentIndex(2);
    auto *spin = Ctl<QSpinBox>(w.Page(), IDC_TIME_SPIN);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Enter);
    // Neither Return in the line edits nor Enter in the spin box opened a file or folder chooser.
    QCOMPARE(catcher.dialogs, QStringList {});

    // Delete removes the selected rows.
    w.dlg.Tabs()->setCurrentIndex(1);
    // The same file added three times gives three rows; rows 1 and 2 are then selected and
    // deleted.
    w.dlg.SplitBySizePage()->AddFiles({ a, a, a });
    auto *list = Ctl<QTreeWidget>(w.Page(), IDC_FILE_LIST);
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->topLevelItemCount(), 1);

    // Esc asks before closing while a list holds files: "否" keeps the window, "是" closes it.
    bool yes = false;
    // Answers the exit question with Yes or No, depending on yes.
    catcher.boxHandler = [&yes](QMessageBox *box) {
        QAbstractButton *b = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
        if (b)
            b->click();
        return b != nullptr;
    };
    QTest::keyClick(&w.dlg, Qt::Key_Escape);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, Tr(BatchTexts::ExitQuestion));
    QVERIFY(w.dlg.isVisible());
    yes = true;
    QTest::keyClick(&w.dlg, Qt::Key_Escape);
    QVERIFY(!w.dlg.isVisible());
    // Closing with Esc ends the dialog as rejected.
    QCOMPARE(w.dlg.result(), int(QDialog::Rejected));

    // Empty lists: Esc closes at once.
    Window empty(1);
    catcher.boxes.clear();
    QTest::keyClick(&empty.dlg, Qt::Key_Escape);
    QVERIFY(!empty.dlg.isVisible());
    QCOMPARE(catcher.boxes.size(), 0);
}

void TestBatchFinishing::dropAndGrow()
{
    QTemporaryDir dir;
    const QString a = PutFixture(dir, qPrintable(kCbr));
    const QString b = PutFixture(dir, qPrintable(kMpeg2));
    Window w(4);
    // Waits until the window is shown, so the geometries compared below are real.
    QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
    auto *list = Ctl<QTreeWidget>(w.Page(), IDC_FILE_LIST);

    // Files dropped onto a list are added in the order of the drop.
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(b), QUrl::fromLocalFile(a) });
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    // The list view must accept the drag for the drop to be delivered.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    QCOMPARE(list->topLevelItemCount(), 2);
    // The first dropped URL comes first, so the drop order is kept rather than sorted.
    QCOMPARE(list->topLevelItem(0)->text(0), b);

    // The window grows, and the list with it; the controls below and beside it follow.
    QVERIFY(w.dlg.maximumWidth() > w.dlg.minimumWidth());
    auto *run = Ctl<QPushButton>(w.Page(), IDC_MERGE_RUN);
    auto *add = Ctl<QPushButton>(w.Page(), IDC_MERGE_ADD);
    const QRect listBefore = list->geometry(), runBefore = run->geometry(), addBefore = add->geometry();
    w.dlg.resize(w.dlg.size() + QSize(200, 120));
    // The list takes all the added width and height; the run button moves down by the extra
    // height, and Add moves right by the extra width.
    QTRY_COMPARE(list->geometry().size(), listBefore.size() + QSize(200, 120));
    QCOMPARE(run->geometry(), runBefore.translated(0, 120));
    QCOMPARE(add->geometry(), addBefore.translated(200, 0));
    // The columns fit within the viewport, with no horizontal scrolling, and the first column
    // stays wide.
    QVERIFY(list->columnWidth(0) + list->columnWidth(1) <= list->viewport()->width());
    QVERIFY(list->columnWidth(0) > 350);
}

int main(int argc, char *argv[])
{
    // Settings and the file dialogs' memory live in a folder of the test's own.
    QTemporaryDir config;
    // Set before QApplication exists, so settings and the file dialogs' memory land in the
    // temporary folder, which is removed when main returns.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    // These tests hold the proportional engine; the frame-accurate mode has tst_BatchFrameMode.
    CBatchSettings().SetFrameAccurate(false);
    TestBatchFinishing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BatchFinishing.moc"
