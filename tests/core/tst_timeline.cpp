// SPDX-License-Identifier: GPL-3.0-or-later
// The player's timeline against libmpg123's gapless decode of the same file, decoded frame by
// frame: where each frame's first sample plays, which frame starts nearest a time, and the
// playing length, over every kind of source (LAME Info and Xing headers, no header, ffmpeg's,
// MPEG-2.5, a rate change, free format, a file cut short, frames appended behind the promised
// ones, a trailing ID3v1 block); and the time text.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <mpg123.h>

#include <map>
#include <vector>

#include "CMp3File.h"
#include "CTimeline.h"

namespace {

QString Fixture(const char *name) { return QStringLiteral(FIXTURE_DIR "/") + name; }

// Start of each decoded frame and the total on the player's clock, in timeline ticks.
struct Reference {
    std::vector<int64_t> starts; // by mpg123's frame number (audio frames, the header left out)
    int64_t total = 0;
    bool ok = false;
};

Reference DecodeGapless(const QString &path)
{
    Reference ref;
    static const bool init = mpg123_init() == MPG123_OK;
    (void)init;
    mpg123_handle *h = mpg123_new(nullptr, nullptr);
    if (!h)
        return ref;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_format_none(h);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    const QByteArray name = QFile::encodeName(path);
    if (mpg123_open(h, name.constData()) == MPG123_OK) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mpg123_getformat(h, &rate, &channels, &encoding);
        for (;;) {
            off_t num = 0;
            unsigned char *audio = nullptr;
            size_t bytes = 0;
            const int err = mpg123_decode_frame(h, &num, &audio, &bytes);
            if (err == MPG123_NEW_FORMAT) {
                mpg123_getformat(h, &rate, &channels, &encoding);
                continue;
            }
            if (err == MPG123_DONE) {
                ref.ok = true;
                break;
            }
            if (err != MPG123_OK || rate <= 0 || channels <= 0)
                break;
            // Frames trimmed whole may not be reported: they start where the next one does.
            while (ref.starts.size() <= size_t(num))
                ref.starts.push_back(ref.total);
            ref.total += int64_t(bytes / 2 / size_t(channels)) * (CTimeline::kTicksPerSecond / rate);
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return ref;
}

// Copies of fixtures changed as a test needs them.
QString Truncated(const QTemporaryDir &dir, const QString &from, double keep)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = in.readAll();
    const QString path = dir.filePath(QStringLiteral("cut.mp3"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // Not on a frame boundary: the last frame is cut short.
    out.write(all.left(int(all.size() * keep) | 1));
    return path;
}

QString Joined(const QTemporaryDir &dir, const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return {};
    const QString path = dir.filePath(QStringLiteral("joined.mp3"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(fa.readAll() + fb.readAll());
    return path;
}

} // namespace

class TestTimeline : public QObject {
    Q_OBJECT

private slots:
    void againstGaplessDecode_data();
    void againstGaplessDecode();
    void format_data();
    void format();

private:
    QTemporaryDir m_dir;
};

void TestTimeline::againstGaplessDecode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("headerFrames");
    QTest::addColumn<bool>("gapless");
    const QString info = Fixture("exact/cbr_info_44k_stereo.mp3");
    QTest::newRow("lame-cbr-info") << info << 1 << true;
    QTest::newRow("lame-vbr-xing") << Fixture("exact/vbr_xing_44k_stereo.mp3") << 1 << true;
    QTest::newRow("no-header") << Fixture("exact/notag_44k_stereo.mp3") << 0 << false;
    QTest::newRow("ffmpeg-lavc") << Fixture("exact/ffmpeg_44k_stereo.mp3") << 1 << true;
    QTest::newRow("mpeg25") << Fixture("exact/mpeg25_8k_mono.mp3") << 0 << false;
    QTest::newRow("mpeg2-lame") << Fixture("exact/mpeg2_22k_mono.mp3") << 1 << true;
    QTest::newRow("rate-change") << Fixture("frames/mpeg1_then_mpeg2.mp3") << 0 << false;
    QTest::newRow("free-format") << Fixture("frames/free_format.mp3") << 1 << true;
    QTest::newRow("id3v1-tail") << Fixture("id3v1_gbk_mpeg1_44k.mp3") << 0 << false;
    QTest::newRow("truncated") << Truncated(m_dir, info, 0.6) << 1 << true;
    // Only the last frame cut short.
    QTest::newRow("truncated-last-frame") << Truncated(m_dir, info, 0.999) << 1 << true;
    QTest::newRow("appended") << Joined(m_dir, info, Fixture("exact/notag_44k_stereo.mp3")) << 1
                              << true;
}

void TestTimeline::againstGaplessDecode()
{
    QFETCH(QString, path);
    QFETCH(int, headerFrames);
    QFETCH(bool, gapless);
    QVERIFY(!path.isEmpty());
    CMp3File file(QFile::encodeName(path).toStdString());
    QVERIFY(file.Fd() >= 0);
    QVERIFY(file.Scan());
    const CTimeline timeline(file);
    const Reference ref = DecodeGapless(path);
    QVERIFY(ref.ok);
    QCOMPARE(timeline.HeaderFrames(), headerFrames);
    QCOMPARE(timeline.Gapless(), gapless);
    QCOMPARE(size_t(timeline.AudioFrames()), ref.starts.size());

    // The playing length is the gapless decode's, sample for sample.
    QCOMPARE(timeline.PlayingTicks(), ref.total);
    QCOMPARE(timeline.StartTicks(timeline.Count()), ref.total);

    const int h = timeline.HeaderFrames();
    for (int k = 0; k < timeline.AudioFrames(); ++k) {
        const int p = h + k;
        const int64_t half = int64_t(timeline.SamplesPerFrame(p)) / 2
            * (CTimeline::kTicksPerSecond / timeline.SampleRate(p));
        // Frame -> time: where the frame's first sample plays, to the sample.
        const int64_t start = timeline.StartTicks(p);
        if (start != ref.starts[size_t(k)])
            QFAIL(qPrintable(QStringLiteral("frame %1 starts at %2 ticks, the decode at %3")
                                 .arg(p)
                                 .arg(start)
                                 .arg(ref.starts[size_t(k)])));
        // Time -> frame: a time a third of a frame behind the decoded start gives a frame
        // whose decoded start is within half a frame of it.
        const int64_t t = ref.starts[size_t(k)] + half * 2 / 3;
        if (t >= ref.total)
            continue;
        const int nearest = timeline.NearestFrame(t);
        QVERIFY(nearest >= 0 && nearest <= timeline.Count());
        const int64_t got = nearest < h ? 0
            : nearest - h < int(ref.starts.size()) ? ref.starts[size_t(nearest - h)]
                                                   : ref.total;
        if (std::abs(got - t) > half)
            QFAIL(qPrintable(QStringLiteral("%1 ticks gave frame %2 at %3").arg(t).arg(nearest).arg(got)));
    }
    // The header frame and the first audio frame both start at 0; a time of 0 gives frame 0.
    QCOMPARE(timeline.StartTicks(0), int64_t(0));
    QCOMPARE(timeline.NearestFrame(0), 0);
    QCOMPARE(timeline.NearestFrame(ref.total + 1000000), timeline.NearestFrame(ref.total));
    QCOMPARE(timeline.FrameAt(ref.total), timeline.Count());
}

void TestTimeline::format_data()
{
    QTest::addColumn<qint64>("hundredths");
    QTest::addColumn<qint64>("extraTicks");
    QTest::addColumn<bool>("hours");
    QTest::addColumn<QString>("text");
    const qint64 half = CTimeline::kTicksPerHundredth / 2;
    QTest::newRow("zero") << 0LL << 0LL << false << "00:00.00";
    QTest::newRow("round-down") << 3125LL << half - 1 << false << "00:31.25";
    QTest::newRow("round-up") << 3125LL << half << false << "00:31.26";
    QTest::newRow("carry-to-minute") << 5999LL << half << false << "01:00.00";
    QTest::newRow("hours") << 360000LL << 0LL << true << "1:00:00.00";
    QTest::newRow("hours-short-time") << 6150LL << 0LL << true << "0:01:01.50";
    QTest::newRow("carry-to-hour") << 359999LL << half << true << "1:00:00.00";
    QTest::newRow("minutes-past-an-hour") << 372000LL << 0LL << false << "62:00.00";
}

void TestTimeline::format()
{
    QFETCH(qint64, hundredths);
    QFETCH(qint64, extraTicks);
    QFETCH(bool, hours);
    QFETCH(QString, text);
    const int64_t ticks = hundredths * CTimeline::kTicksPerHundredth + extraTicks;
    QCOMPARE(QString::fromStdString(CTimeline::Format(ticks, hours)), text);
}

QTEST_GUILESS_MAIN(TestTimeline)
#include "tst_timeline.moc"
