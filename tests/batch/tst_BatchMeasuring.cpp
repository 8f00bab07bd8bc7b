// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's pages measure playing time on a worker thread: the placeholder shows until the result
// comes, the result equals the engine's own measure, results gone stale (row removed, source or
// mode changed, page closed) are dropped, and a job started before the result sees the same
// length as ever.
#include "BatchTexts.h"
#include "CCutRangePage.h"
#include "CFileMeasurer.h"
#include "CFrameLength.h"
#include "CMp3FileInfo.h"
#include "CRowTexts.h"
#include "CSplitBySizePage.h"
#include "CSplitByTimePage.h"
#include "CTimeEntry.h"
#include "ModalCatcher.h"
#include "WindowTestTools.h"
#include "resource.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

const char *kCbr = "mpeg1_44k_cbr128_stereo.mp3";   // 1.54 s
const char *kMixed = "frames/mpeg1_then_mpeg2.mp3"; // 3.06 s by the engine's measure, 4.10 s as frames sum

QString Pending()
{
    return QString::fromUtf8(CFileMeasurer::kPending);
}

// The playing time as the engine measures the file on the calling thread, in hundredths.
int64_t Hundredths(const QString &path, bool frameMode)
{
    if (frameMode)
        return CFrameLength::Of(path.toStdString()).Hundredths();
    CMp3FileInfo info;
    info.Scan(path.toStdString());
    return info.Duration();
}

QString Expected(const QString &path, bool frameMode)
{
    return CRowTexts::DurationText(uint32_t(Hundredths(path, frameMode)));
}

QString ExpectedLabel(const QString &path, bool frameMode)
{
    return QString::fromUtf8(BatchTexts::SourceLength)
        .arg(QString::fromStdString(CTimeEntry::Format(Hundredths(path, frameMode))));
}

// A fixture copied `times` times into one file: long enough that measuring takes a while.
QString PutLong(const QTemporaryDir &dir, const char *fixture, int times)
{
    QFile f(Fixture(fixture));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", fixture);
    return Put(dir, QStringLiteral("long.mp3"), f.readAll().repeated(times));
}

QStringList Column(QTreeWidget *list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

bool AnyPending(QTreeWidget *list)
{
    return Column(list, 2).contains(Pending());
}

} // namespace

class TestBatchMeasuring final : public QObject
{
    Q_OBJECT

private slots:
    void listsShowPlaceholderThenMeasure_data();
    void listsShowPlaceholderThenMeasure();
    void cutPageShowsPlaceholderThenMeasures_data();
    void cutPageShowsPlaceholderThenMeasures();
    void removedRowsDropTheirResult();
    void modeFlippedTwiceKeepsTheLast();
    void newSourceDropsTheOldResult();
    void closingWhileMeasuring();
    void jobsStartedWhileMeasuring();
};

void TestBatchMeasuring::listsShowPlaceholderThenMeasure_data()
{
    QTest::addColumn<int>("page");   // 2: split by size, 3: split by time
    QTest::addColumn<bool>("frameMode");
    QTest::newRow("by size") << 2 << false;
    QTest::newRow("by time") << 3 << false;
    QTest::newRow("by time, frames") << 3 << true;
}

void TestBatchMeasuring::listsShowPlaceholderThenMeasure()
{
    QFETCH(int, page);
    QFETCH(bool, frameMode);
    QTemporaryDir dir;
    const QStringList paths { PutLong(dir, kCbr, 400), PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3"),
                              dir.filePath(QStringLiteral("missing.mp3")) };
    CSplitBySizePage bySize;
    CSplitByTimePage byTime;
    byTime.SetFrameAccurate(frameMode);
    QWidget *w = page == 2 ? static_cast<QWidget *>(&bySize) : static_cast<QWidget *>(&byTime);
    auto *list = Ctl<QTreeWidget>(w, IDC_FILE_LIST);
    page == 2 ? bySize.AddFiles(paths) : byTime.AddFiles(paths);
    // Nothing is measured before the event loop runs again: every row waits, sizes are there.
    QCOMPARE(Column(list, 2), QStringList({ Pending(), Pending(), Pending() }));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("0.01 MB"));
    // The results equal the engine's own measure; a file that cannot be read shows 00:00:00.
    QTRY_VERIFY(!AnyPending(list));
    QCOMPARE(Column(list, 2),
             QStringList({ Expected(paths[0], frameMode), Expected(paths[1], frameMode), QStringLiteral("00:00:00") }));
}

void TestBatchMeasuring::cutPageShowsPlaceholderThenMeasures_data()
{
    QTest::addColumn<bool>("frameMode");
    QTest::newRow("engine") << false;
    QTest::newRow("frames") << true;
}

void TestBatchMeasuring::cutPageShowsPlaceholderThenMeasures()
{
    QFETCH(bool, frameMode);
    QTemporaryDir dir;
    const QString source = PutLong(dir, kCbr, 400);
    CCutRangePage page;
    page.SetFrameAccurate(frameMode);
    auto *label = Ctl<QLabel>(&page, IDC_CUT_LENGTH);
    page.SetSource(source);
    QVERIFY(page.Measuring());
    QCOMPARE(label->text(), QString::fromUtf8(BatchTexts::SourceLength).arg(Pending()));
    QTRY_VERIFY(!page.Measuring());
    QCOMPARE(label->text(), ExpectedLabel(source, frameMode));
    QCOMPARE(Ctl<QSlider>(&page, IDC_CUT_SLIDER)->maximum(), int(Hundredths(source, frameMode)));
    QCOMPARE(page.FrameLength().Opened(), frameMode);
    if (!frameMode)
        QCOMPARE(int64_t(page.Duration()), Hundredths(source, false));
}

void TestBatchMeasuring::removedRowsDropTheirResult()
{
    // The long file's result comes first (one file at a time, in order); its row is gone by
    // then, and the row now at its place keeps the short file's length.
    QTemporaryDir dir;
    const QString longFile = PutLong(dir, kCbr, 400);
    const QString shortFile = PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    CSplitBySizePage page;
    auto *list = Ctl<QTreeWidget>(&page, IDC_FILE_LIST);
    page.AddFiles({ longFile, shortFile });
    list->topLevelItem(0)->setSelected(true);
    Click(&page, IDC_SIZE_REMOVE);
    QCOMPARE(list->topLevelItemCount(), 1);
    QTRY_VERIFY(!AnyPending(list));
    QCOMPARE(Column(list, 2), QStringList({ Expected(shortFile, false) }));

    // Removed and added again: only the new row's result counts, each row its own file's.
    page.AddFiles({ longFile, shortFile });
    list->topLevelItem(1)->setSelected(true);
    Click(&page, IDC_SIZE_REMOVE);
    page.AddFiles({ longFile });
    QCOMPARE(Column(list, 0), QStringList({ shortFile, shortFile, longFile }));
    QTRY_VERIFY(!AnyPending(list));
    QCOMPARE(Column(list, 2), QStringList({ Expected(shortFile, false), Expected(shortFile, false),
                                            Expected(longFile, false) }));
}

void TestBatchMeasuring::modeFlippedTwiceKeepsTheLast()
{
    QTemporaryDir dir;
    QFile fixture(Fixture(kMixed));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QString mixed = Put(dir, QStringLiteral("mixed.mp3"), fixture.readAll());
    // The two rules disagree on this file, so the text tells which result was kept.
    QVERIFY(Expected(mixed, false) != Expected(mixed, true));
    for (const bool last : { false, true }) {
        CSplitByTimePage byTime;
        CCutRangePage cut;
        byTime.SetFrameAccurate(!last);
        cut.SetFrameAccurate(!last);
        auto *list = Ctl<QTreeWidget>(&byTime, IDC_FILE_LIST);
        byTime.AddFiles({ mixed, mixed });
        cut.SetSource(mixed);
        byTime.SetFrameAccurate(last);
        cut.SetFrameAccurate(last);
        byTime.SetFrameAccurate(!last);
        cut.SetFrameAccurate(!last);
        byTime.SetFrameAccurate(last);
        cut.SetFrameAccurate(last);
        QTRY_VERIFY(!AnyPending(list));
        QTRY_VERIFY(!cut.Measuring());
        QCOMPARE(Column(list, 2), QStringList({ Expected(mixed, last), Expected(mixed, last) }));
        QCOMPARE(Ctl<QLabel>(&cut, IDC_CUT_LENGTH)->text(), ExpectedLabel(mixed, last));
        QCOMPARE(cut.FrameLength().Opened(), last);
    }
}

void TestBatchMeasuring::newSourceDropsTheOldResult()
{
    QTemporaryDir dir;
    const QString longFile = PutLong(dir, kCbr, 400);
    const QString shortFile = PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    CCutRangePage page;
    page.SetSource(longFile);
    page.SetSource(shortFile);
    QTRY_VERIFY(!page.Measuring());
    QCOMPARE(Ctl<QLabel>(&page, IDC_CUT_LENGTH)->text(), ExpectedLabel(shortFile, false));
    QCOMPARE(page.Duration(), 156u);
}

void TestBatchMeasuring::closingWhileMeasuring()
{
    // Pages closed while a file is measured: closing waits for the file being measured, drops
    // the rest, and the result already posted goes with the measurer; nothing of the page is
    // touched afterwards (a sanitizer build reports any use after free).
    QTemporaryDir dir;
    const QString longFile = PutLong(dir, kCbr, 400);
    auto *bySize = new CSplitBySizePage;
    auto *byTime = new CSplitByTimePage;
    auto *cut = new CCutRangePage;
    bySize->AddFiles({ longFile, longFile });
    byTime->AddFiles({ longFile, longFile });
    cut->SetSource(longFile);
    delete bySize;
    delete byTime;
    delete cut;
    // The event loop runs on: a page that stays measures to the end.
    CSplitBySizePage stays;
    stays.AddFiles({ longFile });
    QTRY_VERIFY(!AnyPending(Ctl<QTreeWidget>(&stays, IDC_FILE_LIST)));
}

void TestBatchMeasuring::jobsStartedWhileMeasuring()
{
    // A job asked for before the result came measures at once and sees the usual length.
    QTemporaryDir dir;
    const QString cbr = PutFixture(dir, kCbr);
    const QString mpeg2 = PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    ModalCatcher catcher;
    {
        CCutRangePage page;
        page.SetSource(cbr);
        Ctl<QLineEdit>(&page, IDC_CUT_FOLDER)->setText(dir.path());
        Ctl<QLineEdit>(&page, IDC_CUT_START)->setText(QStringLiteral("0:05"));
        Ctl<QLineEdit>(&page, IDC_CUT_END)->setText(QStringLiteral("0:06"));
        QVERIFY(page.Measuring());
        Click(&page, IDC_CUT_RUN);
        QCOMPARE(catcher.boxes.size(), 1);
        QCOMPARE(catcher.boxes[0].text, QString::fromUtf8(BatchTexts::StartBeyondLength).arg(QStringLiteral("00:00:01.54"))
                                            + QLatin1Char('\n') + cbr);
        QVERIFY(!page.Measuring());
        QCOMPARE(Ctl<QLabel>(&page, IDC_CUT_LENGTH)->text(), ExpectedLabel(cbr, false));
    }
    {
        // In the frame-accurate mode the same rows show the frame sums.
        CCutRangePage page;
        page.SetFrameAccurate(true);
        page.SetSource(cbr);
        Ctl<QLineEdit>(&page, IDC_CUT_FOLDER)->setText(dir.path());
        Ctl<QLineEdit>(&page, IDC_CUT_START)->setText(QStringLiteral("0:05"));
        Ctl<QLineEdit>(&page, IDC_CUT_END)->setText(QStringLiteral("0:06"));
        catcher.boxes.clear();
        Click(&page, IDC_CUT_RUN);
        QCOMPARE(catcher.boxes.size(), 1);
        QVERIFY2(catcher.boxes[0].text.contains(cbr), qPrintable(catcher.boxes[0].text));
        QVERIFY(page.FrameLength().Opened());
    }
    {
        // By time: the reference (the file added last) gives 12538 bytes a second.
        CSplitByTimePage page;
        page.AddFiles({ cbr, mpeg2 });
        Ctl<QLineEdit>(&page, IDC_TIME_FOLDER)->setText(dir.filePath(QStringLiteral("parts")));
        Ctl<QSpinBox>(&page, IDC_TIME_SPIN)->setValue(1);
        catcher.boxes.clear();
        Click(&page, IDC_TIME_RUN);
        QCOMPARE(page.ReferenceSeconds(), 1u);
        QCOMPARE(page.LastPartSize(), 12538u);
        QTRY_VERIFY(!AnyPending(Ctl<QTreeWidget>(&page, IDC_FILE_LIST)));
        QCOMPARE(page.ReferenceSeconds(), 1u);
    }
    {
        // By time in frames: each file's parts follow its frame sum before its row shows it.
        CSplitByTimePage page;
        page.SetFrameAccurate(true);
        page.AddFiles({ cbr });
        auto *list = Ctl<QTreeWidget>(&page, IDC_FILE_LIST);
        QCOMPARE(list->topLevelItem(0)->text(2), Pending());
        QDir().mkpath(dir.filePath(QStringLiteral("frames")));
        Ctl<QLineEdit>(&page, IDC_TIME_FOLDER)->setText(dir.filePath(QStringLiteral("frames")));
        Ctl<QLineEdit>(&page, IDC_TIME_LENGTH)->setText(QStringLiteral("1"));
        catcher.boxes.clear();
        Click(&page, IDC_TIME_RUN);
        QCOMPARE(list->topLevelItem(0)->text(2), Expected(cbr, true));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("frames"))).entryList(QDir::Files).size(), 2);
    }
}

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    TestBatchMeasuring test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BatchMeasuring.moc"
