// SPDX-License-Identifier: GPL-3.0-or-later
// Without any sound output the player reports no device and Play does nothing.
#include <QSignalSpy>
#include <QtTest>

#include "CMp3File.h"
#include "CWavePlayer.h"

class TestPlayerNoDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void playDoesNothing()
    {
        CMp3File file(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
        file.Scan();
        CWavePlayer player(&file, 0);
        QVERIFY(!player.DeviceAvailable());
        QSignalSpy reports(&player, &CWavePlayer::FramePlayed);
        player.Play();
        QVERIFY(!player.IsPlaying());
        QTest::qWait(300);
        QCOMPARE(reports.count(), 0);
        QVERIFY(player.Seek(10));
        player.CloseDevice();
    }
};

QTEST_GUILESS_MAIN(TestPlayerNoDevice)
#include "tst_player_nodevice.moc"
