// SPDX-License-Identifier: GPL-3.0-or-later
// Play and stop from the main window's menu, keys and buttons: the cursor follows the sound.
#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "CMainFrame.h"
#include "CWavePanel.h"
#include "CWaveOut.h"
#include "resource.h"

namespace {
// The fixture that each playback test opens, built by joining the build-time FIXTURE_DIR literal
// and the file name.
const QString kFixture = QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
}

// Each test gets a fresh main window from init and loses it in cleanup, so no loaded file, cursor
// or playback carries over from one test to the next.
class TestPlayback : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainFrame> m_frame;

    // The spy is connected before OpenMp3File so a FileLoaded sent during the call is still
    // counted; loading may take up to two minutes.
    void OpenAndWait(const QString &path)
    {
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenMp3File(path);
        QVERIFY(loaded.wait(120000));
        // The progress window took the activation while loading; give it back as a click would.
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    }
    // Keys go where the user's keys go: the widget with the focus.
    QWidget *KeyTarget()
    {
        // With no focused widget the keys go to the frame itself, so keyClick always has a
        // receiver.
        QWidget *w = QApplication::focusWidget();
        return w ? w : m_frame.get();
    }
    // Actions are looked up by an object name equal to their decimal command id, so the frame must
    // name its actions that way for these lookups to find them.
    QAction *Action(int id) { return m_frame->findChild<QAction *>(QString::number(id)); }

private Q_SLOTS:
    // Without a sound device the tests are skipped, except when CI is set and not empty, where
    // they fail so a missing device cannot pass unnoticed.
    void initTestCase()
    {
        if (!CWaveOut::DeviceAvailable()) {
            if (!qEnvironmentVariable("CI").isEmpty())
                QFAIL("no sound output device in CI");
            QSKIP("no sound output device (run inside scripts/with-pulse.sh)");
        }
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The settings file lives in a new temporary folder, so every test starts with no stored
        // settings.
        m_frame = std::make_unique<CMainFrame>(m_dir->filePath(QStringLiteral("quorvel.ini")));
        m_frame->show();
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get())); // shortcuts need the active window
    }
    // Destroying the frame here stops any playback before the next test builds its own window.
    void cleanup() { m_frame.reset(); }

    // Before any file is opened, Play is disabled and the play-or-stop command leaves the panel
    // silent.
    void withoutFileNothingPlays()
    {
        QVERIFY(!Action(ID_PLAY)->isEnabled());
        m_frame->OnCommand(ID_PLAY_OR_STOP);
        QVERIFY(!m_frame->WavePanel()->IsPlaying());
    }

    // One row per way of starting playback; the same row later picks how playback is stopped.
    void startAndStop_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "menu";
        QTest::newRow("ctrl+p") << "ctrl+p";
        QTest::newRow("space") << "space";
        QTest::newRow("info button") << "button";
    }
    void startAndStop()
    {
        QFETCH(QString, way);
        OpenAndWait(kFixture);
        CWavePanel *panel = m_frame->WavePanel();
        // Starting at frame 5 with reports every 5 frames keeps every reported cursor a multiple
        // of 5, which the check below relies on.
        panel->SetCursorFrame(5);
        if (way == "menu")
            Action(ID_PLAY)->trigger();
        else if (way == "ctrl+p")
            QTest::keyClick(KeyTarget(), Qt::Key_P, Qt::ControlModifier);
        else if (way == "space")
            QTest::keyClick(KeyTarget(), Qt::Key_Space);
        else
            m_frame->findChild<QPushButton *>(QString::number(IDC_INFO_PLAY))->click();
        QVERIFY(panel->IsPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(panel->CursorFrame() >= 20, 30000);
        QCOMPARE(panel->CursorFrame() % 5, 0);

        // Space toggles and the info button has its own Stop; the menu and Ctrl+P rows both stop
        // through the Stop action.
        if (way == "space")
            QTest::keyClick(KeyTarget(), Qt::Key_Space);
        else if (way == "button")
            m_frame->findChild<QPushButton *>(QString::number(IDC_INFO_STOP))->click();
        else
            Action(ID_STOP)->trigger();
        QVERIFY(!panel->IsPlaying());
        const int stoppedAt = panel->CursorFrame();
        // 400 ms is long enough for another report to arrive if Stop had let one through.
        QTest::qWait(400);
        QCOMPARE(panel->CursorFrame(), stoppedAt); // no report after Stop

        // Playing again continues from where the cursor was left.
        Action(ID_PLAY)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(panel->CursorFrame() > stoppedAt, 30000);
        // The first report after a new start names the frame ten past the start, e.g. stopped at
        // 25 gives 35.
        QCOMPARE(panel->CursorFrame(), stoppedAt + 10);
        Action(ID_STOP)->trigger();
    }

    // A second open during playback must stop the first run, and the new file must then play on
    // its own.
    void openingAnotherFileWhilePlayingIsSafe()
    {
        OpenAndWait(kFixture);
        Action(ID_PLAY)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->WavePanel()->CursorFrame() >= 10, 30000);
        OpenAndWait(QStringLiteral(FIXTURE_DIR "/mpeg2_22k_cbr64_mono.mp3"));
        QVERIFY(!m_frame->WavePanel()->IsPlaying());
        Action(ID_PLAY)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->WavePanel()->CursorFrame() >= 10, 30000);
    }

    void closingTheWindowWhilePlayingIsSafe()
    {
        OpenAndWait(kFixture);
        Action(ID_PLAY)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->WavePanel()->CursorFrame() >= 10, 30000);
        m_frame->close();
        m_frame.reset();
        // Waiting lets any report already queued for the destroyed window be delivered.
        QTest::qWait(200); // a late report must find nothing to touch
    }
};

// QTEST_MAIN creates a full widget application, which the main window needs.
QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
