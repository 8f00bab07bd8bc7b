// SPDX-License-Identifier: GPL-3.0-or-later
// Waveform levels: every level against the per-frame peaks of a full sequential decode, on
// demand and precomputed on threads.
#include "CoreTestUtil.h"
#include "CId3v1Tag.h"
#include "CLevelFiller.h"

#include <atomic>
#include <thread>

using namespace CoreTestUtil;

class LevelsTest : public QObject {
    Q_OBJECT
private slots:
    void levels_data();
    void levels();
    void precomputeOnThreads();
    void precomputeStops();
    void backgroundLevels();
    void frontAndBackgroundMeasureOnce();
    void levelsAcrossGarbage();
    void levelKept();
    void fullScale();
    void independentInstances();
    void concurrentReaders();

private:
    static void fixtureRows();
};

void LevelsTest::fixtureRows()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"mpeg1_44k_cbr128_stereo.mp3", "mpeg1_48k_cbr128_stereo.mp3",
                          "mpeg1_32k_cbr128_stereo.mp3", "mpeg2_22k_cbr64_mono.mp3",
                          "mpeg25_8k_cbr8_mono.mp3", "mpeg1_44k_vbr_xing.mp3",
                          "mpeg1_44k_cbr128_info.mp3", "id3v2_stacked_mpeg1_44k.mp3",
                          "mpeg1_44k_silence.mp3", "mpeg1_44k_layer2_stereo.mp2",
                          "frames/free_format.mp3"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void LevelsTest::levels_data() { fixtureRows(); }

// Every frame's level, asked on demand in an order unlike the file's, equals its peak in the
// full decode; so do the levels of every fifth frame precomputed in one go.
void LevelsTest::levels()
{
    QFETCH(QString, name);
    const std::string path = Fixture(name.toUtf8().constData()).toStdString();
    CMp3File reference(path);
    reference.Scan();
    const FullDecode d = DecodeAll(reference);

    CMp3File onDemand(path);
    onDemand.Scan();
    for (int i = onDemand.Count() - 1; i >= 0; i -= 2)
        QCOMPARE(onDemand.Frame(i)->Level(), d.peaks[size_t(i)]);
    for (int i = 0; i < onDemand.Count(); i += 2)
        QCOMPARE(onDemand.Frame(i)->Level(), d.peaks[size_t(i)]);

    CMp3File precomputed(path);
    precomputed.Scan();
    std::vector<int> asked;
    precomputed.PrecomputeLevels(5, [&asked](int i) {
        asked.push_back(i);
        return true;
    });
    for (int i = 0; i < precomputed.Count(); ++i) {
        CMp3Frame *f = precomputed.Frame(i);
        QCOMPARE(f->HasLevel(), i % 5 == 0);
        if (i % 5 == 0)
            QCOMPARE(f->Level(), d.peaks[size_t(i)]);
    }
    QCOMPARE(int(asked.size()), (precomputed.Count() + 4) / 5);
    if (name.contains("silence"))
        QCOMPARE(*std::max_element(d.peaks.begin(), d.peaks.end()), 0);
    else
        QVERIFY(*std::max_element(d.peaks.begin(), d.peaks.end()) > 1000);
    if (name.contains("info") || name.contains("xing") || name.contains("free"))
        QCOMPARE(precomputed.Frame(0)->Level(), 0); // the Xing/Info frame has no samples
}

// A longer stream (the fixtures joined end to end) is measured on several threads; levels of
// steps 1, 5 and 7 all match the full decode, and progress comes in ascending order.
void LevelsTest::precomputeOnThreads()
{
    QTemporaryDir dir;
    const QByteArray a = ReadAll(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    const QByteArray b = ReadAll(Fixture("mpeg1_44k_vbr_xing.mp3"));
    const QByteArray c = ReadAll(Fixture("mpeg1_44k_silence.mp3"));
    const QString path = WriteTemp(dir, (a + b + c).repeated(12));
    CMp3File reference(path.toStdString());
    reference.Scan();
    QVERIFY(reference.Count() > 1500);
    const FullDecode d = DecodeAll(reference);

    for (int step : {1, 5, 7}) {
        CMp3File file(path.toStdString());
        file.Scan();
        std::vector<int> asked;
        file.PrecomputeLevels(step, [&asked](int i) {
            asked.push_back(i);
            return true;
        });
        QCOMPARE(int(asked.size()), (file.Count() + step - 1) / step);
        for (size_t k = 0; k < asked.size(); ++k)
            QCOMPARE(asked[k], int(k) * step);
        for (int i = 0; i < file.Count(); i += step)
            QCOMPARE(file.Frame(i)->Level(), d.peaks[size_t(i)]);
    }
}

// Returning false from the progress report stops the work; levels not measured stay unknown
// and are computed correctly when asked later.
void LevelsTest::precomputeStops()
{
    QTemporaryDir dir;
    const QByteArray a = ReadAll(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    const QString path = WriteTemp(dir, a.repeated(40));
    CMp3File file(path.toStdString());
    file.Scan();
    int calls = 0;
    file.PrecomputeLevels(1, [&calls](int) { return ++calls < 100; });
    QCOMPARE(calls, 100);
    int known = 0;
    for (int i = 0; i < file.Count(); ++i)
        known += file.Frame(i)->HasLevel() ? 1 : 0;
    QVERIFY(known < file.Count());
    const FullDecode d = DecodeAll(file);
    for (int i = file.Count() - 1; i >= 0; i -= 97)
        QCOMPARE(file.Frame(i)->Level(), d.peaks[size_t(i)]);
    // Kept levels are not measured again: a second run reports only the missing ones.
    int second = 0;
    file.PrecomputeLevels(1, [&second](int) { return ++second > 0; });
    int unknownBefore = file.Count() - known;
    QVERIFY(second <= unknownBefore);
}

// The background measurement fills in every fifth level while this thread asks levels of its
// own (as a panel painting does); both give the full decode's peaks. Stopping it early, or
// dropping the file while it runs, leaves the unmeasured levels unknown.
void LevelsTest::backgroundLevels()
{
    QTemporaryDir dir;
    const QByteArray a = ReadAll(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    const QByteArray b = ReadAll(Fixture("mpeg2_22k_cbr64_mono.mp3"));
    const QString path = WriteTemp(dir, (a + b).repeated(10));
    CMp3File reference(path.toStdString());
    reference.Scan();
    const FullDecode d = DecodeAll(reference);

    CMp3File file(path.toStdString());
    file.Scan();
    file.StartBackgroundLevels(5);
    QVERIFY(file.BackgroundLevels());
    QCOMPARE(file.BackgroundLevels()->Total(), (file.Count() + 4) / 5);
    for (int i = file.Count() - 1; i >= 0; i -= 11)
        QCOMPARE(file.Frame(i)->Level(), d.peaks[size_t(i)]);
    QTRY_VERIFY_WITH_TIMEOUT(file.BackgroundLevels()->Finished(), 60000);
    QCOMPARE(file.BackgroundLevels()->Done(), file.BackgroundLevels()->Total());
    for (int i = 0; i < file.Count(); i += 5) {
        QVERIFY(file.Frame(i)->HasLevel());
        QCOMPARE(file.Frame(i)->Level(), d.peaks[size_t(i)]);
    }

    CMp3File stopped(path.toStdString());
    stopped.Scan();
    stopped.StartBackgroundLevels(1);
    stopped.StopBackgroundLevels();
    QVERIFY(stopped.BackgroundLevels()->Finished());
    for (int i = 0; i < stopped.Count(); i += 13) {
        if (stopped.Frame(i)->HasLevel())
            QCOMPARE(stopped.Frame(i)->Level(), d.peaks[size_t(i)]);
    }
    {
        CMp3File dropped(path.toStdString());
        dropped.Scan();
        dropped.StartBackgroundLevels(1);
    } // the destructor ends the workers before the index goes
}

// One queue measures what a view asks for and every frame in the background: each level once
// (by a worker or by LevelNow), equal to the full decode's peak; the listener hears of arrivals
// and is not called any more once replaced; Stop forgets what waited.
void LevelsTest::frontAndBackgroundMeasureOnce()
{
    QTemporaryDir dir;
    const QByteArray a = ReadAll(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    const QString path = WriteTemp(dir, a.repeated(12));
    CMp3File reference(path.toStdString());
    reference.Scan();
    const FullDecode d = DecodeAll(reference);

    CMp3File file(path.toStdString());
    file.Scan();
    const int n = file.Count();
    QVERIFY(n > 600);
    CLevelFiller &levels = file.Levels();
    QVERIFY(!file.BackgroundLevels()); // nothing in the background before it is started
    std::atomic<int> calls{0};
    levels.SetListener([&calls] { ++calls; });

    // A view near the end asks first; the background then starts at the beginning; meanwhile
    // this thread paints a few frames of its own.
    std::vector<int> wanted;
    for (int i = n - 300; i < n; ++i)
        wanted.push_back(i);
    levels.Request(wanted);
    file.StartBackgroundLevels(1);
    QVERIFY(file.BackgroundLevels() == &levels);
    for (int i = n / 2; i < n / 2 + 40; ++i) {
        const int level = levels.LevelNow(i);
        QVERIFY(level == d.peaks[size_t(i)] || level == 0); // 0: a worker has it
    }
    QTRY_VERIFY_WITH_TIMEOUT(levels.IsIdle(), 60000);
    for (int i : wanted)
        QVERIFY2(file.Frame(i)->HasLevel(), qPrintable(QString::number(i)));
    QTRY_VERIFY_WITH_TIMEOUT(levels.Finished(), 60000);
    QCOMPARE(levels.Done(), levels.Total());
    QCOMPARE(levels.Total(), n);
    for (int i = 0; i < n; ++i) {
        QVERIFY2(file.Frame(i)->HasLevel(), qPrintable(QString::number(i)));
        QCOMPARE(file.Frame(i)->Level(), d.peaks[size_t(i)]);
    }
    QCOMPARE(levels.MeasuredTwice(), 0);
    QCOMPARE(levels.MeasuredInBackground() + levels.MeasuredNow(), n);
    QVERIFY(calls.load() >= 1);
    const std::pair<int, int> arrived = levels.TakeArrived();
    QVERIFY(arrived.first >= 0 && arrived.second < n && arrived.first <= arrived.second);
    QCOMPARE(levels.TakeArrived(), std::make_pair(-1, -1));

    // A second file: a request replaced before it is taken is forgotten; Stop ends the work
    // and a later request measures again. A replaced listener is not called.
    CMp3File other(path.toStdString());
    other.Scan();
    CLevelFiller &queue = other.Levels();
    std::atomic<int> old{0};
    std::atomic<int> fresh{0};
    queue.SetListener([&old] { ++old; });
    queue.SetListener([&fresh] { ++fresh; });
    queue.Request({ 10, 11, 12 });
    queue.Request({ 400, 401 });
    queue.Stop();
    QVERIFY(queue.IsIdle());
    queue.Request({ 400, 401, 402 });
    QTRY_VERIFY_WITH_TIMEOUT(queue.IsIdle(), 60000);
    for (int i : { 400, 401, 402 })
        QCOMPARE(other.Frame(i)->Level(), d.peaks[size_t(i)]);
    QCOMPARE(old.load(), 0);
    QVERIFY(fresh.load() >= 1);
    QCOMPARE(queue.MeasuredTwice(), 0);
    // Frames neither measured nor waiting can be claimed again: none is left pending.
    for (int i : { 10, 11, 12 })
        QVERIFY(!queue.IsPending(i));
}

// Frames far apart (much garbage between them) are measured as well as neighbours.
void LevelsTest::levelsAcrossGarbage()
{
    QTemporaryDir dir;
    const QByteArray a = ReadAll(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    const QString path = WriteTemp(dir, a + QByteArray(70000, 'g') + a + QByteArray(100, 'g'));
    CMp3File reference(path.toStdString());
    reference.Scan();
    QCOMPARE(reference.Count(), 118);
    const FullDecode d = DecodeAll(reference);
    for (int step : {1, 5}) {
        CMp3File file(path.toStdString());
        file.Scan();
        file.PrecomputeLevels(step);
        for (int i = 0; i < file.Count(); i += step)
            QCOMPARE(file.Frame(i)->Level(), d.peaks[size_t(i)]);
    }
    CMp3File onDemand(path.toStdString());
    onDemand.Scan();
    for (int i : {59, 60, 61, 117})
        QCOMPARE(onDemand.Frame(i)->Level(), d.peaks[size_t(i)]);
}

// A level is computed once: later the file may change, the level stays.
void LevelsTest::levelKept()
{
    QTemporaryDir dir;
    const QString path = WriteTemp(dir, ReadAll(Fixture("mpeg1_44k_cbr128_stereo.mp3")));
    CMp3File file(path.toStdString());
    file.Scan();
    const int level = file.Frame(20)->Level();
    QVERIFY(level > 0);
    QVERIFY(QFile::resize(path, 0));
    QCOMPARE(file.Frame(20)->Level(), level);
    QCOMPARE(file.Frame(21)->Level(), 0); // unreadable now
}

// A full-scale negative sample gives the largest level.
void LevelsTest::fullScale()
{
    CMp3File file(Fixture("mpeg1_44k_fullscale_mono.mp3").toStdString());
    file.Scan();
    int top = 0;
    for (int i = 0; i < file.Count(); ++i)
        top = std::max(top, file.Frame(i)->Level());
    QCOMPARE(top, 32768);
}

// Decoder instances share nothing: two threads decoding different files at once get the same
// samples as alone.
void LevelsTest::independentInstances()
{
    CMp3File a(Fixture("mpeg1_44k_cbr128_stereo.mp3").toStdString());
    CMp3File b(Fixture("mpeg2_22k_cbr64_mono.mp3").toStdString());
    a.Scan();
    b.Scan();
    const FullDecode ra = DecodeAll(a);
    const FullDecode rb = DecodeAll(b);
    std::atomic<int> mismatches{0};
    auto run = [&mismatches](CMp3File *f, const QByteArray *expected) {
        for (int round = 0; round < 5; ++round)
            if (DecodeAll(*f).pcm != *expected)
                ++mismatches;
    };
    std::thread t1(run, &a, &ra.pcm);
    std::thread t2(run, &b, &rb.pcm);
    t1.join();
    t2.join();
    QCOMPARE(mismatches.load(), 0);
}

// The open file serves several threads at once, as with a player, a writer and the window:
// frame reads, tag requests and levels do not disturb each other.
void LevelsTest::concurrentReaders()
{
    const QString path = Fixture("id3v1_gbk_mpeg1_44k.mp3");
    CMp3File file(path.toStdString());
    file.Scan();
    const QByteArray bytes = ReadAll(path);
    std::atomic<int> errors{0};
    auto reader = [&]() {
        std::vector<uint8_t> buffer(CMp3Frame::kMaxLength);
        for (int round = 0; round < 20; ++round)
            for (int i = 0; i < file.Count(); ++i) {
                CMp3Frame *f = file.Frame(i);
                const int n = f->ReadBytes(buffer.data());
                if (n != f->Length(true)
                    || QByteArray(reinterpret_cast<const char *>(buffer.data()), n)
                           != bytes.mid(f->FrameStart(), n))
                    ++errors;
            }
    };
    auto tagger = [&]() {
        for (int round = 0; round < 200; ++round) {
            CId3v1Tag *tag = file.Id3v1Tag();
            if (!tag || tag->Fields().year != "2024")
                ++errors;
        }
    };
    std::thread a(reader), b(reader), c(tagger), d(tagger);
    int sum = 0;
    for (int i = 0; i < file.Count(); ++i)
        sum += file.Frame(i)->Level();
    a.join();
    b.join();
    c.join();
    d.join();
    QCOMPARE(errors.load(), 0);
    QVERIFY(sum > 0);
}

QTEST_GUILESS_MAIN(LevelsTest)
#include "tst_levels.moc"
