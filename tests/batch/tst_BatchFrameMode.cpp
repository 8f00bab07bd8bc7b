// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's window in the frame-accurate mode, on its real widgets (offscreen): the check box
// "按帧精确切割" picks the engine of the cut and merge pages, split by time gives every listed
// file parts of the asked length on its own frames (or K equal parts), typed times and part
// lengths are checked with messages naming the file and its length, and the setting is
// remembered. Outputs are decoded by libmpg123 (gapless). Modal boxes are answered by a
// ModalCatcher.
#include "BatchTexts.h"
#include "CBatchCutterDlg.h"
#include "CBatchSettings.h"
#include "CCutRange.h"
#include "CCutRangePage.h"
#include "CFileMeasurer.h"
#include "CFrameTimeline.h"
#include "CMergePage.h"
#include "CMerger.h"
#include "CMp3File.h"
#include "CMp3FileInfo.h"
#include "CPageTabCtrl.h"
#include "CSplitByTimePage.h"
#include "FramesTestUtil.h"
#include "ModalCatcher.h"
#include "PieceTagFixtures.h"
#include "RecordingSink.h"
#include "WindowTestTools.h"
#include "resource.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Lengths as a gapless player plays them (encoder delay and padding left out); their frames sum
// to 18.05 s and 3.06 s.
const char *kVbr = "batch/vbr_quiet_loud.mp3";    // 18.00 s: 9 s quiet tone, then loud noise
const char *kMpeg2 = "exact/mpeg2_22k_mono.mp3";  // 3.00 s, 22.05 kHz, 576 samples a frame

QString Tr(const char *text)
{
    return QString::fromUtf8(text);
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fixture copied into the test's folder under its own file name.
QString Put(const QTemporaryDir &dir, const char *fixture)
{
    const QString name = QFileInfo(QLatin1String(fixture)).fileName();
    return WindowTest::Put(dir, name, Read(Fixture(fixture)));
}

// A shown main dialog on one page, with the frame-accurate box set as asked.
struct Window
{
    Window(int page, bool frameAccurate)
    {
        dlg.show();
        dlg.Tabs()->setCurrentIndex(page - 1);
        if (dlg.FrameAccurateBox()->isChecked() != frameAccurate)
            QTest::mouseClick(dlg.FrameAccurateBox(), Qt::LeftButton, {}, QPoint(5, dlg.FrameAccurateBox()->height() / 2));
    }
    QWidget *Page() { return dlg.Tabs()->currentWidget(); }
    CBatchCutterDlg dlg;
};

// The first samples of `part` found in `whole` (both mono) at an offset in [from, to]; -1 when
// no offset matches within one step per sample.
int64_t FindIn(const FramesTestUtil::Pcm &whole, const FramesTestUtil::Pcm &part, int64_t from, int64_t to)
{
    constexpr int64_t kProbe = 4096;
    for (int64_t o = std::max<int64_t>(from, 0); o <= to; ++o) {
        if (o + kProbe > int64_t(whole.samples.size()) || kProbe > int64_t(part.samples.size()))
            break;
        bool same = true;
        for (int64_t i = 0; i < kProbe && same; ++i)
            same = std::abs(int(whole.samples[size_t(o + i)]) - int(part.samples[size_t(i)])) <= 1;
        if (same)
            return o;
    }
    return -1;
}

} // namespace

class TestBatchFrameMode final : public QObject
{
    Q_OBJECT

private slots:
    void settingRemembered();
    void cutEngine_data();
    void cutEngine();
    void mergeEngine_data();
    void mergeEngine();
    void splitByTime_data();
    void splitByTime();
    void typedTimes_data();
    void typedTimes();
    void screenshots();
};

void TestBatchFrameMode::cutEngine_data()
{
    QTest::addColumn<bool>("frameAccurate");
    QTest::newRow("on: whole frames from 10 s to 15 s") << true;
    QTest::newRow("off: the proportional engine's bytes") << false;
}

// 10–15 s of a file whose first half takes few bytes, with an ID3v2 tag: on, the piece starts at
// the frame boundary nearest 10 s on the player's clock, lasts 5 s within a frame and keeps the
// source's tag; off, the window writes exactly what the engine writes.
void TestBatchFrameMode::cutEngine()
{
    QFETCH(bool, frameAccurate);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("vbr_quiet_loud.mp3"));
    QVERIFY(PieceTagFixtures::Make(Fixture(kVbr), source, PieceTagFixtures::Id3v23));
    ModalCatcher catcher;
    Window w(1, frameAccurate);
    QCOMPARE(w.dlg.CutRangePage()->FrameAccurate(), frameAccurate);
    w.dlg.CutRangePage()->SetSource(source);
    // Page 1 shows the length: the playing length when on.
    if (frameAccurate)
        QTRY_COMPARE(Ctl<QLabel>(w.Page(), IDC_CUT_LENGTH)->text(), QStringLiteral("长度: 00:00:18.00"));
    Ctl<QLineEdit>(w.Page(), IDC_CUT_FOLDER)->setText(dir.filePath("out"));
    Ctl<QLineEdit>(w.Page(), IDC_CUT_START)->setText(QStringLiteral("0:10"));
    Ctl<QLineEdit>(w.Page(), IDC_CUT_END)->setText(QStringLiteral("15"));
    Click(w.Page(), IDC_CUT_RUN);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY2(catcher.boxes[0].text.startsWith(Tr(BatchTexts::CutDone)), qPrintable(catcher.boxes[0].text));
    QVERIFY(catcher.boxes[0].text.contains(Tr(BatchTexts::FilesWritten).arg(1)));
    const QString piece = dir.filePath("out/Cut_vbr_quiet_loud.mp3");

    if (!frameAccurate) {
        CMp3FileInfo info;
        info.Scan(source.toStdString());
        CutRequest request { source.toStdString(), uint64_t(QFileInfo(source).size()), info.Duration(), 1000, 1500,
                             dir.filePath("engine").toStdString() };
        RecordingSink sink;
        QVERIFY(CCutRange::Run(request, sink));
        QCOMPARE(Read(piece), Read(dir.filePath("engine/Cut_vbr_quiet_loud.mp3")));
        return;
    }
    // The source's title and cover, read back by TagLib.
    {
        TagLib::MPEG::File tagged(QFile::encodeName(piece).constData(), false);
        QVERIFY(tagged.ID3v2Tag());
        QCOMPARE(QString::fromStdString(tagged.ID3v2Tag()->title().to8Bit(true)), PieceTagFixtures::kTitle);
        QCOMPARE(tagged.ID3v2Tag()->frameList("APIC").size(), 1u);
    }
    // Its own header frame, so players show the piece's length.
    CMp3File out(piece.toStdString());
    out.Scan();
    QCOMPARE(CFrameTimeline(out).HeaderFrames(), 1);
    // Decoded, it is the source's audio from the frame boundary nearest 10 s on the player's
    // clock (raw decode: sample n of the source is at n / 44100 s of its frames, the player's
    // clock 576 + 529 samples behind) for 5 s within one frame.
    const FramesTestUtil::Pcm whole = FramesTestUtil::Decode(source.toStdString(), false);
    const FramesTestUtil::Pcm part = FramesTestUtil::Decode(piece.toStdString(), true);
    QVERIFY(whole.ok && part.ok);
    QCOMPARE(part.rate, 44100L);
    constexpr int64_t kSkip = 576 + 529;
    const int64_t at = FindIn(whole, part, 441000 + kSkip - 576 - 2000, 441000 + kSkip + 576 + 2000);
    QVERIFY2(std::abs(at - kSkip - 441000) <= 576, qPrintable(QString::number(at)));
    QCOMPARE(at % 1152, 0);
    QVERIFY2(std::abs(part.Frames() - 5 * 44100) < 1152, qPrintable(QString::number(part.Frames())));
}

void TestBatchFrameMode::mergeEngine_data()
{
    QTest::addColumn<bool>("frameAccurate");
    QTest::newRow("on: clean join") << true;
    QTest::newRow("off: the bytes joined") << false;
}

void TestBatchFrameMode::mergeEngine()
{
    QFETCH(bool, frameAccurate);
    QTemporaryDir dir;
    const QString a = Put(dir, kVbr);
    // The same stream twice (a clean join needs one version, rate and channel mode).
    const QString b = WindowTest::Put(dir, QStringLiteral("again.mp3"), Read(a));
    ModalCatcher catcher;
    Window w(4, frameAccurate);
    w.dlg.MergePage()->AddFiles({ a, b });
    Ctl<QLineEdit>(w.Page(), IDC_MERGE_FOLDER)->setText(dir.filePath("out"));
    Click(w.Page(), IDC_MERGE_RUN);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY2(catcher.boxes[0].text.startsWith(Tr(BatchTexts::MergeDone)), qPrintable(catcher.boxes[0].text));
    const QString merged = dir.filePath("out/merge.mp3");
    if (!frameAccurate) {
        QCOMPARE(Read(merged), Read(a) + Read(b));
        return;
    }
    // One header frame for the whole, the inputs' own dropped: every audio frame of both. Decoded,
    // it starts with the first input's audio and holds both; only the padding and delay at the
    // inner edge (under a frame each) stay between them.
    CMp3File ma(a.toStdString()), mb(b.toStdString()), mm(merged.toStdString());
    ma.Scan();
    mb.Scan();
    mm.Scan();
    const CFrameTimeline joined(mm);
    QCOMPARE(joined.HeaderFrames(), 1);
    QVERIFY(joined.Count() >= CFrameTimeline(ma).Count() + CFrameTimeline(mb).Count());
    const FramesTestUtil::Pcm first = FramesTestUtil::Decode(a.toStdString(), true);
    const FramesTestUtil::Pcm whole = FramesTestUtil::Decode(merged.toStdString(), true);
    QVERIFY(first.ok && whole.ok);
    const int64_t extra = whole.Frames() - 2 * first.Frames();
    QVERIFY2(extra >= 0 && extra < 2 * 1152, qPrintable(QString::number(extra)));
    for (size_t i = 0; i < first.samples.size(); ++i)
        QVERIFY(std::abs(int(first.samples[i]) - int(whole.samples[i])) <= 1);
}

void TestBatchFrameMode::splitByTime_data()
{
    QTest::addColumn<QString>("length"); // typed part length; empty: equal parts
    QTest::addColumn<int>("parts");      // K of "平均分成"
    QTest::addColumn<QList<double>>("vbrParts");
    QTest::addColumn<QList<double>>("mpeg2Parts");
    QTest::newRow("2 s typed as seconds")
        << "2" << 0 << QList<double> { 2, 2, 2, 2, 2, 2, 2, 2, 2 } << QList<double> { 2, 1 };
    QTest::newRow("2 s typed as mm:ss")
        << "0:02" << 0 << QList<double> { 2, 2, 2, 2, 2, 2, 2, 2, 2 } << QList<double> { 2, 1 };
    QTest::newRow("3 equal parts") << "" << 3 << QList<double> { 6, 6, 6 } << QList<double> { 1, 1, 1 };
}

// Two files of different rates and bit rates in one list: each gets parts of the asked length
// on its own frames and its player's clock (the last holds the rest), within one frame of each
// edge.
void TestBatchFrameMode::splitByTime()
{
    QFETCH(QString, length);
    QFETCH(int, parts);
    QFETCH(QList<double>, vbrParts);
    QFETCH(QList<double>, mpeg2Parts);
    QTemporaryDir dir;
    const QString vbr = Put(dir, kVbr);
    const QString mpeg2 = Put(dir, kMpeg2);
    ModalCatcher catcher;
    Window w(3, true);
    CSplitByTimePage *page = w.dlg.SplitByTimePage();
    page->AddFiles({ vbr, mpeg2 });
    // The length column is the sum of each file's frames.
    auto *list = Ctl<QTreeWidget>(page, IDC_FILE_LIST);
    QTRY_COMPARE(list->topLevelItem(0)->text(2), QStringLiteral("00:00:18"));
    QTRY_COMPARE(list->topLevelItem(1)->text(2), QStringLiteral("00:00:03"));
    QVERIFY(!Ctl<QSpinBox>(page, IDC_TIME_SPIN)->isVisible());
    if (length.isEmpty()) {
        QTest::mouseClick(Ctl<QRadioButton>(page, IDC_TIME_BY_PARTS), Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!Ctl<QLineEdit>(page, IDC_TIME_LENGTH)->isEnabled());
        Ctl<QSpinBox>(page, IDC_TIME_PARTS)->setValue(parts);
    } else {
        Ctl<QLineEdit>(page, IDC_TIME_LENGTH)->setText(length);
    }
    Ctl<QLineEdit>(page, IDC_TIME_FOLDER)->setText(dir.filePath("out"));
    Click(page, IDC_TIME_RUN);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY2(catcher.boxes[0].text.startsWith(Tr(BatchTexts::CutDone)), qPrintable(catcher.boxes[0].text));
    QVERIFY(catcher.boxes[0].text.contains(Tr(BatchTexts::FilesWritten).arg(vbrParts.size() + mpeg2Parts.size())));

    for (const auto &[name, expected, spf] : { std::tuple { QStringLiteral("vbr_quiet_loud.mp3"), vbrParts, 1152 },
                                               std::tuple { QStringLiteral("mpeg2_22k_mono.mp3"), mpeg2Parts, 576 } }) {
        const FramesTestUtil::Pcm whole = FramesTestUtil::Decode(dir.filePath(name).toStdString(), true);
        int64_t sum = 0;
        for (int n = 1; n <= expected.size() + 1; ++n) {
            const QString path = dir.filePath(QStringLiteral("out/%1__%2").arg(n).arg(name));
            if (n > expected.size()) {
                QVERIFY2(!QFile::exists(path), qPrintable(path));
                break;
            }
            const FramesTestUtil::Pcm part = FramesTestUtil::Decode(path.toStdString(), true);
            QVERIFY(part.ok);
            sum += part.Frames();
            // Parts start on the frame boundaries nearest the asked times on the player's
            // clock: each plays the asked time within one frame.
            const int64_t asked = int64_t(expected[n - 1] * double(part.rate) + 0.5);
            const int64_t slack = spf + 1;
            QVERIFY2(std::abs(part.Frames() - asked) < slack,
                     qPrintable(QStringLiteral("%1: %2 samples, asked %3").arg(path).arg(part.Frames()).arg(asked)));
        }
        // Nothing lost, nothing twice.
        QCOMPARE(sum, whole.Frames());
    }
}

void TestBatchFrameMode::typedTimes_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("start"); // page 3: the part length
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message"); // empty: accepted (the job runs and is done)
    const QString file = QStringLiteral("%1/vbr_quiet_loud.mp3");
    QTest::newRow("1:30 is 90 s, beyond the file")
        << 1 << "1:30" << "2:00"
        << "开始时间 00:01:30.00 超出了文件 " + file + " 的长度 00:00:18.00。";
    QTest::newRow("abc") << 1 << "abc" << "0:15"
                         << "开始时间“abc”无法识别：请按 时:分:秒.百分秒、分:秒 或 秒数 输入（例如 1:30 表示 1 分 30 秒）。";
    QTest::newRow("end unreadable") << 1 << "0:10" << "1:2:3:4"
                                    << "结束时间“1:2:3:4”无法识别：请按 时:分:秒.百分秒、分:秒 或 秒数 输入（例如 1:30 表示 1 分 30 秒）。";
    QTest::newRow("start at end")
        << 1 << "0:12" << "12"
        << "开始时间 00:00:12.00 必须早于结束时间 00:00:12.00（文件 " + file + " 的长度为 00:00:18.00）。";
    QTest::newRow("start after end")
        << 1 << "00:00:12.50" << "0:11"
        << "开始时间 00:00:12.50 必须早于结束时间 00:00:11.00（文件 " + file + " 的长度为 00:00:18.00）。";
    QTest::newRow("start just past the length") << 1 << "18.06" << "20"
                                         << "开始时间 00:00:18.06 超出了文件 " + file + " 的长度 00:00:18.00。";
    QTest::newRow("end beyond: to the end") << 1 << "17" << "1:00:00" << "";
    QTest::newRow("full-width colon") << 1 << "0\xEF\xBC\x9A" "10" << "0:12.5" << "";
    const QString partRefused = "每份时长“%1”无效：请输入 1 秒到 24 小时之间的秒数或 分:秒（例如 300 或 5:00）。";
    QTest::newRow("part abc") << 3 << "abc" << "" << partRefused.arg("abc");
    QTest::newRow("part 0") << 3 << "0" << "" << partRefused.arg("0");
    QTest::newRow("part over 24 h") << 3 << "24:00:01" << "" << partRefused.arg("24:00:01");
    QTest::newRow("part 5 minutes") << 3 << "5:00" << "" << "";
    QTest::newRow("part 24 h") << 3 << "1440:00" << "" << "";
}

void TestBatchFrameMode::typedTimes()
{
    QFETCH(int, page);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString source = Put(dir, kVbr);
    ModalCatcher catcher;
    Window w(page, true);
    if (page == 1) {
        w.dlg.CutRangePage()->SetSource(source);
        Ctl<QLineEdit>(w.Page(), IDC_CUT_FOLDER)->setText(dir.filePath("out"));
        Ctl<QLineEdit>(w.Page(), IDC_CUT_START)->setText(start);
        Ctl<QLineEdit>(w.Page(), IDC_CUT_END)->setText(end);
        Click(w.Page(), IDC_CUT_RUN);
    } else {
        w.dlg.SplitByTimePage()->AddFiles({ source });
        Ctl<QLineEdit>(w.Page(), IDC_TIME_FOLDER)->setText(dir.filePath("out"));
        Ctl<QLineEdit>(w.Page(), IDC_TIME_LENGTH)->setText(start);
        Click(w.Page(), IDC_TIME_RUN);
    }
    QCOMPARE(catcher.boxes.size(), 1);
    if (message.isEmpty()) {
        QVERIFY2(catcher.boxes[0].text.startsWith(Tr(BatchTexts::CutDone)), qPrintable(catcher.boxes[0].text));
        return;
    }
    QCOMPARE(catcher.boxes[0].text, message.contains(QLatin1String("%1")) ? message.arg(dir.path()) : message);
    QCOMPARE(catcher.boxes[0].title, Tr(BatchTexts::CaptionError));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(!QDir(dir.filePath("out")).exists() || QDir(dir.filePath("out")).isEmpty());
}

// On for a new user (this runs first); the box's state is stored at once and read by the next
// window; the pages follow it.
void TestBatchFrameMode::settingRemembered()
{
    {
        // On for a new user.
        Window w(3, true);
        QVERIFY(CBatchSettings().FrameAccurate());
        QVERIFY(w.dlg.SplitByTimePage()->FrameAccurate());
        QVERIFY(Ctl<QLineEdit>(w.Page(), IDC_TIME_LENGTH)->isVisible());
        QVERIFY(!Ctl<QSpinBox>(w.Page(), IDC_TIME_SPIN)->isVisible());
        // The box stays below the tabs when the window grows.
        QCheckBox *box = w.dlg.FrameAccurateBox();
        const QRect before = box->geometry();
        QVERIFY(before.top() >= w.dlg.Tabs()->geometry().bottom());
        w.dlg.resize(w.dlg.size() + QSize(100, 80));
        QTRY_COMPARE(box->geometry(), before.translated(0, 80));
        QVERIFY(box->geometry().bottom() < w.dlg.height());
        QTest::mouseClick(w.dlg.FrameAccurateBox(), Qt::LeftButton, {}, QPoint(5, w.dlg.FrameAccurateBox()->height() / 2));
        QVERIFY(!w.dlg.SplitByTimePage()->FrameAccurate());
        // Off, page 3 is the page of old: seconds per part with its up-down.
        QVERIFY(Ctl<QSpinBox>(w.Page(), IDC_TIME_SPIN)->isVisible());
        QVERIFY(!Ctl<QLineEdit>(w.Page(), IDC_TIME_LENGTH)->isVisible());
    }
    QVERIFY(!CBatchSettings().FrameAccurate());
    {
        CBatchCutterDlg dlg;
        QVERIFY(!dlg.FrameAccurateBox()->isChecked());
        QVERIFY(!dlg.CutRangePage()->FrameAccurate() && !dlg.SplitByTimePage()->FrameAccurate()
                && !dlg.MergePage()->FrameAccurate());
        dlg.FrameAccurateBox()->setChecked(true);
        QVERIFY(dlg.CutRangePage()->FrameAccurate() && dlg.SplitByTimePage()->FrameAccurate()
                && dlg.MergePage()->FrameAccurate());
    }
    QVERIFY(CBatchSettings().FrameAccurate());
}

// Pictures of the new controls for checking by eye: TAMSOR_SCREENSHOT_DIR=folder.
void TestBatchFrameMode::screenshots()
{
    const QString out = qEnvironmentVariable("TAMSOR_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("set TAMSOR_SCREENSHOT_DIR to write screenshots");
    QTemporaryDir dir;
    const QString vbr = Put(dir, kVbr);
    const QString mpeg2 = Put(dir, kMpeg2);
    Window w(1, true);
    QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
    w.dlg.CutRangePage()->SetSource(vbr);
    Ctl<QLineEdit>(w.Page(), IDC_CUT_FOLDER)->setText(dir.path());
    Ctl<QLineEdit>(w.Page(), IDC_CUT_START)->setText(QStringLiteral("0:10"));
    Ctl<QLineEdit>(w.Page(), IDC_CUT_END)->setText(QStringLiteral("0:15"));
    QTRY_VERIFY(!w.dlg.CutRangePage()->Measuring());
    QTest::qWait(50);
    QVERIFY(w.dlg.grab().save(out + QStringLiteral("/tamsor-exact-cut.png")));
    w.dlg.Tabs()->setCurrentIndex(2);
    w.dlg.SplitByTimePage()->AddFiles({ vbr, mpeg2 });
    Ctl<QLineEdit>(w.Page(), IDC_TIME_LENGTH)->setText(QStringLiteral("5:00"));
    Ctl<QLineEdit>(w.Page(), IDC_TIME_FOLDER)->setText(dir.path());
    QTRY_VERIFY(Ctl<QTreeWidget>(w.Page(), IDC_FILE_LIST)
                    ->findItems(QString::fromUtf8(CFileMeasurer::kPending), Qt::MatchExactly, 2).isEmpty());
    QTest::qWait(50);
    QVERIFY(w.dlg.grab().save(out + QStringLiteral("/tamsor-split-time.png")));
}

int main(int argc, char *argv[])
{
    // Settings live in a folder of the test's own: the box starts as a new user finds it (on).
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    TestBatchFrameMode test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BatchFrameMode.moc"
