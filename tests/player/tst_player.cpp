// SPDX-License-Identifier: GPL-3.0-or-later
// The player on a real output device (PulseAudio null sink started by the test script).
#include <QSignalSpy>
#include <QtTest>

#include "CMp3File.h"
#include "CWavePlayer.h"

namespace {
const char *kFixture = FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3";

std::unique_ptr<CMp3File> OpenFixture()
{
    auto file = std::make_unique<CMp3File>(kFixture);
    file->Scan();
    return file;
}
}

class TestPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!CWaveOut::DeviceAvailable()) {
            if (qEnvironmentVariableIsSet("CI") && !qEnvironmentVariable("CI").isEmpty())
                QFAIL("no sound output device in CI");
            QSKIP("no sound output device (run inside scripts/with-pulse.sh)");
        }
    }

    void reportsStepByFiveFromStart_data()
    {
        QTest::addColumn<int>("start");
        QTest::newRow("from 0") << 0;
        QTest::newRow("from 7") << 7;
    }
    void reportsStepByFiveFromStart()
    {
        QFETCH(int, start);
        auto file = OpenFixture();
        QVERIFY(file->Count() > 40);
        CWavePlayer player(file.get(), 0);
        QSignalSpy reports(&player, &CWavePlayer::FramePlayed);
        QVERIFY(player.Seek(start));
        player.Play();
        QVERIFY(player.IsPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(reports.count() >= 4, 10000);
        player.Stop();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(reports.at(i).at(0).toInt(), start + 10 + 5 * i);
    }

    void seekWhilePlayingIsRefused()
    {
        auto file = OpenFixture();
        CWavePlayer player(file.get(), 0);
        QSignalSpy reports(&player, &CWavePlayer::FramePlayed);
        player.Play();
        QVERIFY(!player.Seek(30));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
        QCOMPARE(reports.at(0).at(0).toInt(), 10); // the run went on from frame 0
        player.Play();                                // a second Play while playing does nothing
        player.Stop();
    }

    // Stop lets at most the two queued buffers drain, sends no more reports, and the next
    // Play continues where the last report left the cursor.
    void stopDrainsAndPlayContinues()
    {
        auto file = OpenFixture();
        CWavePlayer player(file.get(), 0);
        QSignalSpy reports(&player, &CWavePlayer::FramePlayed);
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(reports.count() >= 2, 10000);
        player.Stop();
        QVERIFY(!player.IsPlaying());
        QVERIFY(player.BuffersQueued() <= 2);
        const int afterStop = reports.count();
        const int cursor = reports.last().at(0).toInt();
        QTRY_COMPARE_WITH_TIMEOUT(player.BuffersQueued(), 0, 10000);
        QCOMPARE(reports.count(), afterStop);

        QVERIFY(player.Seek(cursor));
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(reports.count() > afterStop, 10000);
        player.Stop();
        QCOMPARE(reports.at(afterStop).at(0).toInt(), cursor + 10);
    }

    // Play right after Stop: the new run waits for the device to give back both buffers.
    void playRightAfterStopWaitsForBuffers()
    {
        auto file = OpenFixture();
        CWavePlayer player(file.get(), 0);
        QSignalSpy reports(&player, &CWavePlayer::FramePlayed);
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(reports.count() >= 1, 10000);
        player.Stop();
        QVERIFY(player.Seek(20));
        player.Play();
        const int before = reports.count();
        QTRY_VERIFY_WITH_TIMEOUT(reports.count() > before, 10000);
        player.Stop();
        QCOMPARE(reports.at(before).at(0).toInt(), 30);
    }

    void lastFrameEndsWithoutReport()
    {
        auto file = OpenFixture();
        CWavePlayer player(file.get(), 0);
        QSignalSpy reports(&player, &CWavePlayer::FramePlayed);
        QSignalSpy ended(&player, &CWavePlayer::PlaybackEnded);
        QVERIFY(player.Seek(file->Count() - 1));
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(!player.IsPlaying(), 10000);
        QCOMPARE(reports.count(), 0);
        QCOMPARE(ended.count(), 1);
    }

    void playsToTheEnd()
    {
        auto file = OpenFixture();
        CWavePlayer player(file.get(), 0);
        QSignalSpy reports(&player, &CWavePlayer::FramePlayed);
        QVERIFY(player.Seek(file->Count() - 22));
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(!player.IsPlaying(), 10000);
        QVERIFY(!reports.isEmpty());
        QVERIFY(reports.last().at(0).toInt() <= file->Count() - 1);
    }

    // The main window replaces the file while playing: close, destroy the player, then the file.
    void replacingTheFileWhilePlayingIsSafe()
    {
        auto file = OpenFixture();
        auto player = std::make_unique<CWavePlayer>(file.get(), 0);
        QSignalSpy played(player.get(), &CWavePlayer::FramePlayed);
        player->Play();
        QTRY_VERIFY_WITH_TIMEOUT(!played.isEmpty(), 10000); // it is really playing
        player->Stop();
        player->CloseDevice();
        player.reset();
        file.reset();

        auto other = OpenFixture();
        CWavePlayer next(other.get(), 0);
        QSignalSpy reports(&next, &CWavePlayer::FramePlayed);
        next.Play();
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
        next.Stop();
    }

    // The playing point comes from the device's clock: never behind the buffer being played
    // (a report names the frame after it), never beyond what was decoded, never backwards.
    void playingFrameFollowsTheDevice()
    {
        auto file = OpenFixture();
        CWavePlayer player(file.get(), 0);
        QVERIFY(player.Seek(7));
        QCOMPARE(player.PlayingFrame(), 7.0);
        double last = 7;
        QList<QPair<int, double>> seen;
        connect(&player, &CWavePlayer::FramePlayed, this, [&](int frame) {
            const double at = player.PlayingFrame();
            seen.append({ frame, at });
            QVERIFY2(at >= frame - 5 && at <= player.CurrentFrame() && at >= last,
                     qPrintable(QStringLiteral("report %1, playing %2").arg(frame).arg(at)));
            last = at;
        });
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 4, 10000);
        player.Halt();
        QVERIFY(seen.at(0).second >= 7);
    }

    // Halt ends the run at once (nothing left with the device) where it was heard; Play goes on
    // from that frame.
    void haltStopsAtOnceAndPlayGoesOn()
    {
        auto file = std::make_unique<CMp3File>(FIXTURE_DIR "/mpeg25_8k_cbr8_mono.mp3"); // 3 s
        file->Scan();
        CWavePlayer player(file.get(), 0);
        QSignalSpy reports(&player, &CWavePlayer::FramePlayed);
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(reports.count() >= 2, 10000);
        const double before = player.PlayingFrame();
        player.Halt();
        QVERIFY(!player.IsPlaying());
        QCOMPARE(player.BuffersQueued(), 0);
        QVERIFY(player.Silent());
        const int heard = player.CurrentFrame();
        QVERIFY2(heard >= int(before) && heard < file->Count(), qPrintable(QString::number(heard)));
        QCOMPARE(player.PlayingFrame(), double(heard));
        QCoreApplication::processEvents(); // reports sent before the halt
        const int afterHalt = reports.count();
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(reports.count() > afterHalt, 10000);
        player.Halt();
        QCOMPARE(reports.at(afterHalt).at(0).toInt(), heard + 10);
    }

    void fileWithoutFramesNeverPlays()
    {
        QTemporaryFile empty;
        QVERIFY(empty.open());
        empty.write("not an mp3 at all");
        empty.flush();
        CMp3File file(empty.fileName().toStdString());
        file.Scan();
        QCOMPARE(file.Count(), 0);
        CWavePlayer player(&file, 0);
        player.Play();
        QVERIFY(!player.IsPlaying());
    }
};

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
