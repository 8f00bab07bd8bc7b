// SPDX-License-Identifier: GPL-3.0-or-later
// Playback that follows and seeks, on a real sound device (the null sink of with-pulse.sh): the
// view pages along with the cursor (and stays put with following off), a click while playing
// moves the playback, and the segment and the stretch around a cut point stop at their ends.
#include <QtTest>

#include <QTemporaryDir>

#include <memory>

#include "CFrameGrid.h"
#include "CMp3File.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "CWavePlayer.h"
#include "CWorkspaceView.h"
#include "PanelTestFile.h"

class TestZoomAudio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void followPages_data();
    void followPages();
    void clickWhilePlayingSeeks();
    void playSegmentStopsAtItsEnd();
    void prelistenAroundCutPoint();

private:
    CWavePanel *Wave() const { return m_view->WavePanel(); }

    QTemporaryDir m_dir;
    std::unique_ptr<CMp3File> m_file;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CWorkspaceView> m_view;
};

void TestZoomAudio::initTestCase()
{
    m_file = PanelTestFile::Repeated("mpeg1_44k_cbr128_stereo.mp3", 40, m_dir.filePath("a.mp3"));
    QVERIFY(m_file);
}

void TestZoomAudio::init()
{
    m_settings = std::make_unique<CSettingsStore>(m_dir.filePath("settings.ini"));
    m_view = std::make_unique<CWorkspaceView>(m_settings.get());
    m_view->resize(300 + 2 * m_view->frameWidth(), 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->SetFile(m_file.get());
    QVERIFY(Wave()->Player());
    if (!Wave()->Player()->DeviceAvailable()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("no sound output device");
        QSKIP("no sound output device");
    }
}

void TestZoomAudio::cleanup()
{
    if (m_view) {
        Wave()->Stop();
        Wave()->CloseDevice();
        m_view->SetFile(nullptr);
    }
    m_view.reset();
    m_settings.reset();
}

void TestZoomAudio::followPages_data()
{
    QTest::addColumn<bool>("follow");
    QTest::newRow("following: the next page") << true;
    QTest::newRow("not following: the view stays") << false;
}

void TestZoomAudio::followPages()
{
    QFETCH(bool, follow);
    CWavePanel *wave = Wave();
    wave->SetFollowPlayback(follow);
    wave->SetFramesPerColumn(1, 0);
    wave->viewport()->grab();
    const int columns = wave->VisibleColumns();
    QCOMPARE(wave->DrawnFirstFrame(), 0);
    wave->SetCursorFrame(columns - 40);
    wave->Play();
    QTRY_VERIFY_WITH_TIMEOUT(wave->CursorFrame() >= columns + 10, 10000);
    wave->viewport()->grab();
    if (follow) {
        // The page starts where the cursor left the old one, and the cursor is in view.
        QVERIFY(wave->DrawnFirstFrame() >= columns - 5);
        QVERIFY(wave->DrawnFirstFrame() <= wave->CursorFrame());
    } else {
        QCOMPARE(wave->DrawnFirstFrame(), 0);
    }
    wave->Stop();
}

void TestZoomAudio::clickWhilePlayingSeeks()
{
    CWavePanel *wave = Wave();
    wave->SetFramesPerColumn(5, 0);
    wave->SetCursorFrame(20);
    wave->Play();
    QTRY_VERIFY_WITH_TIMEOUT(wave->CursorFrame() >= 30, 10000);
    // Column 200 at five frames per column is frame 1000.
    const QPoint at(200, wave->viewport()->height() / 2);
    QTest::mouseClick(wave->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(wave->Player()->StartFrame(), 1000);
    QVERIFY(wave->IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(wave->CursorFrame() >= 1010, 10000);
    QVERIFY(wave->CursorFrame() < 1200);
    wave->Stop();
}

void TestZoomAudio::playSegmentStopsAtItsEnd()
{
    CWavePanel *wave = Wave();
    for (int p : { 100, 160 })
        QVERIFY(wave->InsertCutPoint(p));
    wave->SetCursorFrame(130);
    QVERIFY(wave->PlaySegment());
    QCOMPARE(wave->Player()->StartFrame(), 100);
    QVERIFY(wave->IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!wave->IsPlaying(), 10000);
    QCOMPARE(wave->CursorFrame(), 159);
}

void TestZoomAudio::prelistenAroundCutPoint()
{
    CWavePanel *wave = Wave();
    QVERIFY(!wave->PrelistenCut()); // no cut point yet
    QVERIFY(wave->InsertCutPoint(500));
    m_settings->SetPrelistenBeforeMs(1000);
    m_settings->SetPrelistenAfterMs(500);
    wave->SetCursorFrame(900); // the nearest point, however far
    QVERIFY(wave->PrelistenCut());
    // 1 s before frame 500 (13.06 s) is 12.06 s, in frame 461; 0.5 s after, 13.56 s, frame 519.
    QCOMPARE(wave->Player()->StartFrame(), 461);
    QTRY_VERIFY_WITH_TIMEOUT(!wave->IsPlaying(), 10000);
    QCOMPARE(wave->CursorFrame(), 518);
}

QTEST_MAIN(TestZoomAudio)
#include "tst_zoomaudio.moc"
