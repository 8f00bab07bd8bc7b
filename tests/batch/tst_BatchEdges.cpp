// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's window at its edges, on its real widgets (offscreen): a file the preview cannot play
// is refused with a message naming it and the page stays stopped; Esc closes the completion box;
// the title bar's close button asks as Esc does; the split pages' part sizes come back; the
// frame-accurate jobs show "第 x/y 个文件 n%" as the proportional ones do; sizes read
// "22.89 MB". No sound server is reachable here (see main), so playing always fails.
#include "BatchTexts.h"
#include "CBatchCutterDlg.h"
#include "CBatchCutterApp.h"
#include "CBatchSettings.h"
#include "CCutRangePage.h"
#include "CFileMeasurer.h"
#include "CFrameProgressSink.h"
#include "CMergePage.h"
#include "CFrameTimeline.h"
#include "CMp3File.h"
#include "CPageSink.h"
#include "CPageTabCtrl.h"
#include "CPreviewPlayer.h"
#include "CRowTexts.h"
#include "CSplitBySizePage.h"
#include "CSplitByTimePage.h"
#include "ModalCatcher.h"
#include "WindowTestTools.h"
#include "resource.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

namespace {

const char *kCbr = "mpeg1_44k_cbr128_stereo.mp3";

QString States(QWidget *page)
{
    const auto on = [page](int id) { return QString::number(int(Ctl<QWidget>(page, id)->isEnabled())); };
    return on(IDC_CUT_PLAY) + on(IDC_CUT_PAUSE) + on(IDC_CUT_STOP) + on(IDC_CUT_SLIDER);
}

// Records the text a progress bar shows each time it is painted.
class ShownTexts final : public QObject
{
public:
    explicit ShownTexts(QProgressBar *bar) : m_bar(bar) { bar->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar && event->type() == QEvent::Paint && m_bar->isTextVisible())
            texts << m_bar->text();
        return false;
    }

private:
    QProgressBar *m_bar;
};

// The CBR fixture (MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no tags) with every header's bitrate
// index set to 0: a free-format stream.
QByteArray FreeFormatCbr()
{
    QFile f(Fixture(kCbr));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    QByteArray bytes = f.readAll();
    qsizetype pos = 0;
    while (pos + 4 <= bytes.size() && uint8_t(bytes[pos]) == 0xFF) {
        const int padding = (uint8_t(bytes[pos + 2]) >> 1) & 1;
        bytes[pos + 2] = char(uint8_t(bytes[pos + 2]) & 0x0F);
        pos += 144 * 128000 / 44100 + padding;
    }
    return bytes;
}

} // namespace

class TestBatchEdges final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unplayableFileIsRefused_data();
    void unplayableFileIsRefused();
    void escClosesTheCompletionBox();
    void closeButtonAsksLikeEsc_data();
    void closeButtonAsksLikeEsc();
    void partSizesAreRemembered();
    void frameModeShowsFileProgress_data();
    void frameModeShowsFileProgress();
    void progressPointOfWeightedFiles_data();
    void progressPointOfWeightedFiles();
    void sizeTexts_data();
    void sizeTexts();
    void screenshots();
};

void TestBatchEdges::initTestCase()
{
    QVERIFY(CBatchCutterApp::InstallChineseTranslation(*QCoreApplication::instance()));
}

void TestBatchEdges::unplayableFileIsRefused_data()
{
    QTest::addColumn<QString>("name");       // "" for a file that does not exist
    QTest::addColumn<QByteArray>("bytes");    // empty: the fixture
    QTest::addColumn<bool>("beforeOpen");     // Play pressed before the file was scanned
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("states");      // Play, Pause, Stop, slider afterwards
    const QByteArray garbage(3000, 'x');
    const QString noFrames = QStringLiteral("文件中没有找到MP3帧。");
    const QString noDevice = QStringLiteral("没有可用的声音输出设备。");
    QTest::newRow("no frames") << "none.mp3" << garbage << false << noFrames << "1000";
    QTest::newRow("no frames, play while opening") << "none.mp3" << garbage << true << noFrames << "1001";
    QTest::newRow("missing") << "" << QByteArray() << false << QString() << "1000";
    // Playable where the file's index holds the free-format frames (then refused here for the
    // missing device); refused by name where it does not.
    const QByteArray free = FreeFormatCbr();
    QTemporaryFile probe;
    if (!probe.open() || probe.write(free) != free.size() || !probe.flush())
        qFatal("cannot write a probe file");
    CMp3File indexed(probe.fileName().toStdString());
    indexed.Scan();
    const CFrameTimeline frames(indexed);
    const bool held = indexed.Count() > 0 && !frames.Empty() && indexed.Frame(0)->FrameStart() == frames.Offset(0);
    const QString freeReason = held ? noDevice : QStringLiteral("自由格式(free format)的文件不能试听。");
    QTest::newRow("free format") << "free.mp3" << free << false << freeReason << "1000";
    QTest::newRow("no sound device") << kCbr << QByteArray() << false << noDevice << "1000";
    QTest::newRow("no sound device, play while opening") << kCbr << QByteArray() << true << noDevice << "1001";
}

void TestBatchEdges::unplayableFileIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, beforeOpen);
    QFETCH(QString, reason);
    QFETCH(QString, states);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("gone.mp3"));
    if (!name.isEmpty())
        path = bytes.isEmpty() ? PutFixture(dir, qPrintable(name)) : Put(dir, name, bytes);
    ModalCatcher catcher;
    CCutRangePage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SetSource(path);
    CPreviewPlayer *player = page.Player();
    QVERIFY(player);
    if (!beforeOpen)
        QTRY_VERIFY(!player->Opening());
    // A click's signal, without the events that would deliver the scan's result first.
    Ctl<QPushButton>(&page, IDC_CUT_PLAY)->click();
    QTRY_COMPARE(catcher.boxes.size(), 1);
    const QString text = catcher.boxes[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("无法试听文件 %1：").arg(QDir::toNativeSeparators(path))), qPrintable(text));
    if (!reason.isEmpty())
        QVERIFY2(text.endsWith(reason), qPrintable(text));
    QCOMPARE(catcher.boxes[0].title, QString::fromUtf8(BatchTexts::CaptionError));
    QCOMPARE(States(&page), states);
    QVERIFY(!page.TimerRunning() && !player->IsPlaying() && !player->WavePlayer());
    QCOMPARE(Ctl<QLabel>(&page, IDC_CUT_TIME)->text(), QStringLiteral("00:00:00.00"));
    // Asked again, the same answer at once.
    Ctl<QPushButton>(&page, IDC_CUT_PLAY)->click();
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes[1].text, text);
    QCOMPARE(States(&page), states);
}

void TestBatchEdges::escClosesTheCompletionBox()
{
    // The done report has two buttons (OK, "打开文件夹"); Esc closes it like OK.
    QTemporaryDir dir;
    const QString a = PutFixture(dir, kCbr);
    CBatchCutterDlg dlg;
    dlg.FrameAccurateBox()->setChecked(false);
    dlg.show();
    dlg.Tabs()->setCurrentIndex(3);
    dlg.MergePage()->AddFiles({ a, a });
    Ctl<QLineEdit>(dlg.MergePage(), IDC_MERGE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
    ModalCatcher catcher;
    int seen = 0;
    catcher.boxHandler = [&seen](QMessageBox *box) {
        if (box->windowTitle() != QString::fromUtf8(BatchTexts::CaptionDone))
            return false;
        // Seen again: Esc left it open; OK ends the test's wait.
        if (++seen > 1)
            return false;
        QTest::keyClick(box, Qt::Key_Escape);
        return true;
    };
    Click(dlg.MergePage(), IDC_MERGE_RUN);
    QCOMPARE(seen, 1);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(catcher.boxes[0].text.startsWith(QString::fromUtf8(BatchTexts::MergeDone)));
}

void TestBatchEdges::closeButtonAsksLikeEsc_data()
{
    QTest::addColumn<int>("page");      // 0: no list holds files
    QTest::addColumn<bool>("answer");   // 是 / 否
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("empty lists close at once") << 0 << true << false << true;
    QTest::newRow("split by size, 否 keeps the window") << 1 << false << true << false;
    QTest::newRow("split by time, 是 closes") << 2 << true << true << true;
    QTest::newRow("merge, 否 keeps the window") << 3 << false << true << false;
}

void TestBatchEdges::closeButtonAsksLikeEsc()
{
    QFETCH(int, page);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QTemporaryDir dir;
    const QString a = PutFixture(dir, kCbr);
    CBatchCutterDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    if (page == 1)
        dlg.SplitBySizePage()->AddFiles({ a });
    else if (page == 2)
        dlg.SplitByTimePage()->AddFiles({ a });
    else if (page == 3)
        dlg.MergePage()->AddFiles({ a });
    ModalCatcher catcher;
    catcher.boxHandler = [answer](QMessageBox *box) {
        QAbstractButton *b = box->button(answer ? QMessageBox::Yes : QMessageBox::No);
        if (b)
            b->click();
        return b != nullptr;
    };
    // What the title bar's ✕ sends.
    dlg.close();
    QCOMPARE(catcher.boxes.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(catcher.boxes[0].text, QString::fromUtf8(BatchTexts::ExitQuestion));
    QCOMPARE(dlg.isVisible(), !closed);
    if (closed)
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestBatchEdges::partSizesAreRemembered()
{
    // A fresh profile starts at 0 MB and 0 s as ever; what the user set comes back next time.
    {
        CBatchCutterDlg dlg;
        auto *megabytes = Ctl<QSpinBox>(dlg.SplitBySizePage(), IDC_SIZE_SPIN);
        auto *seconds = Ctl<QSpinBox>(dlg.SplitByTimePage(), IDC_TIME_SPIN);
        QCOMPARE(megabytes->value(), 0);
        QCOMPARE(seconds->value(), 0);
        QCOMPARE(Ctl<QLineEdit>(dlg.SplitByTimePage(), IDC_TIME_LENGTH)->text(), QStringLiteral("60"));
        megabytes->setValue(7);
        seconds->setValue(45);
        Ctl<QLineEdit>(dlg.SplitByTimePage(), IDC_TIME_LENGTH)->setText(QStringLiteral("2:30"));
    }
    CBatchCutterDlg dlg;
    QCOMPARE(Ctl<QSpinBox>(dlg.SplitBySizePage(), IDC_SIZE_SPIN)->value(), 7);
    QCOMPARE(Ctl<QLineEdit>(dlg.SplitBySizePage(), IDC_SIZE_COUNT)->text(), QStringLiteral("7"));
    QCOMPARE(Ctl<QSpinBox>(dlg.SplitByTimePage(), IDC_TIME_SPIN)->value(), 45);
    QCOMPARE(Ctl<QLineEdit>(dlg.SplitByTimePage(), IDC_TIME_LENGTH)->text(), QStringLiteral("2:30"));
    // The remembered size splits without the zero message.
    QTemporaryDir dir;
    const QString a = PutFixture(dir, kCbr);
    dlg.show();
    dlg.Tabs()->setCurrentIndex(1);
    dlg.SplitBySizePage()->AddFiles({ a });
    Ctl<QLineEdit>(dlg.SplitBySizePage(), IDC_SIZE_FOLDER)->setText(dir.filePath(QStringLiteral("out")));
    ModalCatcher catcher;
    Click(dlg.SplitBySizePage(), IDC_SIZE_RUN);
    QVERIFY(!catcher.boxes.isEmpty());
    QCOMPARE(catcher.boxes.last().title, QString::fromUtf8(BatchTexts::CaptionDone));
    // Back to the fresh values for the tests after this one.
    Ctl<QSpinBox>(dlg.SplitBySizePage(), IDC_SIZE_SPIN)->setValue(0);
    Ctl<QSpinBox>(dlg.SplitByTimePage(), IDC_TIME_SPIN)->setValue(0);
    Ctl<QLineEdit>(dlg.SplitByTimePage(), IDC_TIME_LENGTH)->setText(QStringLiteral("60"));
}

void TestBatchEdges::frameModeShowsFileProgress_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("files");
    QTest::newRow("cut") << 0 << 1;
    QTest::newRow("split by time") << 2 << 2;
    QTest::newRow("merge") << 3 << 3;
}

void TestBatchEdges::frameModeShowsFileProgress()
{
    // The frame-accurate jobs show the file and its percentage on the bar, as the proportional
    // ones do; the bar ends at the last file, 100%.
    QFETCH(int, page);
    QFETCH(int, files);
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        paths << dir.filePath(QStringLiteral("in%1.mp3").arg(i));
        QVERIFY(QFile::copy(Fixture(kCbr), paths.last()));
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    CBatchCutterDlg dlg;
    dlg.FrameAccurateBox()->setChecked(true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.Tabs()->setCurrentIndex(page);
    QWidget *shown = dlg.Tabs()->widget(page);
    QProgressBar *bar = nullptr;
    int run = 0;
    if (page == 0) {
        dlg.CutRangePage()->SetSource(paths[0]);
        Ctl<QLineEdit>(shown, IDC_CUT_FOLDER)->setText(out);
        Ctl<QLineEdit>(shown, IDC_CUT_START)->setText(QStringLiteral("0"));
        Ctl<QLineEdit>(shown, IDC_CUT_END)->setText(QStringLiteral("1"));
        bar = Ctl<QProgressBar>(shown, IDC_CUT_PROGRESS);
        run = IDC_CUT_RUN;
    } else if (page == 2) {
        dlg.SplitByTimePage()->AddFiles(paths);
        Ctl<QRadioButton>(shown, IDC_TIME_BY_LENGTH)->setChecked(true);
        Ctl<QLineEdit>(shown, IDC_TIME_LENGTH)->setText(QStringLiteral("1"));
        Ctl<QLineEdit>(shown, IDC_TIME_FOLDER)->setText(out);
        bar = Ctl<QProgressBar>(shown, IDC_TIME_PROGRESS);
        run = IDC_TIME_RUN;
    } else {
        dlg.MergePage()->AddFiles(paths);
        Ctl<QLineEdit>(shown, IDC_MERGE_FOLDER)->setText(out);
        bar = Ctl<QProgressBar>(shown, IDC_MERGE_PROGRESS);
        run = IDC_MERGE_RUN;
    }
    ShownTexts texts(bar);
    ModalCatcher catcher;
    Click(shown, run);
    QVERIFY(!catcher.boxes.isEmpty());
    QCOMPARE(catcher.boxes.last().title, QString::fromUtf8(BatchTexts::CaptionDone));
    QCOMPARE(bar->format(), QString::fromUtf8(BatchTexts::FileOfFiles).arg(files).arg(files).arg(100));
    QCOMPARE(bar->value(), bar->maximum());
    // Every text shown on the way names a file of this job, in order.
    const QRegularExpression form(QStringLiteral("^第 (\\d+)/%1 个文件  (\\d+)%$").arg(files));
    int file = 1;
    for (const QString &t : std::as_const(texts.texts)) {
        const QRegularExpressionMatch m = form.match(t);
        QVERIFY2(m.hasMatch(), qPrintable(t));
        QVERIFY2(m.captured(1).toInt() >= file && m.captured(1).toInt() <= files, qPrintable(t));
        file = m.captured(1).toInt();
    }
}

void TestBatchEdges::progressPointOfWeightedFiles_data()
{
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("file");
    QTest::addColumn<double>("within");
    QTest::newRow("one file") << QList<int> {} << 0.25 << 0 << 0.25;
    QTest::newRow("two equal, first half") << QList<int> { 1, 1 } << 0.25 << 0 << 0.5;
    QTest::newRow("two equal, second begins") << QList<int> { 1, 1 } << 0.5 << 1 << 0.0;
    QTest::newRow("by size") << QList<int> { 1, 3 } << 0.5 << 1 << 1.0 / 3;
    QTest::newRow("empty file passed over") << QList<int> { 2, 0, 2 } << 0.5 << 2 << 0.0;
    QTest::newRow("all empty: equal shares") << QList<int> { 0, 0 } << 0.75 << 1 << 0.5;
    QTest::newRow("done") << QList<int> { 1, 1, 1 } << 1.0 << 2 << 1.0;
    QTest::newRow("beyond the range") << QList<int> { 1, 1 } << 1.5 << 1 << 1.0;
}

void TestBatchEdges::progressPointOfWeightedFiles()
{
    QFETCH(QList<int>, weights);
    QFETCH(double, fraction);
    QFETCH(int, file);
    QFETCH(double, within);
    std::vector<uint64_t> w(weights.begin(), weights.end());
    QProgressBar bar;
    CPageSink page(&bar, &bar);
    CPageSink next(&bar, &bar);
    const CFrameProgressSink sink(page, next, w);
    const CFrameProgressSink::Point point = sink.At(fraction);
    QCOMPARE(point.file, file);
    QVERIFY2(qAbs(point.within - within) < 1e-9, qPrintable(QString::number(point.within)));
}

void TestBatchEdges::sizeTexts_data()
{
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << 0ull << "0.00 MB";
    QTest::newRow("small") << 12537ull << "0.01 MB";
    QTest::newRow("one") << 1048576ull << "1.00 MB";
    QTest::newRow("rounded") << 24000000ull << "22.89 MB";
    QTest::newRow("beyond 4 GiB") << 5368709120ull << "5120.00 MB";
}

void TestBatchEdges::sizeTexts()
{
    QFETCH(qulonglong, bytes);
    QFETCH(QString, text);
    QCOMPARE(CRowTexts::SizeText(bytes), text);
}

void TestBatchEdges::screenshots()
{
    // Pictures for checking by eye: TAMSOR_SCREENSHOT_DIR=folder.
    const QString out = qEnvironmentVariable("TAMSOR_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("set TAMSOR_SCREENSHOT_DIR to write screenshots");
    QTemporaryDir dir;
    const QString a = PutFixture(dir, kCbr);
    const QString none = Put(dir, QStringLiteral("不是MP3.mp3"), QByteArray(3000, 'x'));
    CBatchCutterDlg dlg;
    dlg.FrameAccurateBox()->setChecked(true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // The message of a file the preview cannot play.
    dlg.CutRangePage()->SetSource(none);
    QTRY_VERIFY(!dlg.CutRangePage()->Player()->Opening());
    ModalCatcher catcher;
    catcher.boxHandler = [&out](QMessageBox *box) {
        box->grab().save(out + QStringLiteral("/tamsor-unplayable.png"));
        return false;
    };
    Click(dlg.CutRangePage(), IDC_CUT_PLAY);
    QCOMPARE(catcher.boxes.size(), 1);

    // A frame-accurate merge under way: the bar counts files, its text gives file and percentage.
    dlg.Tabs()->setCurrentIndex(3);
    dlg.MergePage()->AddFiles({ a, a, a });
    auto *bar = Ctl<QProgressBar>(dlg.MergePage(), IDC_MERGE_PROGRESS);
    {
        CPageSink page(dlg.MergePage(), bar);
        page.BeginJob(Ctl<QPushButton>(dlg.MergePage(), IDC_MERGE_RUN), dir.path(), true, true);
        CFrameProgressSink shown(page, page, { 1, 1, 1 }, true);
        shown.SetRange(0, 1000);
        shown.SetPosition(466);
        QVERIFY(dlg.grab().save(out + QStringLiteral("/tamsor-frame-progress.png")));
        page.EndJob();
    }
    // The split page in the frame-accurate mode with its remembered part length.
    dlg.Tabs()->setCurrentIndex(2);
    dlg.SplitByTimePage()->AddFiles({ a });
    QTRY_VERIFY(Ctl<QTreeWidget>(dlg.SplitByTimePage(), IDC_FILE_LIST)
                    ->findItems(QString::fromUtf8(CFileMeasurer::kPending), Qt::MatchExactly, 2).isEmpty());
    QVERIFY(dlg.grab().save(out + QStringLiteral("/tamsor-split-time-frames.png")));
}

int main(int argc, char *argv[])
{
    // Settings and the file dialogs' memory live in a folder of the test's own; no sound server
    // is reachable, so the preview can never play.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse");
    QApplication app(argc, argv);
    TestBatchEdges test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BatchEdges.moc"
