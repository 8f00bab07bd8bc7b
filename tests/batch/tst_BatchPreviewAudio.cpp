// The preview page on a real sound device: the position advances while playing and drives the
// time text and the slider; pause holds it, stop rewinds. Needs a sound output (run inside
// scripts/with-pulse.sh); with CI=true a missing device is a failure.
#include "CCutRangePage.h"
#include "CPreviewPlayer.h"
#include "CTimeText.h"
#include "resource.h"

#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

class TestBatchPreviewAudio final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void positionAdvancesWhilePlaying();
    void endOfFileStops();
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

QTEST_MAIN(TestBatchPreviewAudio)
#include "tst_BatchPreviewAudio.moc"
