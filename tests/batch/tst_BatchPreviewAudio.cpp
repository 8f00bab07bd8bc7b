// SPDX-License-Identifier: GPL-3.0-or-later
// The preview page on a real sound device: the position advances while playing and drives the
// time text and the slider; pause holds it, stop rewinds. The sound comes from the project's own
// player, so what it plays (its reports of the frames it refills) is checked against the clock
// the page shows. Needs a sound output (run inside scripts/with-pulse.sh); with CI=true a
// missing device is a failure.
#include "CCutRangePage.h"
#include "CFrameTimeline.h"
#include "CMp3File.h"
#include "CPreviewPlayer.h"
#include "CTimeText.h"
#include "CWavePlayer.h"
#include "resource.h"

#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

namespace {

QPushButton *Button(QWidget *page, int id)
{
    return page->findChild<QPushButton *>(QString::number(id));
}

QString States(QWidget *page)
{
    const auto on = [page](int id) { return QString::number(int(Button(page, id)->isEnabled())); };
    return on(IDC_CUT_PLAY) + on(IDC_CUT_PAUSE) + on(IDC_CUT_STOP)
        + QString::number(int(page->findChild<QSlider *>(QString::number(IDC_CUT_SLIDER))->isEnabled()));
}

// Start of index frame `frame` of `path` in milliseconds, on the frame times the page uses.
int64_t FrameMs(const QString &path, int frame)
{
    CMp3File file(path.toStdString());
    file.Scan();
    const CFrameTimeline timeline(file);
    const int i = std::clamp(frame - timeline.HeaderFrames(), 0, timeline.Count());
    return timeline.StartTicks(i) / (CFrameTimeline::kTicksPerSecond / 1000);
}

int HeaderFrames(const QString &path)
{
    CMp3File file(path.toStdString());
    file.Scan();
    return CFrameTimeline(file).HeaderFrames();
}

} // namespace

class TestBatchPreviewAudio final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void positionAdvancesWhilePlaying();
    void endOfFileStops();
    void firstPlayStartsAtTheBeginning_data();
    void firstPlayStartsAtTheBeginning();
    void sliderClickAfterStopPlaysFromThere();
    void anotherFileWhilePlayingStops();
};

void TestBatchPreviewAudio::initTestCase()
{
    if (QMediaDevices::audioOutputs().isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("no sound output device (run the tests inside scripts/with-pulse.sh)");
        QSKIP("no sound output device");
    }
}

void TestBatchPreviewAudio::positionAdvancesWhilePlaying()
{
    CCutRangePage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SetSource(QStringLiteral(FIXTURE_DIR "/mpeg25_8k_cbr8_mono.mp3"));   // 3 s
    QTRY_VERIFY(!page.Measuring());   // the slider's range comes with the length
    auto *slider = page.findChild<QSlider *>(QString::number(IDC_CUT_SLIDER));
    auto *time = page.findChild<QLabel *>(QString::number(IDC_CUT_TIME));
    const auto click = [&page](int id) {
        QTest::mouseClick(page.findChild<QPushButton *>(QString::number(id)), Qt::LeftButton);
    };

    click(IDC_CUT_PLAY);
    QTRY_VERIFY_WITH_TIMEOUT(page.CurrentPosition() >= 400, 8000);
    // The timer shows the position as time text and puts the slider at it in hundredths.
    const uint64_t shown = page.CurrentPosition();
    QCOMPARE(time->text(), QString::fromStdString(CTimeText::FromMilliseconds(shown)));
    QCOMPARE(uint64_t(slider->value()), shown / 10);

    click(IDC_CUT_PAUSE);
    const int64_t held = page.Player()->Position();
    QTest::qWait(300);
    QVERIFY(qAbs(page.Player()->Position() - held) < 100);

    // Play after pause goes on from the paused position.
    click(IDC_CUT_PLAY);
    QTRY_VERIFY_WITH_TIMEOUT(page.CurrentPosition() >= uint64_t(held) + 200, 8000);

    // Stop rewinds; play then starts at the beginning again.
    click(IDC_CUT_STOP);
    QTRY_VERIFY_WITH_TIMEOUT(page.Player()->Position() < 100, 3000);
    QCOMPARE(slider->value(), 0);
    click(IDC_CUT_PLAY);
    QTest::qWait(100);
    QVERIFY(page.CurrentPosition() < uint64_t(held) + 200);
    QTRY_VERIFY_WITH_TIMEOUT(page.CurrentPosition() >= 200, 8000);
    click(IDC_CUT_STOP);
}

void TestBatchPreviewAudio::endOfFileStops()
{
    // Played to its end, the file leaves the page stopped: Play on again, Pause and Stop off,
    // the time back at 0.
    CCutRangePage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SetSource(QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3"));   // 1.54 s
    const auto button = [&page](int id) { return page.findChild<QPushButton *>(QString::number(id)); };
    QTest::mouseClick(button(IDC_CUT_PLAY), Qt::LeftButton);
    QVERIFY(!button(IDC_CUT_PLAY)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(button(IDC_CUT_PLAY)->isEnabled(), 10000);
    QVERIFY(!button(IDC_CUT_PAUSE)->isEnabled() && !button(IDC_CUT_STOP)->isEnabled());
    QVERIFY(!page.TimerRunning());
    QCOMPARE(page.findChild<QLabel *>(QString::number(IDC_CUT_TIME))->text(), QStringLiteral("00:00:00.00"));
}

void TestBatchPreviewAudio::firstPlayStartsAtTheBeginning_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("beforeOpen");   // Play pressed before the file was scanned
    QTest::newRow("cbr") << "mpeg1_44k_cbr128_stereo.mp3" << false;
    QTest::newRow("cbr, play while opening") << "mpeg1_44k_cbr128_stereo.mp3" << true;
    QTest::newRow("info header") << "mpeg1_44k_cbr128_info.mp3" << false;
}

void TestBatchPreviewAudio::firstPlayStartsAtTheBeginning()
{
    // The first play after choosing a file sounds from its first frame, and the clock follows
    // the sound: when the player refills from frame k, frame k - 5 is playing, and the clock
    // never reads less than that frame's time (nor goes back).
    QFETCH(QString, fixture);
    QFETCH(bool, beforeOpen);
    const QString path = QStringLiteral(FIXTURE_DIR "/") + fixture;
    CCutRangePage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SetSource(path);
    CPreviewPlayer *player = page.Player();
    QVERIFY(player);
    if (!beforeOpen)
        QTRY_VERIFY(!player->Opening());
    // A click's signal, without the events that would deliver the scan's result first.
    Button(&page, IDC_CUT_PLAY)->click();
    QCOMPARE(States(&page), QStringLiteral("0111"));
    QTRY_VERIFY(player->WavePlayer());
    QVERIFY(player->Error().isEmpty());
    QList<int> reports;
    int64_t last = 0;
    bool behind = false;
    connect(player->WavePlayer(), &CWavePlayer::FramePlayed, this, [&](int frame) {
        const int64_t at = player->Position();
        reports << frame;
        behind = behind || at < FrameMs(path, frame - 5) || at < last;
        last = at;
    });
    QTRY_VERIFY_WITH_TIMEOUT(reports.size() >= 4, 10000);
    QCOMPARE(reports.first(), HeaderFrames(path) + 10);
    QVERIFY2(!behind, "the clock fell behind the sound");
    Button(&page, IDC_CUT_STOP)->click();
}

void TestBatchPreviewAudio::sliderClickAfterStopPlaysFromThere()
{
    // After 停止, a click on the slider plays from the clicked point: the player refills from
    // there and the clock runs on from it.
    const QString path = QStringLiteral(FIXTURE_DIR "/mpeg25_8k_cbr8_mono.mp3");   // 3 s
    CCutRangePage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SetSource(path);
    QTRY_VERIFY(!page.Measuring() && !page.Player()->Opening());
    auto *slider = page.findChild<QSlider *>(QString::number(IDC_CUT_SLIDER));
    QSignalSpy reports(page.Player()->WavePlayer(), &CWavePlayer::FramePlayed);
    Button(&page, IDC_CUT_PLAY)->click();
    QTRY_VERIFY_WITH_TIMEOUT(reports.count() >= 2, 10000);
    Button(&page, IDC_CUT_STOP)->click();
    QVERIFY(!page.Player()->IsPlaying());
    QCoreApplication::processEvents();
    reports.clear();

    const QPoint at(slider->width() * 2 / 5, slider->height() / 2);
    QTest::mouseClick(slider, Qt::LeftButton, {}, at);
    const int clicked = slider->value();
    QVERIFY2(clicked > 80, qPrintable(QString::number(clicked)));
    QTRY_VERIFY(!Button(&page, IDC_CUT_PLAY)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(reports.count() >= 2, 10000);
    // The first refill after the click lies ten frames beyond the frame holding the clicked time.
    const int first = reports.at(0).at(0).toInt();
    QVERIFY2(FrameMs(path, first - 10) <= clicked * 10 && clicked * 10 < FrameMs(path, first - 9),
             qPrintable(QStringLiteral("clicked %1 ms, first report %2").arg(clicked * 10).arg(first)));
    QTRY_VERIFY_WITH_TIMEOUT(page.CurrentPosition() > uint64_t(clicked) * 10 + 100, 10000);

    // Held while playing, the handle moves the position in silence; letting go plays from there.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 6, slider->height() / 2));
    QVERIFY(!page.Player()->IsPlaying());
    QCOMPARE(States(&page), QStringLiteral("0111"));
    const int held = slider->value();
    QCOMPARE(page.Player()->Position(), int64_t(held) * 10);
    QCoreApplication::processEvents();
    reports.clear();
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 6, slider->height() / 2));
    QTRY_VERIFY(page.Player()->IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
    const int again = reports.at(0).at(0).toInt();
    QVERIFY2(FrameMs(path, again - 10) <= held * 10 && held * 10 < FrameMs(path, again - 9),
             qPrintable(QStringLiteral("held %1 ms, first report %2").arg(held * 10).arg(again)));
    Button(&page, IDC_CUT_STOP)->click();
}

void TestBatchPreviewAudio::anotherFileWhilePlayingStops()
{
    // Choosing another file while playing ends the old file's sound and leaves the page stopped
    // at the start of the new one: Play on, Pause and Stop off, no timer.
    CCutRangePage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SetSource(QStringLiteral(FIXTURE_DIR "/mpeg25_8k_cbr8_mono.mp3"));
    Button(&page, IDC_CUT_PLAY)->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.CurrentPosition() >= 200, 10000);
    page.SetSource(QStringLiteral(FIXTURE_DIR "/mpeg2_22k_cbr64_mono.mp3"));
    QCOMPARE(States(&page), QStringLiteral("1001"));
    QVERIFY(!page.TimerRunning());
    QCOMPARE(page.CurrentPosition(), 0u);
    QCOMPARE(page.findChild<QLabel *>(QString::number(IDC_CUT_TIME))->text(), QStringLiteral("00:00:00.00"));
    QVERIFY(!page.Player()->IsPlaying());
    // The new file plays from its start.
    QTRY_VERIFY(page.Player()->WavePlayer());
    QSignalSpy reports(page.Player()->WavePlayer(), &CWavePlayer::FramePlayed);
    Button(&page, IDC_CUT_PLAY)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
    QCOMPARE(reports.at(0).at(0).toInt(), 10);
    Button(&page, IDC_CUT_STOP)->click();
}

QTEST_MAIN(TestBatchPreviewAudio)
#include "tst_BatchPreviewAudio.moc"
