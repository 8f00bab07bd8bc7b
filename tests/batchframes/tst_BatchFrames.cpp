// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's frame-accurate library: playing times against libmpg123's decode, the checked time
// entry, cuts and splits decoded sample for sample, merges of own parts against the source, the
// source's tags kept in front of every output (read back with TagLib).

#include "BatchTexts.h"
#include "CExactPiece.h"
#include "CExactSource.h"
#include "CFileSplitter.h"
#include "CFrameCut.h"
#include "CFrameLength.h"
#include "CFrameMerge.h"
#include "CFramePieceTag.h"
#include "CFramePieceWriter.h"
#include "CFrameSizeParts.h"
#include "CFrameSplit.h"
#include "CFrameTimeline.h"
#include "CLameHeader.h"
#include "CMp3Frame.h"
#include "CMp3File.h"
#include "CTimeEntry.h"
#include "FrameTexts.h"
#include "FramesTestUtil.h"
#include "Id3v2Size.h"
#include "PieceTagFixtures.h"

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace FramesTestUtil;

namespace {

std::string Fixture(const char *name) { return std::string(FIXTURE_DIR) + "/" + name; }

// The bytes of timeline frames [first, end) as the source holds them.
std::vector<uint8_t> FrameBytes(const CFrameTimeline &t, int first, int end)
{
    std::vector<uint8_t> out;
    for (int i = first; i < end; ++i) {
        std::vector<uint8_t> frame(size_t(t.Length(i)));
        t.File().ReadAt(t.Offset(i), frame.data(), t.Length(i));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

std::vector<int16_t> Slice(const Pcm &pcm, int64_t b, int64_t e)
{
    return std::vector<int16_t>(pcm.samples.begin() + b * pcm.channels,
                                pcm.samples.begin() + e * pcm.channels);
}

// A file's bytes behind its leading ID3v2 tag.
std::vector<uint8_t> Untagged(const std::string &path)
{
    std::vector<uint8_t> bytes = ReadAll(path);
    bytes.erase(bytes.begin(), bytes.begin() + Id3v2Size::Leading(bytes.data(), int64_t(bytes.size())));
    return bytes;
}

// Checks one written piece of `source` for timeline frames [first, end): exact sources decode
// (gapless) to exactly the source's samples of that range and carry their own header frame;
// the others hold exactly the source's frames (behind the tag the piece may carry).
void CheckPiece(const CFrameTimeline &source, int first, int end, const std::string &piece)
{
    CExactSource exact(source.File());
    CMp3File out(piece);
    out.Scan();
    const CFrameTimeline written(out);
    if (exact.Eligible() && !source.FreeFormat()) {
        // Its own header frame counts its own frames, so players show the piece's length.
        QCOMPARE(written.HeaderFrames(), 1);
        std::vector<uint8_t> head(size_t(out.Frame(0)->StoredLength()));
        out.ReadAt(out.Frame(0)->FrameStart(), head.data(), int(head.size()));
        CLameHeader tag;
        QVERIFY(tag.Read(head.data(), head.size()));
        QCOMPARE(tag.Frames(), written.Count());
        const auto [b, e] = CExactPiece::SampleRange(exact, source.IndexOf(first), source.IndexOf(end));
        // The piece holds the samples a player plays from the frame's start on its clock.
        const int64_t tps = CFrameTimeline::kTicksPerSecond / source.SampleRate(first);
        QCOMPARE(b * tps, source.StartTicks(first));
        QCOMPARE(e * tps, source.StartTicks(end));
        const Pcm whole = Decode(source.File().FileName(), true);
        const Pcm part = Decode(piece, true);
        QVERIFY(whole.ok && part.ok);
        QCOMPARE(part.Frames(), e - b);
        // libmpg123's float synthesis rounds a few scattered samples of mono streams one step
        // differently (stereo ones are held to equality) when the same frames sit elsewhere in a stream; a piece that is off by
        // even one sample differs almost everywhere.
        const std::vector<int16_t> expected = Slice(whole, b, e);
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            QVERIFY(std::abs(int(expected[i]) - int(part.samples[i])) <= 1);
            differ += expected[i] != part.samples[i];
        }
        QVERIFY2(differ <= (whole.channels == 1 ? expected.size() / 1000 : 0),
                 qPrintable(QString::number(differ)));
    } else {
        QVERIFY(Untagged(piece) == FrameBytes(source, first, end));
    }
}

// Boundary p is the one nearest `ticks` on the player's clock, within half a frame of it.
bool IsNearest(const CFrameTimeline &timeline, int p, int64_t ticks)
{
    const int64_t d = std::abs(timeline.StartTicks(p) - ticks);
    const int f = std::min(p, timeline.Count() - 1);
    const int64_t half = int64_t(timeline.SamplesPerFrame(f)) / 2
        * (CFrameTimeline::kTicksPerSecond / timeline.SampleRate(f));
    for (int q : {p - 1, p + 1})
        if (q >= 0 && q <= timeline.Count() && std::abs(timeline.StartTicks(q) - ticks) < d)
            return false;
    return d <= half || ticks >= timeline.TotalTicks();
}

// What a tag reader (TagLib) finds in `path`: an ID3v2.3 tag with the fixture's title and
// artist, `album`, the track "n/N" (none for n = 0), and the fixture's cover when `cover`.
void CheckTag(const std::string &path, const QString &album, int n, int count, bool cover)
{
    TagLib::MPEG::File f(path.c_str(), false);
    TagLib::ID3v2::Tag *tag = f.ID3v2Tag();
    QVERIFY2(tag && !tag->isEmpty(), path.c_str());
    QCOMPARE(int(tag->header()->majorVersion()), 3);
    const auto text = [](const TagLib::String &s) { return QString::fromStdString(s.to8Bit(true)); };
    QCOMPARE(text(tag->title()), PieceTagFixtures::kTitle);
    QCOMPARE(text(tag->artist()), PieceTagFixtures::kArtist);
    QCOMPARE(text(tag->album()), album);
    const TagLib::ID3v2::FrameList track = tag->frameList("TRCK");
    QCOMPARE(text(track.isEmpty() ? TagLib::String() : track.front()->toString()),
             n > 0 ? QStringLiteral("%1/%2").arg(n).arg(count) : QString());
    const TagLib::ID3v2::FrameList pictures = tag->frameList("APIC");
    QCOMPARE(pictures.size(), cover ? 1u : 0u);
    if (cover) {
        const auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(pictures.front());
        QVERIFY(picture);
        const TagLib::ByteVector png = picture->picture();
        QCOMPARE(QByteArray(png.data(), int(png.size())), PieceTagFixtures::TinyPng());
    }
    // The source's length is no piece's length.
    QVERIFY(tag->frameList("TLEN").isEmpty());
}

// `tagged` and `plain` decode to the same samples, and hold the same bytes behind the tag.
void CheckSameAudio(const std::string &tagged, const std::string &plain)
{
    QVERIFY(Untagged(tagged) == ReadAll(plain));
    const Pcm a = Decode(tagged, true);
    const Pcm b = Decode(plain, true);
    QVERIFY(a.ok && b.ok && a.Frames() > 0);
    QVERIFY(a.samples == b.samples);
}

} // namespace

class TestBatchFrames : public QObject {
    Q_OBJECT

private slots:
    void durations_data();
    void durations();
    void parse_data();
    void parse();
    void ranges();
    void partLengths_data();
    void partLengths();
    void cut_data();
    void cut();
    void cutRefusals();
    void splitByLength_data();
    void splitByLength();
    void equalParts_data();
    void equalParts();
    void splitBySize_data();
    void splitBySize();
    void cancelAndWriteFailure();
    void mergeDropsEveryHeaderFrame_data();
    void mergeDropsEveryHeaderFrame();
    void playingClock_data();
    void playingClock();
    void tagsKept_data();
    void tagsKept();
};

void TestBatchFrames::durations_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("headerFrames");
    QTest::addColumn<bool>("freeFormat");
    QTest::newRow("CBR with Info frame") << "mpeg1_44k_cbr128_info.mp3" << 1 << false;
    QTest::newRow("CBR, ID3v1 behind") << "id3v1_gbk_mpeg1_44k.mp3" << 0 << false;
    QTest::newRow("MPEG-2.5 8 kHz") << "mpeg25_8k_cbr8_mono.mp3" << 0 << false;
    QTest::newRow("VBR with Xing") << "frames/vbr_xing.mp3" << 1 << false;
    QTest::newRow("VBR without Xing") << "frames/vbr_noxing.mp3" << 0 << false;
    QTest::newRow("bit rate switching") << "frames/bitrate_switch.mp3" << 0 << false;
    QTest::newRow("MPEG-1 then MPEG-2") << "frames/mpeg1_then_mpeg2.mp3" << 0 << false;
    QTest::newRow("150 KB picture tag") << "frames/big_picture_tag.mp3" << 1 << false;
    QTest::newRow("free format") << "frames/free_format.mp3" << 1 << true;
}

// The timeline's length is the gapless decode's length (every frame at its own rate, delay and
// padding dropped), its decoded length the raw decode's, to the tick.
void TestBatchFrames::durations()
{
    QFETCH(QString, file);
    QFETCH(int, headerFrames);
    QFETCH(bool, freeFormat);
    const std::string path = Fixture(file.toUtf8().constData());
    CMp3File mp3(path);
    mp3.Scan();
    const CFrameTimeline timeline(mp3);
    QVERIFY(!timeline.Empty());
    QCOMPARE(timeline.HeaderFrames(), headerFrames);
    QCOMPARE(timeline.FreeFormat(), freeFormat);
    const Pcm raw = Decode(path, false);
    QVERIFY(raw.ok);
    QCOMPARE(timeline.DecodedTicks(), raw.ticks);
    const Pcm gapless = Decode(path, true);
    QVERIFY(gapless.ok);
    QCOMPARE(timeline.TotalTicks(), gapless.ticks);

    // Frames lie back to back inside the audio (no tag byte), and time maps to frames both ways.
    for (int i = 0; i < timeline.Count(); ++i) {
        if (i > 0)
            QVERIFY(timeline.Offset(i) >= timeline.Offset(i - 1) + timeline.Length(i - 1));
        uint8_t sync[2];
        QCOMPARE(mp3.ReadAt(timeline.Offset(i), sync, 2), 2);
        QVERIFY(sync[0] == 0xFF && (sync[1] & 0xE0) == 0xE0);
        const int64_t start = timeline.StartTicks(i);
        if (timeline.StartTicks(i + 1) == start)
            continue; // all in the skipped delay or the dropped padding
        QCOMPARE(timeline.FrameAt(start), i);
        QCOMPARE(timeline.FrameAt(timeline.StartTicks(i + 1) - 1), i);
        QCOMPARE(timeline.NearestFrame(start + 1), i);
    }
    QCOMPARE(timeline.FrameAt(timeline.TotalTicks()), timeline.Count());
    QCOMPARE(timeline.FrameAt(-5), 0);
}

void TestBatchFrames::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("hundredths");
    QTest::newRow("m:ss") << "1:30" << true << qint64(9000);
    QTest::newRow("mm:ss.cc") << "01:30.25" << true << qint64(9025);
    QTest::newRow("hh:mm:ss.cc") << "01:02:03.04" << true << qint64(372304);
    QTest::newRow("h:mm:ss") << "2:00:00" << true << qint64(720000);
    QTest::newRow("seconds") << "90" << true << qint64(9000);
    QTest::newRow("seconds with decimals") << "90.5" << true << qint64(9050);
    QTest::newRow("decimals rounded") << "1.005" << true << qint64(101);
    QTest::newRow("minutes past 60") << "90:00" << true << qint64(540000);
    QTest::newRow("spaces around") << "  1:30 " << true << qint64(9000);
    QTest::newRow("full-width colon") << "1\xEF\xBC\x9A" "30" << true << qint64(9000);
    QTest::newRow("zero") << "0" << true << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blank") << "   " << false << qint64(0);
    QTest::newRow("negative") << "-5" << false << qint64(0);
    QTest::newRow("seconds 75") << "1:75" << false << qint64(0);
    QTest::newRow("seconds 60") << "1:60" << false << qint64(0);
    QTest::newRow("minutes 60 behind hours") << "1:60:00" << false << qint64(0);
    QTest::newRow("three-digit seconds") << "1:005" << false << qint64(0);
    QTest::newRow("four fields") << "1:2:3:4" << false << qint64(0);
    QTest::newRow("empty seconds") << "1:" << false << qint64(0);
    QTest::newRow("empty minutes") << ":30" << false << qint64(0);
    QTest::newRow("two dots") << "1.2.3" << false << qint64(0);
    QTest::newRow("comma") << "1,5" << false << qint64(0);
    QTest::newRow("dot only") << "." << false << qint64(0);
    QTest::newRow("exponent") << "1e3" << false << qint64(0);
    QTest::newRow("huge") << "999999999999" << false << qint64(0);
}

void TestBatchFrames::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(qint64, hundredths);
    int64_t value = -1;
    QCOMPARE(CTimeEntry::Parse(text.toStdString(), value), accepted);
    if (accepted) {
        QCOMPARE(qint64(value), hundredths);
        // What Format writes reads back.
        int64_t again = -1;
        QVERIFY(CTimeEntry::Parse(CTimeEntry::Format(value), again));
        QCOMPARE(again, value);
    }
}

// Range checks name the file's length as HH:MM:SS.cc.
void TestBatchFrames::ranges()
{
    const int64_t length = 20015 * CFrameTimeline::kTicksPerHundredth + 7; // 200.15 s and a bit
    QCOMPARE(CTimeEntry::Format(20015), std::string("00:03:20.15"));
    QVERIFY(CTimeEntry::CheckRange(1000, 1500, length, "a.mp3").empty());
    QVERIFY(CTimeEntry::CheckRange(1000, 999999, length, "a.mp3").empty()); // to the end
    QVERIFY(CTimeEntry::CheckRange(20015, 20020, length, "a.mp3").empty()); // inside the last tick
    for (auto [start, end] : {std::pair<int64_t, int64_t>{1500, 1500}, {1500, 1000}}) {
        const std::string m = CTimeEntry::CheckRange(start, end, length, "a.mp3");
        QVERIFY(m.find("必须早于结束时间") != std::string::npos);
        QVERIFY(m.find("a.mp3") != std::string::npos);
        QVERIFY(m.find("00:03:20.15") != std::string::npos);
    }
    const std::string beyond = CTimeEntry::CheckRange(30000, 40000, length, "a.mp3");
    QVERIFY(beyond.find("超出了文件 a.mp3 的长度 00:03:20.15") != std::string::npos);
    QVERIFY(!CTimeEntry::CheckRange(20016, 30000, length, "a.mp3").empty());

    int64_t s = 0;
    int64_t e = 0;
    const std::string bad = CTimeEntry::ParseRange("abc", "1:00", length, "a.mp3", s, e);
    QVERIFY(bad.find("abc") != std::string::npos);
    QVERIFY(CTimeEntry::ParseRange("0:10", "1:30", length, "a.mp3", s, e).empty());
    QCOMPARE(s, int64_t(1000));
    QCOMPARE(e, int64_t(9000));
}

void TestBatchFrames::partLengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("hundredths"); // -1: refused
    QTest::newRow("one second") << "1" << qint64(100);
    QTest::newRow("seconds") << "300" << qint64(30000);
    QTest::newRow("mm:ss") << "5:00" << qint64(30000);
    QTest::newRow("24 h as mm:ss") << "1440:00" << qint64(8640000);
    QTest::newRow("24 h as hh:mm:ss") << "24:00:00" << qint64(8640000);
    QTest::newRow("over 24 h") << "1440:01" << qint64(-1);
    QTest::newRow("under 1 s") << "0.99" << qint64(-1);
    QTest::newRow("zero") << "0" << qint64(-1);
    QTest::newRow("letters") << "abc" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestBatchFrames::partLengths()
{
    QFETCH(QString, text);
    QFETCH(qint64, hundredths);
    int64_t value = 0;
    const std::string message = CTimeEntry::ParsePartLength(text.toStdString(), value);
    QCOMPARE(message.empty(), hundredths >= 0);
    if (hundredths >= 0)
        QCOMPARE(qint64(value), hundredths);
    else
        QVERIFY(message.find("1 秒到 24 小时") != std::string::npos);
    int parts = 0;
    QVERIFY(CTimeEntry::ParsePartCount("7", parts).empty());
    QCOMPARE(parts, 7);
    QVERIFY(!CTimeEntry::ParsePartCount("0", parts).empty());
    QVERIFY(!CTimeEntry::ParsePartCount("2.5", parts).empty());
}

void TestBatchFrames::cut_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    // 1.28 s and 2.56 s are 47 samples before the starts of frames 50 and 99 at 44.1 kHz on the
    // player's clock (1152 samples a frame, 576 + 529 skipped).
    QTest::newRow("VBR Xing, on frame edges") << "frames/vbr_xing.mp3" << qint64(128) << qint64(256);
    QTest::newRow("VBR Xing, inside frames") << "frames/vbr_xing.mp3" << qint64(100) << qint64(450);
    QTest::newRow("VBR Xing, from 0") << "frames/vbr_xing.mp3" << qint64(0) << qint64(150);
    QTest::newRow("VBR Xing, to the end") << "frames/vbr_xing.mp3" << qint64(500) << qint64(99900);
    QTest::newRow("VBR Xing, inside one frame") << "frames/vbr_xing.mp3" << qint64(300) << qint64(301);
    QTest::newRow("VBR no Xing") << "frames/vbr_noxing.mp3" << qint64(128) << qint64(256);
    QTest::newRow("picture tag 2.00-4.50") << "frames/big_picture_tag.mp3" << qint64(200) << qint64(450);
    QTest::newRow("bit rate switching") << "frames/bitrate_switch.mp3" << qint64(150) << qint64(250);
    QTest::newRow("CBR Info") << "exact/cbr_info_44k_stereo.mp3" << qint64(128) << qint64(256);
    QTest::newRow("MPEG-2 22 kHz") << "exact/mpeg2_22k_mono.mp3" << qint64(100) << qint64(200);
    QTest::newRow("MPEG-1 then MPEG-2") << "frames/mpeg1_then_mpeg2.mp3" << qint64(150) << qint64(300);
    QTest::newRow("free format") << "frames/free_format.mp3" << qint64(18) << qint64(200);
}

void TestBatchFrames::cut()
{
    QFETCH(QString, file);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QTemporaryDir dir;
    const std::string path = Fixture(file.toUtf8().constData());
    CMp3File mp3(path);
    mp3.Scan();
    const CFrameTimeline timeline(mp3);
    int first = 0;
    int last = 0;
    CFrameCut::Frames(timeline, start, end, first, last);

    // Both edges move to the frame boundary nearest them on the player's clock; a range shorter
    // than that keeps the frame holding its start.
    const int64_t t = CFrameTimeline::kTicksPerHundredth;
    QVERIFY(last > first);
    if (timeline.NearestFrame(start * t) == timeline.NearestFrame(end * t)) {
        QVERIFY(timeline.StartTicks(first) <= start * t && start * t < timeline.StartTicks(first + 1));
        QCOMPARE(last, first + 1);
    } else {
        QVERIFY(IsNearest(timeline, first, start * t));
        QVERIFY(IsNearest(timeline, last, end * t));
    }
    if (end * t >= timeline.TotalTicks()) {
        QCOMPARE(last, timeline.Count());
    } else if (last > first + 1) {
        // The length is the asked length within one frame.
        const int64_t frame = int64_t(timeline.SamplesPerFrame(first))
            * (CFrameTimeline::kTicksPerSecond / timeline.SampleRate(first));
        QVERIFY(std::abs((timeline.StartTicks(last) - timeline.StartTicks(first)) - (end - start) * t)
                <= frame);
    }
    if (file == "frames/vbr_xing.mp3" && start == 128) {
        QCOMPARE(first, 50);
        QCOMPARE(last, 99);
    }

    FrameCutRequest request;
    request.sourcePath = path;
    request.start = start;
    request.end = end;
    request.outputFolder = dir.filePath("out/nested").toStdString(); // made as needed
    RecordingSink sink;
    FrameJobResult result;
    QVERIFY(CFrameCut::Run(request, sink, {}, &result));
    QCOMPARE(sink.LastText(), std::string(BatchTexts::CutDone));
    QCOMPARE(result.written.size(), size_t(1));
    const std::string piece = result.written[0];
    QCOMPARE(piece, result.folder + "Cut_" + path.substr(path.rfind('/') + 1));
    QCOMPARE(sink.positions.back(), sink.ranges.back().second);
    CheckPiece(timeline, first, last, piece);
    // Plain copies say so.
    const bool plain = timeline.FreeFormat() || !CExactSource(mp3).Eligible();
    QCOMPARE(result.notes.size(), size_t(plain ? 1 : 0));
}

void TestBatchFrames::cutRefusals()
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString();
    const std::string vbr = Fixture("frames/vbr_xing.mp3");
    struct Case {
        FrameCutRequest request;
        std::string expected; // part of the message
    };
    const std::string text = Fixture("make_frames_fixtures.sh");
    const std::vector<Case> cases = {
        {{vbr, 100, 200, ""}, BatchTexts::OutputFolderEmpty},
        {{"", 100, 200, out}, FrameTexts::NoSource},
        {{out + "/missing.mp3", 100, 200, out}, out + "/missing.mp3"},
        {{out, 100, 200, out}, "无法打开文件 " + out}, // a folder
        {{text, 100, 200, out}, FrameTexts::NoFrames(text)},
        // The playing length: the 6 s the file was made from (6.03 s with delay and padding).
        {{vbr, 700, 800, out}, "超出了文件 " + vbr + " 的长度 00:00:06.00"},
        {{vbr, 300, 200, out}, "必须早于结束时间"},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        QVERIFY(!CFrameCut::Run(c.request, sink));
        QCOMPARE(sink.messages.size(), size_t(1));
        QVERIFY2(sink.LastText().find(c.expected) != std::string::npos, sink.LastText().c_str());
        QCOMPARE(sink.messages[0].icon, BatchIcon::Error);
    }
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestBatchFrames::splitByLength_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("part");
    QTest::addColumn<bool>("rejoinsExactly"); // the clean merge gives the source's frames back
    QTest::newRow("VBR Xing, 1 s") << "frames/vbr_xing.mp3" << qint64(100) << true;
    QTest::newRow("VBR Xing, 2.5 s") << "frames/vbr_xing.mp3" << qint64(250) << true;
    QTest::newRow("picture tag, 1:00 longer than the file") << "frames/big_picture_tag.mp3"
                                                         << qint64(6000) << true;
    QTest::newRow("CBR Info, 1 s") << "exact/cbr_info_44k_stereo.mp3" << qint64(100) << true;
    // Not 1 s: an edge then falls one frame before the switch, and the frame index of that part
    // does not take its lone MPEG-1 frame in front of the MPEG-2 frames (chained frames only).
    QTest::newRow("MPEG-1 then MPEG-2, 1.5 s") << "frames/mpeg1_then_mpeg2.mp3" << qint64(150) << false;
    QTest::newRow("free format, 1 s") << "frames/free_format.mp3" << qint64(100) << true;
}

// Every part but the last lasts the part length within one frame, with its edges nearest k*N on
// the player's clock; a rest shorter than a frame is no part of its own; the parts hold the
// source's frames in order; merged again they give the source's frames.
void TestBatchFrames::splitByLength()
{
    QFETCH(QString, file);
    QFETCH(qint64, part);
    QFETCH(bool, rejoinsExactly);
    QTemporaryDir dir;
    const std::string path = Fixture(file.toUtf8().constData());
    CMp3File mp3(path);
    mp3.Scan();
    const CFrameTimeline timeline(mp3);
    FrameSplitRequest request;
    request.partHundredths = part;
    const auto parts = CFrameSplit::Parts(timeline, request);
    const int64_t step = part * CFrameTimeline::kTicksPerHundredth;
    const int64_t edges = (timeline.TotalTicks() + step - 1) / step;
    QVERIFY(int64_t(parts.size()) == edges || int64_t(parts.size()) == edges - 1);
    QCOMPARE(parts.front().first, 0);
    QCOMPARE(parts.back().second, timeline.Count());
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            QCOMPARE(parts[k].first, parts[k - 1].second);
        QVERIFY(IsNearest(timeline, parts[k].first, int64_t(k) * step));
        if (k + 1 < parts.size()) {
            const int f = parts[k].first;
            const int64_t frame = int64_t(timeline.SamplesPerFrame(f))
                * (CFrameTimeline::kTicksPerSecond / timeline.SampleRate(f));
            QVERIFY(std::abs(timeline.StartTicks(parts[k].second) - timeline.StartTicks(f) - step)
                    <= frame);
        }
    }

    RecordingSink sink;
    FrameJobResult result;
    const std::string out = dir.filePath("parts").toStdString();
    QVERIFY(CFrameSplit::Run({path}, out, request, sink, {}, &result));
    QCOMPARE(sink.LastText(), std::string(BatchTexts::CutDone));
    QCOMPARE(result.written.size(), parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        QCOMPARE(result.written[k], CFileSplitter::PartPath(result.folder, path, k + 1));
        CheckPiece(timeline, parts[k].first, parts[k].second, result.written[k]);
    }

    RecordingSink mergeSink;
    FrameJobResult merged;
    QVERIFY(CFrameMerge::Run(result.written, dir.filePath("merged").toStdString(), mergeSink, {}, &merged));
    QCOMPARE(mergeSink.LastText(), std::string(BatchTexts::MergeDone));
    CMp3File joined(merged.written.at(0));
    joined.Scan();
    const CFrameTimeline whole(joined);
    if (rejoinsExactly) {
        const std::vector<uint8_t> source = FrameBytes(timeline, 0, timeline.Count());
        const std::vector<uint8_t> back = FrameBytes(whole, 0, whole.Count());
        // Trailing frames that hold encoder padding only may be left out of the join.
        QVERIFY(back.size() <= source.size());
        QVERIFY(source.size() - back.size() < 4 * 1441);
        QVERIFY(std::equal(back.begin(), back.end(), source.begin()));
    } else {
        // Mixed streams are joined as they are: every part's frames, the user warned.
        QVERIFY(ReadAll(merged.written[0]) == FrameBytes(timeline, 0, timeline.Count()));
        QCOMPARE(merged.notes.size(), size_t(1));
    }
}

void TestBatchFrames::equalParts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("parts");
    QTest::newRow("VBR, 3") << "frames/vbr_xing.mp3" << 3;
    QTest::newRow("VBR, 7") << "frames/vbr_xing.mp3" << 7;
    QTest::newRow("MPEG-1 then MPEG-2, 4") << "frames/mpeg1_then_mpeg2.mp3" << 4;
    QTest::newRow("free format, 2") << "frames/free_format.mp3" << 2;
    QTest::newRow("more parts than frames") << "mpeg1_44k_fullscale_mono.mp3" << 20;
}

void TestBatchFrames::equalParts()
{
    QFETCH(QString, file);
    QFETCH(int, parts);
    const std::string path = Fixture(file.toUtf8().constData());
    CMp3File mp3(path);
    mp3.Scan();
    const CFrameTimeline timeline(mp3);
    FrameSplitRequest request;
    request.mode = FrameSplitRequest::Mode::EqualParts;
    request.parts = parts;
    const auto ranges = CFrameSplit::Parts(timeline, request);
    QCOMPARE(int(ranges.size()), std::min(parts, timeline.Count()));
    QCOMPARE(ranges.back().second, timeline.Count());
    const int64_t total = timeline.TotalTicks();
    for (size_t k = 0; k < ranges.size(); ++k) {
        QVERIFY(ranges[k].second > ranges[k].first);
        if (k > 0)
            QCOMPARE(ranges[k].first, ranges[k - 1].second);
        if (int(ranges.size()) == parts) {
            const int64_t frame = timeline.StartTicks(ranges[k].first + 1) - timeline.StartTicks(ranges[k].first);
            QVERIFY(std::abs(timeline.StartTicks(ranges[k].first) - total * int64_t(k) / parts) < frame);
        }
    }
}

void TestBatchFrames::splitBySize_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("partBytes");
    QTest::newRow("VBR with Xing, 8000") << "frames/vbr_xing.mp3" << 8000;
    QTest::newRow("VBR with Xing, 20000") << "frames/vbr_xing.mp3" << 20000;
    // The whole file's Info frame must not lead part 1 (it would claim the whole length).
    QTest::newRow("CBR with Info frame") << "mpeg1_44k_cbr128_info.mp3" << 9000;
    QTest::newRow("bit rate switching") << "frames/bitrate_switch.mp3" << 7000;
    QTest::newRow("150 KB picture tag") << "frames/big_picture_tag.mp3" << 20000;
    QTest::newRow("mixed versions: whole frames") << "frames/mpeg1_then_mpeg2.mp3" << 9000;
    QTest::newRow("free format: whole frames") << "frames/free_format.mp3" << 5000;
    // Smaller than a piece of one frame: one frame per part, never an empty part.
    QTest::newRow("below one frame") << "mpeg1_44k_fullscale_mono.mp3" << 100;
}

// Every part ends on the last whole frame that fits the size, is an exact piece with its own
// header (or the frames as they are where the stream allows no exact piece), and the parts
// cover the file's frames with none empty.
void TestBatchFrames::splitBySize()
{
    QFETCH(QString, file);
    QFETCH(int, partBytes);
    QTemporaryDir dir;
    const std::string path = Fixture(file.toUtf8().constData());
    CMp3File mp3(path);
    mp3.Scan();
    const CFrameTimeline timeline(mp3);
    const CFramePieceWriter writer(timeline);
    FrameSplitRequest request;
    request.mode = FrameSplitRequest::Mode::PartBytes;
    request.partBytes = partBytes;
    const CFramePieceTag tag = CFramePieceTag::Of(path);
    CFramePieceTag::Level level = CFramePieceTag::Level::Whole;
    const auto parts = CFrameSizeParts::Tagged(writer, tag, partBytes, level);
    // The 150 KB cover does not fit next to a part: its parts carry the texts only.
    QCOMPARE(level, file == "frames/big_picture_tag.mp3" ? CFramePieceTag::Level::TextsOnly
                                                          : CFramePieceTag::Level::Whole);
    QVERIFY(parts.size() > 1);
    QCOMPARE(parts.front().first, 0);
    QCOMPARE(parts.back().second, timeline.Count());
    for (size_t k = 0; k < parts.size(); ++k) {
        QVERIFY(parts[k].second > parts[k].first);
        if (k > 0)
            QCOMPARE(parts[k].first, parts[k - 1].second);
        const int64_t tagBytes = int64_t(tag.For(int(k + 1), int(parts.size()), level).size());
        const int64_t bytes = tagBytes + writer.Bytes(parts[k].first, parts[k].second);
        QVERIFY(bytes <= partBytes || parts[k].second - parts[k].first == 1);
        if (k + 1 < parts.size())
            QVERIFY(tagBytes + writer.Bytes(parts[k].first, parts[k].second + 1) > partBytes);
    }
    QVERIFY(parts.size() <= CFrameSizeParts::MostParts(uint64_t(mp3.FileSize()), partBytes)
            || partBytes < CFrameSizeParts::kSlack);

    RecordingSink sink;
    FrameJobResult result;
    const std::string out = dir.filePath("parts").toStdString();
    QVERIFY(CFrameSplit::Run({path}, out, request, sink, {}, &result));
    QCOMPARE(sink.LastText(), std::string(BatchTexts::CutDone));
    QCOMPARE(result.written.size(), parts.size());
    QCOMPARE(QDir(dir.filePath("parts")).entryList(QDir::Files).size(), qsizetype(parts.size()));
    for (size_t k = 0; k < parts.size(); ++k) {
        QCOMPARE(result.written[k], CFileSplitter::PartPath(result.folder, path, k + 1));
        QCOMPARE(int64_t(Untagged(result.written[k]).size()), writer.Bytes(parts[k].first, parts[k].second));
        QCOMPARE(ReadAll(result.written[k]).size() - Untagged(result.written[k]).size(),
                 tag.For(int(k + 1), int(parts.size()), level).size());
        // Decoding every piece of a long list takes long; its first and last ones show the rule.
        if (parts.size() <= 12 || k == 0 || k + 1 == parts.size())
            CheckPiece(timeline, parts[k].first, parts[k].second, result.written[k]);
    }
}

void TestBatchFrames::cancelAndWriteFailure()
{
    QTemporaryDir dir;
    const std::string vbr = Fixture("frames/vbr_xing.mp3");
    FrameSplitRequest request;
    request.partHundredths = 100;

    // Cancelled at the first report: nothing is left behind, and the job says so.
    RecordingSink sink;
    FrameJobResult result;
    FrameJobControl control;
    control.cancelRequested = [] { return true; };
    QVERIFY(!CFrameSplit::Run({vbr}, dir.filePath("c").toStdString(), request, sink, control, &result));
    QVERIFY(result.cancelled);
    QCOMPARE(sink.LastText(), std::string(FrameTexts::Cancelled));
    QVERIFY(QDir(dir.filePath("c")).entryList(QDir::Files).isEmpty());

    // A part that cannot be written stops the batch for real: named, no done message, later
    // files untouched; a file without frames before it is skipped with a message.
    const std::string out = dir.filePath("w").toStdString();
    QVERIFY(QDir().mkpath(QString::fromStdString(out + "/2__vbr_xing.mp3")));
    RecordingSink failSink;
    const std::string text = Fixture("make_frames_fixtures.sh");
    QVERIFY(!CFrameSplit::Run({text, vbr, Fixture("frames/vbr_noxing.mp3")}, out, request, failSink));
    QCOMPARE(failSink.messages.size(), size_t(2));
    QVERIFY(failSink.messages[0].text.find("已跳过文件 " + text) != std::string::npos);
    QVERIFY(failSink.messages[1].text.find(out + "/2__vbr_xing.mp3") != std::string::npos);
    QVERIFY(failSink.messages[1].text.find("操作已停止") != std::string::npos);
    QVERIFY(!QFile::exists(QString::fromStdString(out + "/1__vbr_noxing.mp3")));

    // A part that would replace a file the batch still has to read: that source is skipped
    // before anything is written, the later file is split unchanged, and the job ends with the
    // report that names the skipped file.
    const std::string clashOut = dir.filePath("clash").toStdString();
    QVERIFY(QDir().mkpath(QString::fromStdString(clashOut)));
    const std::string later = clashOut + "/1__vbr_xing.mp3";
    QVERIFY(QFile::copy(QString::fromStdString(Fixture("frames/vbr_noxing.mp3")), QString::fromStdString(later)));
    RecordingSink clashSink;
    FrameJobResult clashResult;
    QVERIFY(!CFrameSplit::Run({vbr, later}, clashOut, request, clashSink, {}, &clashResult));
    QVERIFY(clashSink.messages.at(0).text.find(FrameTexts::Skipped(vbr, FrameTexts::PartOverSource(later)))
            != std::string::npos);
    QVERIFY(clashSink.messages.back().failure == BatchFailure::Incomplete);
    QCOMPARE(clashSink.messages.back().files, std::vector<std::string>{vbr});
    QCOMPARE(clashResult.failed, std::vector<std::string>{vbr});
    QVERIFY(ReadAll(later) == ReadAll(Fixture("frames/vbr_noxing.mp3")));
    QVERIFY(QFile::exists(QString::fromStdString(clashOut + "/1__1__vbr_xing.mp3")));

    // An empty list and an empty folder are refused with their own texts.
    RecordingSink emptySink;
    QVERIFY(!CFrameMerge::Run({}, out, emptySink));
    QCOMPARE(emptySink.LastText(), std::string(FrameTexts::NoFiles));
    QVERIFY(!CFrameSplit::Run({vbr}, "", request, emptySink));
    QCOMPARE(emptySink.LastText(), std::string(BatchTexts::OutputFolderEmpty));
}

void TestBatchFrames::mergeDropsEveryHeaderFrame_data()
{
    QTest::addColumn<QStringList>("inputs");
    // Each of these inputs but the free-format one starts with a LAME Info or Xing frame.
    QTest::newRow("formats differ") << QStringList{"exact/cbr_info_44k_stereo.mp3",
                                                   "exact/mpeg2_22k_mono.mp3",
                                                   "exact/crc_48k_mono.mp3"};
    QTest::newRow("free format") << QStringList{"exact/cbr_info_44k_stereo.mp3",
                                                "frames/free_format.mp3",
                                                "frames/vbr_xing.mp3"};
}

void TestBatchFrames::mergeDropsEveryHeaderFrame()
{
    // Inputs that cannot be joined cleanly are joined as they are, with the user warned: every
    // input's audio frames, none of their header frames (inside the stream one plays as a
    // frame of silence; the first would describe the first input alone).
    QFETCH(QStringList, inputs);
    QTemporaryDir dir;
    std::vector<std::string> paths;
    std::vector<uint8_t> expected;
    for (const QString &input : inputs) {
        paths.push_back(Fixture(input.toUtf8().constData()));
        CMp3File file(paths.back());
        file.Scan();
        const CFrameTimeline timeline(file);
        QVERIFY(!timeline.Empty());
        const std::vector<uint8_t> frames = FrameBytes(timeline, 0, timeline.Count());
        expected.insert(expected.end(), frames.begin(), frames.end());
    }
    RecordingSink sink;
    FrameJobResult merged;
    QVERIFY(CFrameMerge::Run(paths, dir.filePath("merged").toStdString(), sink, {}, &merged));
    QCOMPARE(merged.notes.size(), size_t(1));
    const std::vector<uint8_t> bytes = ReadAll(merged.written.at(0));
    QVERIFY(bytes == expected);
    for (const char *tag : {"Xing", "Info"})
        QVERIFY2(std::search(bytes.begin(), bytes.end(), tag, tag + 4) == bytes.end(), tag);
}

void TestBatchFrames::playingClock_data()
{
    QTest::addColumn<qint64>("part");
    QTest::addColumn<int>("parts");
    QTest::newRow("10 s") << qint64(1000) << 6;
    QTest::newRow("20 s") << qint64(2000) << 3;
    // 59.97 s leaves 30 ms, less than one frame: it goes to the part before.
    QTest::newRow("59.97 s") << qint64(5997) << 1;
}

// A minute of VBR made here (the encoder adds 192 ms of delay and padding at 8 kHz): its length
// is the minute a player plays, a split by time counts parts of that minute, and a cut starts
// where the player is at the asked time.
void TestBatchFrames::playingClock()
{
    QFETCH(qint64, part);
    QFETCH(int, parts);
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        QSKIP("sox and lame are needed to make the source");
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("minute.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("minute.mp3"));
    QProcess sox;
    sox.start(QStringLiteral("sox"), {"-R", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", wav,
                                      "synth", "60", "sine", "440", "vol", "0.5"});
    QVERIFY(sox.waitForFinished(-1) && sox.exitCode() == 0);
    QProcess lame;
    lame.start(QStringLiteral("lame"), {"--quiet", "-m", "m", "-V", "9", wav, mp3});
    QVERIFY(lame.waitForFinished(-1) && lame.exitCode() == 0);
    const std::string path = mp3.toStdString();

    const CFrameLength length = CFrameLength::Of(path);
    QVERIFY(length.Opened());
    QCOMPARE(length.Ticks(), 60 * CFrameTimeline::kTicksPerSecond);
    QCOMPARE(length.Hundredths(), int64_t(6000));

    CMp3File file(path);
    file.Scan();
    const CFrameTimeline timeline(file);
    FrameSplitRequest request;
    request.partHundredths = part;
    RecordingSink sink;
    FrameJobResult result;
    QVERIFY(CFrameSplit::Run({path}, dir.filePath(QStringLiteral("parts")).toStdString(), request,
                             sink, {}, &result));
    QCOMPARE(int(result.written.size()), parts);
    const auto ranges = CFrameSplit::Parts(timeline, request);
    QCOMPARE(int(ranges.size()), parts);
    for (int k = 0; k < parts; ++k)
        CheckPiece(timeline, ranges[size_t(k)].first, ranges[size_t(k)].second,
                   result.written[size_t(k)]);

    // A cut from 10 s starts on the frame boundary nearest 10 s on the player's clock.
    FrameCutRequest cut{path, 1000, 1000 + part, dir.filePath(QStringLiteral("cut")).toStdString()};
    RecordingSink cutSink;
    FrameJobResult cutResult;
    QVERIFY(CFrameCut::Run(cut, cutSink, {}, &cutResult));
    int first = 0;
    int end = 0;
    CFrameCut::Frames(timeline, cut.start, cut.end, first, end);
    QVERIFY(IsNearest(timeline, first, 10 * CFrameTimeline::kTicksPerSecond));
    QVERIFY(first > 0);
    CheckPiece(timeline, first, end, cutResult.written.at(0));
}

void TestBatchFrames::tagsKept_data()
{
    using namespace PieceTagFixtures;
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("album");
    QTest::addColumn<bool>("cover");
    QTest::newRow("ID3v2.3 UTF-16 with a cover") << int(Id3v23) << kAlbum << true;
    QTest::newRow("ID3v2.4 UTF-8 with a cover") << int(Id3v24) << kAlbum << true;
    QTest::newRow("APEv2 only") << int(Ape) << QString() << false;
    QTest::newRow("ID3v1 GBK only") << int(Id3v1Only) << QString() << false;
}

// Every output of the frame-accurate mode keeps the source's tags as an ID3v2.3 tag in front:
// a cut and a merge without a track number, the parts of a split numbered "n/N". Behind the tag
// each output holds exactly the bytes the tag-free source gives and decodes to the same samples;
// by size, the tag counts toward the part's size.
void TestBatchFrames::tagsKept()
{
    QFETCH(int, kind);
    QFETCH(QString, album);
    QFETCH(bool, cover);
    QTemporaryDir dir;
    const std::string plain = Fixture("frames/vbr_xing.mp3");
    const QString taggedPath = dir.filePath(QStringLiteral("源.mp3"));
    QVERIFY(PieceTagFixtures::Make(QString::fromStdString(plain), taggedPath, PieceTagFixtures::Kind(kind)));
    const std::string tagged = taggedPath.toStdString();
    const auto out = [&dir](const char *name) { return dir.filePath(QLatin1String(name)).toStdString(); };

    RecordingSink sink;
    FrameJobResult cutTagged;
    FrameJobResult cutPlain;
    QVERIFY(CFrameCut::Run({tagged, 100, 450, out("cut")}, sink, {}, &cutTagged));
    QVERIFY(CFrameCut::Run({plain, 100, 450, out("plain")}, sink, {}, &cutPlain));
    CheckTag(cutTagged.written.at(0), album, 0, 0, cover);
    CheckSameAudio(cutTagged.written[0], cutPlain.written.at(0));
    if (QTest::currentTestFailed())
        return;

    FrameSplitRequest byTime;
    byTime.partHundredths = 250;
    FrameJobResult partsTagged;
    FrameJobResult partsPlain;
    QVERIFY(CFrameSplit::Run({tagged}, out("parts"), byTime, sink, {}, &partsTagged));
    QVERIFY(CFrameSplit::Run({plain}, out("plainparts"), byTime, sink, {}, &partsPlain));
    QCOMPARE(partsTagged.written.size(), size_t(3));
    QCOMPARE(partsPlain.written.size(), size_t(3));
    for (int n = 1; n <= 3; ++n) {
        CheckTag(partsTagged.written[size_t(n - 1)], album, n, 3, cover);
        CheckSameAudio(partsTagged.written[size_t(n - 1)], partsPlain.written[size_t(n - 1)]);
        if (QTest::currentTestFailed())
            return;
    }

    // By size: no part's file is larger than asked, tag included.
    CMp3File mp3(tagged);
    mp3.Scan();
    const CFrameTimeline timeline(mp3);
    FrameSplitRequest bySize;
    bySize.mode = FrameSplitRequest::Mode::PartBytes;
    bySize.partBytes = 20000;
    FrameJobResult sized;
    QVERIFY(CFrameSplit::Run({tagged}, out("sized"), bySize, sink, {}, &sized));
    const CFramePieceWriter writer(timeline);
    CFramePieceTag::Level level = CFramePieceTag::Level::None;
    const auto ranges = CFrameSizeParts::Tagged(writer, CFramePieceTag::Of(tagged), bySize.partBytes, level);
    QCOMPARE(level, CFramePieceTag::Level::Whole);
    QCOMPARE(sized.written.size(), ranges.size());
    QVERIFY(ranges.size() > 1);
    for (size_t k = 0; k < ranges.size(); ++k) {
        QVERIFY(QFileInfo(QString::fromStdString(sized.written[k])).size() <= bySize.partBytes);
        CheckTag(sized.written[k], album, int(k + 1), int(ranges.size()), cover);
        CheckPiece(timeline, ranges[k].first, ranges[k].second, sized.written[k]);
        if (QTest::currentTestFailed())
            return;
    }

    // The merge of the parts takes the first one's tag (no track number) and gives the source's
    // frames back.
    FrameJobResult merged;
    QVERIFY(CFrameMerge::Run(partsTagged.written, out("merged"), sink, {}, &merged));
    CheckTag(merged.written.at(0), album, 0, 0, cover);
    CMp3File joined(merged.written[0]);
    joined.Scan();
    const CFrameTimeline whole(joined);
    const std::vector<uint8_t> source = FrameBytes(timeline, 0, timeline.Count());
    const std::vector<uint8_t> back = FrameBytes(whole, 0, whole.Count());
    QVERIFY(back.size() <= source.size() && source.size() - back.size() < 4 * 1441);
    QVERIFY(std::equal(back.begin(), back.end(), source.begin()));
}

QTEST_GUILESS_MAIN(TestBatchFrames)
#include "tst_BatchFrames.moc"
