// SPDX-License-Identifier: GPL-3.0-or-later
// Silence detection: pause finding over level tables, decoded fixtures with known pauses (found
// within one frame), cancelling, and the dialog driven offscreen.
#include "CFrameGrid.h"
#include "CMp3File.h"
#include "CSilenceDetector.h"
#include "CSilenceDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using Frames = QList<int>;
using Settings = CSilenceDetector::Settings;
// Registering Settings as a metatype lets QTest::addColumn<Settings> hold it in a data row and
// QFETCH read it back in analyse.
Q_DECLARE_METATYPE(Settings)

namespace {
// The fixtures (make_silence_fixtures.sh): 22.05 kHz, 576 samples per frame; pauses at 2.0-3.5 s
// and 5.5-7.0 s of the encoder's input, which the decoded stream shows later by the encoder's
// and the decoder's delay (576 + 529 samples).
constexpr int kRate = 22050;
constexpr int kSpf = 576;
// The decoded stream lags the encoder's input by this many samples, so each pause bound is shifted
// by it before it is divided into frames.
constexpr int kCodecDelay = 576 + 529;
// Truncates to the frame that holds the given input time after the delay: for 2.0 s, (44100 +
// 1105) / 576 = 78.48 gives frame 78, and for 7.0 s, (154350 + 1105) / 576 = 269.89 gives frame
// 269.
int FrameAt(double seconds) { return static_cast<int>((seconds * kRate + kCodecDelay) / kSpf); }
// Waits for a search of a small fixture to end: long enough for a machine under heavy load; a
// wait that succeeds returns as soon as the search has ended.
constexpr int kLongWait = 120000;

QString Fixture(const char *name)
{
    // FIXTURE_DIR is pasted into the literal at compile time, so the build fixes the path, not the
    // working directory.
    return QStringLiteral(FIXTURE_DIR "/silence/") + QString::fromLatin1(name);
}

Frames ToList(const std::vector<int> &v) { return Frames(v.begin(), v.end()); }

// Flattens each pause into its start and end, in order: two pauses give {start0, end0, start1,
// end1} and no pauses give an empty list, which the tests compare against whole Frames literals.
Frames PauseBounds(const CSilenceDetector::Result &r)
{
    Frames f;
    for (const CSilenceDetector::Pause &p : r.pauses)
        f << p.start << p.end;
    return f;
}

// Levels 1000 (sound) and 10 (silence, -70 dBFS) from a pattern: 'x' sound, '.' silence.
std::vector<int> Levels(const char *pattern)
{
    std::vector<int> levels;
    for (const char *c = pattern; *c; ++c)
        levels.push_back(*c == '.' ? 10 : 1000);
    return levels;
}
} // namespace

// QtTest runs the private slots in declaration order and pairs each X_data with X, so initTestCase
// writes m_long before the three tests that decode it.
class TestSilence : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void analyse_data();
    void analyse();
    void suggestsThreshold();
    void fixtures_data();
    void fixtures();
    void levelsMatchTheWaveform();
    void cancelStopsTheWorkers();
    void dialogFindsAndApplies();
    void dialogSuggestsAndReuses();
    void dialogCancel();

private:
    // Owns the file that m_long names; the directory and the file are removed when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    QString m_long; // the digital-silence fixture forty times over: many blocks of frames
};

void TestSilence::initTestCase()
{
    QFile in(Fixture("pauses_floor_digital.mp3"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    m_long = m_dir.filePath(QStringLiteral("long.mp3"));
    QFile out(m_long);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The fixture is copied byte for byte forty times into one file; with two pauses per copy, a
    // full search finds 80 pauses, as dialogCancel expects.
    for (int i = 0; i < 40; ++i)
        out.write(bytes);
}

void TestSilence::analyse_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Frames>("pauses");
    QTest::addColumn<Frames>("cuts");
    // One frame is 0.1 s on the grid below; a 1.0 s pause is 10 frames.
    Settings middle;
    Settings end;
    end.cutAt = CSilenceDetector::CutAt::End;
    Settings endNoLead = end;
    endNoLead.leadSeconds = 0.0;
    Settings longPieces;
    longPieces.minPieceSeconds = 2.0;
    // Sound fills 0-4, silence 5-14, sound 15-19, silence 20-30 and sound 31-33. Pause ends are
    // exclusive, and the middle cuts are (5 + 15) / 2 = 10 and (20 + 31) / 2 = 25 by integer
    // division.
    QTest::newRow("middle") << QByteArray("xxxxx..........xxxxx...........xxx") << middle
                            << Frames{5, 15, 20, 31} << Frames{10, 25};
    // Nine silent frames, 0.9 s, give no pause, while the ten-frame run in the row above does.
    QTest::newRow("too short") << QByteArray("xxxxx.........xxxxx") << middle << Frames{}
                               << Frames{};
    // Silence at the start and at the end of the stream is still reported as pauses, but neither
    // pause gets a cut.
    QTest::newRow("ends give no cut") << QByteArray("..........xxxxx..........") << middle
                                      << Frames{0, 10, 15, 25} << Frames{};
    // The pause covers frames 5-16. With CutAt::End the cut falls three frames, the 0.3 s lead,
    // before the sound at 17, giving 14.
    QTest::newRow("end, lead 0.3 s") << QByteArray("xxxxx............xxxxx") << end
                                     << Frames{5, 17} << Frames{14};
    // With no lead the cut sits on the first sounding frame, 17.
    QTest::newRow("end, no lead") << QByteArray("xxxxx............xxxxx") << endNoLead
                                  << Frames{5, 17} << Frames{17};
    // The middles would be 10, 22 and 56 in this 65-frame stream. A cut at 10 leaves a 1.0 s first
    // piece and one at 56 a 0.9 s last piece, both under 2.0 s, so only 22 is kept.
    QTest::newRow("minimum piece")
        << QByteArray("xxxxx..........xx..........xxxxxxxxxxxxxxxxxxxxxxxx..........xxxx")
        << longPieces << Frames{5, 15, 17, 27, 51, 61} << Frames{22};
}

void TestSilence::analyse()
{
    QFETCH(QByteArray, pattern);
    QFETCH(Settings, settings);
    QFETCH(Frames, pauses);
    QFETCH(Frames, cuts);
    // Each pattern character gives one level, so frame indices in the expected lists are character
    // indices.
    const CFrameGrid grid(1000, 100, static_cast<int>(pattern.size()));
    const CSilenceDetector::Result r =
        CSilenceDetector::Analyse(Levels(pattern.constData()), grid, settings);
    QCOMPARE(PauseBounds(r), pauses);
    QCOMPARE(ToList(r.cuts), cuts);
}

void TestSilence::suggestsThreshold()
{
    // Quietest full second peaks at 1000 (-30.3 dBFS): 3 dB above, rounded up.
    std::vector<int> levels(100, 20000);
    // Fifteen quiet frames make 1.5 s, so every one-second window inside them still holds frame
    // 47's 1000. That peak sets the suggestion: -30.3 + 3 = -27.3, rounded up to -27.
    for (int i = 40; i < 55; ++i)
        levels[size_t(i)] = i == 47 ? 1000 : 300;
    const CFrameGrid grid(1000, 100, 100);
    const CSilenceDetector::Result r = CSilenceDetector::Analyse(levels, grid, Settings());
    QVERIFY(r.pauses.empty());
    QVERIFY(r.hasSuggestion);
    QCOMPARE(r.suggestedDb, -27.0);
    Settings tryIt;
    tryIt.thresholdDb = r.suggestedDb;
    // At -27 dBFS all fifteen quiet frames, the 1000 peak included, fall below the threshold, so
    // one pause spans [40, 55).
    QCOMPARE(PauseBounds(CSilenceDetector::Analyse(levels, grid, tryIt)), (Frames{40, 55}));
    // Pauses found: no suggestion.
    QVERIFY(!CSilenceDetector::Analyse(levels, grid, tryIt).hasSuggestion);
}

void TestSilence::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<bool>("found");
    QTest::newRow("digital silence") << Fixture("pauses_floor_digital.mp3") << -45.0 << true;
    QTest::newRow("noise at -60 dBFS") << Fixture("pauses_floor_60.mp3") << -45.0 << true;
    QTest::newRow("noise at -40 dBFS, default threshold")
        << Fixture("pauses_floor_40.mp3") << -45.0 << false;
    QTest::newRow("noise at -40 dBFS, -35 dBFS") << Fixture("pauses_floor_40.mp3") << -35.0
                                                 << true;
}

void TestSilence::fixtures()
{
    QFETCH(QString, file);
    QFETCH(double, threshold);
    QFETCH(bool, found);
    CMp3File mp3(file.toStdString());
    // Each test scans the file before it reads the rate or hands the file to a detector.
    mp3.Scan();
    QCOMPARE(mp3.SampleRate(), kRate);
    CSilenceDetector detector(mp3);
    // The member Analyse works on the levels this call stores, so the call has to succeed first.
    QVERIFY(detector.MeasureLevels());
    Settings settings;
    settings.thresholdDb = threshold;
    const CSilenceDetector::Result r = detector.Analyse(settings);
    if (!found) {
        QVERIFY(r.pauses.empty());
        QVERIFY(r.hasSuggestion);
        // The suggestion has to lie above the -40 dBFS noise and below -25, a range that holds the
        // -35 used by the last data row.
        QVERIFY(r.suggestedDb > -40.0 && r.suggestedDb < -25.0);
        return;
    }
    const Frames expected{FrameAt(2.0), FrameAt(3.5), FrameAt(5.5), FrameAt(7.0)};
    const Frames got = PauseBounds(r);
    // The size is checked first so that got[i] in the loop below stays in range.
    QVERIFY2(got.size() == 4, qPrintable(QStringLiteral("pauses %1").arg(got.size())));
    // Decoding may move a bound by one frame, so each bound may differ from FrameAt by at most
    // one.
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::abs(got[i] - expected[i]) <= 1,
                 qPrintable(QStringLiteral("bound %1: %2, expected %3").arg(i).arg(got[i]).arg(
                     expected[i])));
    // With the default middle cut, each cut is the integer mean of one found pause's bounds.
    QCOMPARE(ToList(r.cuts), (Frames{(got[0] + got[1]) / 2, (got[2] + got[3]) / 2}));
}

void TestSilence::levelsMatchTheWaveform()
{
    // Blocks decoded on different threads give each frame the peak of a sequential decode, the
    // level the waveform shows, at the block boundaries as well.
    CMp3File mp3(m_long.toStdString());
    mp3.Scan();
    CSilenceDetector detector(mp3);
    QVERIFY(detector.MeasureLevels());
    QCOMPARE(detector.Levels().size(), size_t(mp3.Count()));
    int sounding = 0;
    // Blocks start at multiples of kBlockFrames. The frames within two of each start, on both
    // sides, are where one thread's block meets the next.
    for (int block = 0; block * CSilenceDetector::kBlockFrames < mp3.Count(); ++block) {
        for (int d = -2; d <= 2; ++d) {
            const int i = block * CSilenceDetector::kBlockFrames + d;
            if (i < 0 || i >= mp3.Count())
                continue;
            QCOMPARE(detector.Levels()[size_t(i)], mp3.Frame(i)->Level());
            // Levels above 1000 are counted so the test fails if every compared frame were silent
            // and matching proved little.
            sounding += detector.Levels()[size_t(i)] > 1000;
        }
    }
    QVERIFY(sounding > 0);
}

void TestSilence::cancelStopsTheWorkers()
{
    CMp3File mp3(m_long.toStdString());
    mp3.Scan();
    // More than six blocks leaves work outstanding when the first report cancels.
    QVERIFY(mp3.Count() > 6 * CSilenceDetector::kBlockFrames);
    CSilenceDetector detector(mp3);
    int reports = 0;
    // ++reports < 1 is already false on the first call, so the first progress report cancels.
    // MeasureLevels then returns false and no further report arrives, hence exactly one.
    QVERIFY(!detector.MeasureLevels([&reports](int, int) { return ++reports < 1; }));
    QCOMPARE(reports, 1);
    QVERIFY(detector.IsCancelled());
}

void TestSilence::dialogFindsAndApplies()
{
    CMp3File mp3(Fixture("pauses_floor_60.mp3").toStdString());
    mp3.Scan();
    CSilenceDlg dlg(mp3);
    QCOMPARE(CSilenceDlg::MenuText(), QStringLiteral("查找静音…"));
    QCOMPARE(dlg.Settings().thresholdDb, -45.0);
    QCOMPARE(dlg.Settings().minPauseSeconds, 1.0);
    // Both choices keep a checked button: cut position and what happens to the list.
    QVERIFY(dlg.ReplaceExisting());
    Settings end = dlg.Settings();
    end.cutAt = CSilenceDetector::CutAt::End;
    // Changing the cut position must not clear the replace choice, and changing the replace choice
    // must not reset the cut position.
    dlg.SetSettings(end);
    QVERIFY(dlg.ReplaceExisting());
    dlg.SetReplaceExisting(false);
    QVERIFY(dlg.Settings().cutAt == CSilenceDetector::CutAt::End);
    dlg.SetReplaceExisting(true);
    dlg.SetSettings(Settings());
    QVERIFY(dlg.Settings().cutAt == CSilenceDetector::CutAt::Middle && dlg.ReplaceExisting());
    auto *ok = dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // OK stays disabled until a search has produced a result.
    QVERIFY(!ok->isEnabled());
    dlg.show();
    QSignalSpy found(&dlg, &CSilenceDlg::PausesFound);
    QPushButton *start = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("开始查找"))
            start = b;
    QVERIFY(start);
    QTest::mouseClick(start, Qt::LeftButton);
    // The search runs in the background, so the signal is polled for up to kLongWait.
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, kLongWait);
    QCOMPARE(dlg.Pauses().size(), size_t(2));
    QCOMPARE(dlg.CutFrames().size(), size_t(2));
    QCOMPARE(dlg.findChild<QTreeWidget *>()->topLevelItemCount(), 2);
    QVERIFY(ok->isEnabled());

    // The cut moves to the end of each pause, 0.3 s before the sound, without decoding again.
    dlg.SetSettings(end);
    // No wait is needed here: found must reach 2 before StartSearch returns, since only the
    // analysis reruns on the kept levels.
    dlg.StartSearch();
    QCOMPARE(found.count(), 2);
    // 0.3 s at 22050 Hz is 6615 samples, or 11.48 frames of 576, which rounds to 11.
    const int lead = static_cast<int>(std::lround(0.3 * kRate / kSpf));
    QCOMPARE(ToList(dlg.CutFrames()),
             (Frames{dlg.Pauses()[0].end - lead, dlg.Pauses()[1].end - lead}));

    // The radio button is found by its label; clicking it has to turn ReplaceExisting off before
    // OK accepts.
    for (QRadioButton *r : dlg.findChildren<QRadioButton *>())
        if (r->text() == QStringLiteral("添加到现有分割点"))
            r->click();
    QVERIFY(!dlg.ReplaceExisting());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestSilence::dialogSuggestsAndReuses()
{
    // This fixture's -40 dBFS floor stays above the default -45 threshold, so the search ends with
    // no pauses but with a suggestion.
    CMp3File mp3(Fixture("pauses_floor_40.mp3").toStdString());
    mp3.Scan();
    CSilenceDlg dlg(mp3);
    dlg.show();
    QSignalSpy found(&dlg, &CSilenceDlg::PausesFound);
    dlg.StartSearch();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, kLongWait);
    QVERIFY(dlg.Pauses().empty());
    QVERIFY(dlg.HasResult() && dlg.Result().hasSuggestion);
    QLabel *summary = nullptr;
    for (QLabel *l : dlg.findChildren<QLabel *>())
        if (l->text().startsWith(QStringLiteral("没有找到")))
            summary = l;
    QVERIFY(summary);
    // The summary shows the suggested threshold with no decimals.
    QVERIFY(summary->text().contains(QString::number(dlg.Result().suggestedDb, 'f', 0)));
    QPushButton *suggest = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("使用建议阈值"))
            suggest = b;
    QVERIFY(suggest && suggest->isVisible());
    QTest::mouseClick(suggest, Qt::LeftButton);
    QCOMPARE(found.count(), 2); // the levels are kept: the new search is immediate
    QCOMPARE(dlg.Pauses().size(), size_t(2));
    // Once pauses are found, the suggestion button is hidden.
    QVERIFY(!suggest->isVisible());
}

void TestSilence::dialogCancel()
{
    // The forty-copy file is long enough that the search is still running when Stop is clicked.
    CMp3File mp3(m_long.toStdString());
    mp3.Scan();
    CSilenceDlg dlg(mp3);
    dlg.show();
    QSignalSpy cancelled(&dlg, &CSilenceDlg::SearchCancelled);
    QSignalSpy found(&dlg, &CSilenceDlg::PausesFound);
    dlg.StartSearch();
    // StartSearch returns while the work goes on in the background.
    QVERIFY(dlg.IsSearching());
    QPushButton *stop = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("停止"))
            stop = b;
    QVERIFY(stop && stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, kLongWait);
    QCOMPARE(found.count(), 0);
    // A stopped search leaves no partial result behind.
    QVERIFY(!dlg.IsSearching() && !dlg.HasResult());
    // A search after a stop starts afresh and completes.
    dlg.StartSearch();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, kLongWait);
    // Forty copies with two pauses each.
    QCOMPARE(dlg.Pauses().size(), size_t(80));

    // Closing, or destroying, a dialog while its search runs stops and waits for the search.
    CSilenceDlg closing(mp3);
    closing.show();
    QSignalSpy finished(&closing, &QDialog::finished);
    closing.StartSearch();
    QVERIFY(closing.IsSearching());
    closing.reject();
    // IsSearching is false as soon as reject returns, so closing waits for the search to stop.
    QVERIFY(!closing.IsSearching());
    QCOMPARE(finished.count(), 1);
    {
        CSilenceDlg destroyed(mp3);
        // Leaving the scope destroys the dialog mid-search; the test only completes if destruction
        // stops the search and waits for it before returning.
        destroyed.StartSearch();
        QVERIFY(destroyed.IsSearching());
    }
}

QTEST_MAIN(TestSilence)
#include "tst_silence.moc"
