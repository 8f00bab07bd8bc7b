// SPDX-License-Identifier: GPL-3.0-or-later
// Exact pieces and clean joins on real encoder output: every piece decodes (libmpg123, gapless)
// to exactly its samples of the source, carries a header frame with its own counts and valid
// CRCs, and the pieces joined again give the source's audio frames byte for byte.

#include "CExactJoin.h"
#include "CExactPiece.h"
#include "CExactPlan.h"
#include "CExactSource.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CSideInfo.h"
#include "Crc16.h"
#include "ExactTestUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace ExactTestUtil;

namespace {

constexpr int64_t kLsbSamples = 64;

std::string Fixture(const char *name)
{
    return std::string(FIXTURE_DIR "/exact/") + name;
}

std::vector<uint8_t> FrameBytes(const CMp3File &file, int i)
{
    const CMp3Frame *f = file.Frame(i);
    std::vector<uint8_t> bytes(static_cast<size_t>(f->StoredLength()));
    bytes.resize(static_cast<size_t>(
        file.ReadAt(f->FrameStart(), bytes.data(), static_cast<int>(bytes.size()))));
    return bytes;
}

// Cut sets as lists of index-frame boundaries [0, ..., N].
std::vector<int> Cuts(const QString &set, int count, int h, int64_t z, int spf)
{
    const int audio = count - h;
    if (set == "quarters")
        return {0, h + audio / 4, h + audio / 2, h + 3 * audio / 4, count};
    if (set == "after-zero") {
        // The first frame that starts after sample 0, and the frame after it.
        const int first = h + static_cast<int>(z / spf) + 1;
        return {0, first, first + 1, count};
    }
    return {0, count - 1, count}; // a last piece of one frame
}

std::string TagName(const std::vector<uint8_t> &head)
{
    return std::string(reinterpret_cast<const char *>(&head[TagOffset(head.data())]), 4);
}

// Every audio frame (after the header frame) has the same bit rate.
bool OneRate(const CMp3File &file)
{
    for (int i = 2; i < file.Count(); ++i)
        if (file.Frame(i)->BitrateIndex() != file.Frame(1)->BitrateIndex())
            return false;
    return true;
}

// Source audio frame i as an output carries it: silenced (side info zero but main_data_begin)
// where the source's reservoir bytes were never sent.
std::vector<uint8_t> ExpectedFrame(const CMp3File &src, const CExactSource &model, int i)
{
    std::vector<uint8_t> frame = FrameBytes(src, model.HeaderFrames() + i);
    CSideInfo info;
    if (model.NeverSentBytes(i) > 0 && info.Read(frame.data(), frame.size()))
        info.Silence(frame.data());
    return frame;
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    QVERIFY(f);
    QCOMPARE(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    QCOMPARE(std::fclose(f), 0);
}

// Checks the header frame of a written exact output: counts, TOC and both CRCs.
void CheckHeader(const std::string &path)
{
    CMp3File file(path);
    file.Scan();
    QVERIFY(file.Count() >= 2);
    const std::vector<uint8_t> all = ReadAll(path);
    const std::vector<uint8_t> head = FrameBytes(file, 0);
    QVERIFY(HasXingTag(head.data(), head.size()));
    const size_t x = static_cast<size_t>(TagOffset(head.data()));
    QCOMPARE(Be32(&head[x + 4]), 0x0Fu);
    QCOMPARE(int(Be32(&head[x + 8])), file.Count() - 1);
    QCOMPARE(int64_t(Be32(&head[x + 12])), int64_t(all.size()));
    QCOMPARE(int(head[x + 16]), 0);
    for (size_t i = 1; i < 100; ++i)
        QVERIFY2(head[x + 16 + i] >= head[x + 15 + i], "TOC not monotone");
    const size_t lame = x + 120;
    const std::string encoder(reinterpret_cast<const char *>(&head[lame]), 4);
    QVERIFY2(encoder == "LAME" || encoder == "Lavc" || encoder == "Lavf", encoder.c_str());
    QCOMPARE(int64_t(Be32(&head[lame + 28])), int64_t(all.size()));
    const uint16_t music = CrcArcBitwise(all.data() + head.size(), all.size() - head.size());
    QCOMPARE(int((head[lame + 32] << 8) | head[lame + 33]), int(music));
    const uint16_t tag = CrcArcBitwise(head.data(), lame + 34);
    QCOMPARE(int((head[lame + 34] << 8) | head[lame + 35]), int(tag));
    for (size_t i = 11; i < 19; ++i)
        QCOMPARE(int(head[lame + i]), 0); // whole-file peak and ReplayGain cleared
    if (TagName(head) == "Info")
        QVERIFY2(OneRate(file), "an Info header over frames of different bit rates");
}

// Differing samples of `piece` against a[from, to): count, largest difference, first place.
struct Diff {
    int64_t count = 0;
    int largest = 0;
    int64_t first = -1;
};
Diff Compare(const Pcm &a, int64_t from, int64_t to, const Pcm &piece)
{
    Diff d;
    const int64_t n = std::min<int64_t>((to - from) * a.channels, int64_t(piece.samples.size()));
    for (int64_t i = 0; i < n; ++i) {
        const int diff = std::abs(int(a.samples[size_t(from * a.channels + i)])
                                  - int(piece.samples[size_t(i)]));
        if (diff) {
            d.count++;
            d.largest = std::max(d.largest, diff);
            if (d.first < 0)
                d.first = i / a.channels;
        }
    }
    return d;
}

bool SamePcm(const Pcm &a, int64_t from, int64_t to, const Pcm &piece)
{
    const auto begin = a.samples.begin() + from * a.channels;
    return piece.Frames() == to - from
        && std::equal(begin, begin + (to - from) * a.channels, piece.samples.begin());
}

} // namespace

class TestExactPieces final : public QObject {
    Q_OBJECT

private slots:
    void crcs();
    void pieces_data();
    void pieces();
    void frameCopiedJoins_data();
    void frameCopiedJoins();
    void frameCopiedJoinAtEveryFrame_data();
    void frameCopiedJoinAtEveryFrame();
    void reservoirStartDecodesQuietly();
    void unrelatedJoinHasOneHeader();
    void missingReservoirIsSilenced();
    void differingInputsJoinPlainly();
    void trailerCancelAndErrors();
    void fallbacks();
    void damagedInputs();

private:
    QTemporaryDir m_dir;
};

void TestExactPieces::crcs()
{
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    QCOMPARE(int(Crc16::Arc(0, check, sizeof check)), 0xBB3D);
    std::vector<uint8_t> longer(1000);
    for (size_t i = 0; i < longer.size(); ++i)
        longer[i] = static_cast<uint8_t>(i * 7 + 3);
    const uint16_t split = Crc16::Arc(Crc16::Arc(0, longer.data(), 333), longer.data() + 333, 667);
    QCOMPARE(int(split), int(CrcArcBitwise(longer.data(), longer.size())));

    // The frame CRC of a protected stream matches the encoder's, and stays valid on silencing.
    CMp3File file(Fixture("crc_48k_mono.mp3"));
    file.Scan();
    QVERIFY(file.Count() > 10);
    for (int i = 1; i < 10; ++i) {
        std::vector<uint8_t> frame = FrameBytes(file, i);
        CSideInfo info;
        QVERIFY(info.Read(frame.data(), frame.size()));
        QVERIFY(info.HasCrc());
        QCOMPARE(int(Crc16::Layer3Frame(frame.data(), info.SideInfoBytes())),
                 (frame[4] << 8) | frame[5]);
        const int mdb = info.MainDataBegin();
        info.Silence(frame.data());
        CSideInfo silenced;
        QVERIFY(silenced.Read(frame.data(), frame.size()));
        QCOMPARE(silenced.MainDataBegin(), mdb);
        QCOMPARE(int(Crc16::Layer3Frame(frame.data(), info.SideInfoBytes())),
                 (frame[4] << 8) | frame[5]);
    }
}

void TestExactPieces::pieces_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<QString>("cuts");
    QTest::addColumn<bool>("lsb");
    // lsb: libmpg123's float synthesis of these (mono) streams rounds a few scattered samples
    // one step differently when the same frames sit at another place in the stream (seen with
    // the pieces joined back byte for byte, too). They are held to +-1 in up to kLsbSamples
    // samples there, and to exact equality in ffmpeg's decode.
    const struct {
        const char *file;
        bool tagged;
        bool lsb;
    } sources[] = {
        {"cbr_info_44k_stereo.mp3", true, false}, {"vbr_xing_44k_stereo.mp3", true, false},
        {"crc_48k_mono.mp3", true, true},         {"mpeg2_22k_mono.mp3", true, true},
        {"mpeg25_8k_mono.mp3", false, true},      {"notag_44k_stereo.mp3", false, false},
        {"ffmpeg_44k_stereo.mp3", true, false},    {"reservoir_start_48k_stereo.mp3", false, false},
    };
    for (const auto &s : sources)
        for (const char *cuts : {"quarters", "after-zero", "last-one"})
            QTest::addRow("%s %s", s.file, cuts)
                << QString(s.file) << s.tagged << QString(cuts) << s.lsb;
}

void TestExactPieces::pieces()
{
    QFETCH(QString, file);
    QFETCH(bool, tagged);
    QFETCH(QString, cuts);
    QFETCH(bool, lsb);
    const std::string path = Fixture(file.toUtf8().constData());
    if (!QFileInfo::exists(QString::fromStdString(path)))
        QSKIP("fixture not made here (needs ffmpeg)");
    CMp3File src(path);
    src.Scan();
    const CExactSource model(path);
    const Pcm whole = DecodeGapless(path);
    QVERIFY(whole.ok && whole.Frames() > 0);
    // ffmpeg's decode where mpg123's is not exact, and for the source ffmpeg made itself.
    const bool useFfmpeg = lsb || file.startsWith("ffmpeg");
    const Pcm wholeFfmpeg = useFfmpeg ? DecodeFfmpeg(path, whole.channels) : Pcm();
    // Same samples in mpg123, up to the rounding described in pieces_data.
    auto matches = [lsb](const Pcm &source, int64_t from, int64_t to, const Pcm &piece) {
        const Diff d = Compare(source, from, to, piece);
        return piece.Frames() == to - from
            && (d.count == 0 || (lsb && d.largest <= 1 && d.count <= kLsbSamples));
    };

    // The source's model, read here from the bytes: h header frames, z skipped samples.
    const std::vector<uint8_t> first = FrameBytes(src, 0);
    const int h = HasXingTag(first.data(), first.size()) ? 1 : 0;
    QCOMPARE(h == 1, tagged);
    int64_t z = 0;
    if (h) {
        const size_t lame = static_cast<size_t>(TagOffset(first.data())) + 120;
        z = ((first[lame + 21] << 4) | (first[lame + 22] >> 4)) + 529;
    }
    const int spf = ((first[1] >> 3) & 3) == 3 ? 1152 : 576;
    const int64_t total = whole.Frames();

    const std::vector<int> bounds = Cuts(cuts, src.Count(), h, z, spf);
    std::vector<std::string> pieces;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        const std::string out
            = m_dir.filePath(QString("%1-%2-%3.mp3").arg(file, cuts).arg(k)).toStdString();
        ExactOutcome outcome;
        QVERIFY2(CExactPiece::Write(src, bounds[k], bounds[k + 1], out, {}, &outcome),
                 outcome.error.c_str());
        QVERIFY(outcome.exact);
        QVERIFY(outcome.note.empty());
        pieces.push_back(out);
        auto at = [&](int index) {
            return std::clamp(int64_t(index - h) * spf - z, int64_t(0), total);
        };
        const int64_t b = at(bounds[k]);
        const int64_t e = std::max(b, at(bounds[k + 1]));
        const Pcm piece = DecodeGapless(out);
        QVERIFY(piece.ok);
        const Diff d = Compare(whole, b, e, piece);
        QVERIFY2(matches(whole, b, e, piece),
                 qPrintable(QString("piece %1 [%2, %3) decodes to %4 samples, not its own: %5 "
                                    "differ by up to %6 from %7")
                                .arg(k)
                                .arg(b)
                                .arg(e)
                                .arg(piece.Frames())
                                .arg(d.count)
                                .arg(d.largest)
                                .arg(d.first)));
        // (ffmpeg does not recognise a file of fewer than three frames as MP3.)
        if (wholeFfmpeg.ok && outcome.frames >= 2) {
            const Pcm exact = DecodeFfmpeg(out, whole.channels);
            QVERIFY2(
                SamePcm(wholeFfmpeg, std::min(b, wholeFfmpeg.Frames()),
                        std::min(e, wholeFfmpeg.Frames()), exact),
                qPrintable(
                    QString("ffmpeg: piece %1 decodes to %2 samples").arg(k).arg(exact.Frames())));
        }
        CheckHeader(out);
        if (QTest::currentTestFailed())
            return;
        // A CBR source's piece says "Info" unless a carrier at another rate makes it VBR.
        if (model.IsCbr()) {
            CMp3File written(out);
            written.Scan();
            QCOMPARE(TagName(FrameBytes(written, 0)) == "Info", OneRate(written));
        }
    }

    // Joined again: the source's audio frames byte for byte (one silent frame in front where
    // the source has no delay field; trailing frames of padding only may be missing).
    const std::string joined
        = m_dir.filePath(QString("%1-%2-join.mp3").arg(file, cuts)).toStdString();
    ExactOutcome outcome;
    QVERIFY2(CExactJoin::Write(pieces, joined, {}, &outcome), outcome.error.c_str());
    QVERIFY(outcome.exact);
    CheckHeader(joined);
    CMp3File join(joined);
    join.Scan();
    if (file.startsWith("cbr")) { // the carriers are gone: one rate again, an "Info" header
        const std::vector<uint8_t> head = FrameBytes(join, 0);
        QCOMPARE(std::string(reinterpret_cast<const char *>(&head[TagOffset(head.data())]), 4),
                 std::string("Info"));
    }
    int j = 1;
    if (!tagged) {
        CSideInfo info;
        const std::vector<uint8_t> carrier = FrameBytes(join, 1);
        QVERIFY(info.Read(carrier.data(), carrier.size()) && info.SideInfoIsZero());
        j = 2;
    }
    const int kept = join.Count() - j;
    QVERIFY2(kept >= src.Count() - h - 2 && kept <= src.Count() - h,
             qPrintable(QString("%1 frames kept of %2").arg(kept).arg(src.Count() - h)));
    for (int i = 0; i < kept; ++i)
        QVERIFY2(FrameBytes(join, j + i) == ExpectedFrame(src, model, i),
                 qPrintable(QString("frame %1 differs").arg(i)));
    QVERIFY(matches(whole, 0, total, DecodeGapless(joined)));
    if (wholeFfmpeg.ok)
        QVERIFY(
            SamePcm(wholeFfmpeg, 0, wholeFfmpeg.Frames(), DecodeFfmpeg(joined, whole.channels)));
}

void TestExactPieces::frameCopiedJoins_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("style");
    // plain: the source's header frame stays in front of the first piece only (a frame-mode
    // cut, or dd on frame boundaries); headers: the source's header frame in front of every
    // piece (another cutter's frame mode keeps delay and padding of the source in each);
    // bare: audio frames only.
    const struct {
        const char *file;
        bool tagged;
    } sources[] = {
        {"cbr_info_44k_stereo.mp3", true}, {"vbr_xing_44k_stereo.mp3", true},
        {"crc_48k_mono.mp3", true},        {"mpeg2_22k_mono.mp3", true},
        {"notag_44k_stereo.mp3", false},   {"reservoir_start_48k_stereo.mp3", false},
    };
    for (const auto &s : sources)
        for (const char *style : {"plain", "headers", "bare"})
            if (s.tagged || std::string(style) != "headers")
                QTest::addRow("%s %s", s.file, style) << QString(s.file) << QString(style);
}

void TestExactPieces::frameCopiedJoins()
{
    QFETCH(QString, file);
    QFETCH(QString, style);
    const std::string path = Fixture(file.toUtf8().constData());
    CMp3File src(path);
    src.Scan();
    const CExactSource model(path);
    const int h = model.HeaderFrames();
    const int audio = model.AudioFrames();
    const std::vector<uint8_t> header = h ? FrameBytes(src, 0) : std::vector<uint8_t>();

    // Six pieces of uneven lengths, cut on frame boundaries: each later piece's first frame
    // reaches back into the piece before it.
    std::vector<std::string> pieces;
    std::vector<uint8_t> bare; // the source's audio frames
    const std::vector<int> bounds{0, 1, audio / 5, audio / 3, audio / 2, audio - 7, audio};
    int reaching = 0;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        std::vector<uint8_t> bytes;
        if ((style == "plain" && k == 0) || style == "headers")
            bytes = header;
        for (int i = bounds[k]; i < bounds[k + 1]; ++i) {
            const std::vector<uint8_t> frame = FrameBytes(src, h + i);
            bytes.insert(bytes.end(), frame.begin(), frame.end());
            bare.insert(bare.end(), frame.begin(), frame.end());
        }
        CSideInfo info;
        QVERIFY(model.ReadSideInfo(bounds[k], info));
        reaching += k > 0 && info.MainDataBegin() > 0 ? 1 : 0;
        pieces.push_back(m_dir.filePath(QString("%1-%2-%3.mp3").arg(file, style).arg(k))
                             .toStdString());
        WriteFile(pieces.back(), bytes);
    }
    QVERIFY(reaching >= 4);
    const std::string barePath = m_dir.filePath(file + "-bare.mp3").toStdString();
    WriteFile(barePath, bare);

    const std::string joined
        = m_dir.filePath(QString("%1-%2-join.mp3").arg(file, style)).toStdString();
    ExactOutcome outcome;
    QVERIFY2(CExactJoin::Write(pieces, joined, {}, &outcome), outcome.error.c_str());
    QVERIFY(outcome.exact);
    CheckHeader(joined);
    CMp3File join(joined);
    join.Scan();
    if (model.IsCbr()) // "Xing" only for a carrier at another rate
        QCOMPARE(TagName(FrameBytes(join, 0)) == "Info", OneRate(join));

    // The source's audio frames byte for byte, behind one silent frame where the first piece
    // has no delay field (a source's frames whose reservoir was never sent go in silenced, as
    // they play in the source).
    const bool delayField = h && style != "bare";
    int j = 1;
    if (!delayField) {
        CSideInfo info;
        const std::vector<uint8_t> carrier = FrameBytes(join, 1);
        QVERIFY(info.Read(carrier.data(), carrier.size()) && info.SideInfoIsZero());
        j = 2;
    }
    QCOMPARE(join.Count() - j, audio);
    for (int i = 0; i < audio; ++i)
        QVERIFY2(FrameBytes(join, j + i) == ExpectedFrame(src, model, i),
                 qPrintable(QString("frame %1 differs").arg(i)));

    // The source's samples: its gapless decode where the pieces carry its delay and padding,
    // else the decode of its audio frames (the carrier in front moves a mono stream's frames,
    // which libmpg123 then rounds a few samples differently; see pieces_data).
    const Pcm expected = DecodeGapless(delayField ? path : barePath);
    const Pcm got = DecodeGapless(joined);
    QVERIFY(expected.ok && got.ok);
    const Diff d = Compare(expected, 0, expected.Frames(), got);
    const bool lsb = !delayField && expected.channels == 1;
    QVERIFY2(got.Frames() == expected.Frames()
                 && (d.count == 0 || (lsb && d.largest <= 1 && d.count <= kLsbSamples)),
             qPrintable(QString("%1 samples for %2; %3 differ from %4")
                            .arg(got.Frames())
                            .arg(expected.Frames())
                            .arg(d.count)
                            .arg(d.first)));
}

void TestExactPieces::frameCopiedJoinAtEveryFrame_data()
{
    QTest::addColumn<QString>("file");
    // mpeg2_22k_mono.mp3 has LAME's reservoir fill between some frames' main data.
    QTest::newRow("mpeg2") << QString("mpeg2_22k_mono.mp3");
    QTest::newRow("vbr") << QString("vbr_xing_44k_stereo.mp3");
}

void TestExactPieces::frameCopiedJoinAtEveryFrame()
{
    // Two pieces cut at each frame boundary in turn rejoin without a frame made or silenced.
    QFETCH(QString, file);
    const std::string path = Fixture(file.toUtf8().constData());
    CMp3File src(path);
    src.Scan();
    const int h = CExactSource(path).HeaderFrames();
    const std::string a = m_dir.filePath("every-a.mp3").toStdString();
    const std::string b = m_dir.filePath("every-b.mp3").toStdString();
    for (int cut = h + 1; cut < src.Count(); ++cut) {
        std::vector<uint8_t> first;
        std::vector<uint8_t> second;
        for (int i = 0; i < src.Count(); ++i) {
            const std::vector<uint8_t> frame = FrameBytes(src, i);
            (i < cut ? first : second).insert((i < cut ? first : second).end(), frame.begin(),
                                              frame.end());
        }
        WriteFile(a, first);
        WriteFile(b, second);
        const CExactSource sa(a);
        const CExactSource sb(b);
        const CExactPlan plan = CExactJoin::Plan({&sa, &sb});
        QVERIFY(plan.Exact());
        QCOMPARE(plan.Frames(), src.Count() - h);
        for (const CExactPlan::Item &item : plan.Items())
            QVERIFY2(item.input >= 0, qPrintable(QString("a frame made at cut %1").arg(cut)));
    }
}

void TestExactPieces::reservoirStartDecodesQuietly()
{
    // The source's first frames point back into bytes never sent; decoders play them silent.
    // Its exact pieces carry them silenced: no decoder error, the same samples (pieces()).
    const std::string path = Fixture("reservoir_start_48k_stereo.mp3");
    const CExactSource model(path);
    CSideInfo info;
    QVERIFY(model.ReadSideInfo(0, info));
    QVERIFY(info.MainDataBegin() > 0);
    QVERIFY(model.NeverSentBytes(0) > 0);
    CMp3File src(path);
    src.Scan();
    std::vector<std::string> outputs{path};
    for (const auto &[first, end] : {std::pair{0, 30}, std::pair{1, 30}, std::pair{0, 1}}) {
        outputs.push_back(
            m_dir.filePath(QString("reservoir-start-%1-%2.mp3").arg(first).arg(end)).toStdString());
        ExactOutcome outcome;
        QVERIFY2(CExactPiece::Write(src, first, end, outputs.back(), {}, &outcome),
                 outcome.error.c_str());
        QVERIFY(outcome.exact);
    }
    // The first piece holds the never-sent frames silenced, and nothing decodes loud there.
    CMp3File piece(outputs[1]);
    piece.Scan();
    QVERIFY(FrameBytes(piece, 2) == ExpectedFrame(src, model, 0));
    QVERIFY(FrameBytes(piece, 2) != FrameBytes(src, 0));
    if (QStandardPaths::findExecutable(QStringLiteral("mpg123")).isEmpty())
        QSKIP("mpg123 not installed: no check of its messages");
    for (const std::string &out : outputs) {
        QProcess p;
        p.start(QStringLiteral("mpg123"), {QStringLiteral("-t"), QString::fromStdString(out)});
        QVERIFY(p.waitForFinished(60000));
        const QString messages = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(!messages.contains("error", Qt::CaseInsensitive)
                     && !messages.contains("failed", Qt::CaseInsensitive),
                 qPrintable(QString::fromStdString(out) + ": " + messages));
    }
}

void TestExactPieces::unrelatedJoinHasOneHeader()
{
    const std::string a = Fixture("cbr_info_44k_stereo.mp3");
    const std::string b = Fixture("vbr_xing_44k_stereo.mp3");
    const std::string out = m_dir.filePath("unrelated.mp3").toStdString();
    ExactOutcome outcome;
    QVERIFY2(CExactJoin::Write({a, b, a}, out, {}, &outcome), outcome.error.c_str());
    QVERIFY2(outcome.exact, outcome.note.c_str());
    CheckHeader(out);
    CMp3File join(out);
    join.Scan();
    for (int i = 1; i < join.Count(); ++i) {
        const std::vector<uint8_t> frame = FrameBytes(join, i);
        QVERIFY2(!HasXingTag(frame.data(), frame.size()), "inner header frame");
    }
    // Mixed bit rates: a VBR header; the samples are those of the three inputs with the inner
    // junctions' padding and delay kept.
    const std::vector<uint8_t> head = FrameBytes(join, 0);
    QCOMPARE(std::string(reinterpret_cast<const char *>(&head[TagOffset(head.data())]), 4),
             std::string("Xing"));
    const Pcm pa = DecodeGapless(a);
    const Pcm pb = DecodeGapless(b);
    const Pcm whole = DecodeGapless(out);
    QVERIFY(whole.ok);
    QVERIFY(std::equal(pa.samples.begin(), pa.samples.end(), whole.samples.begin()));
    QVERIFY(std::equal(pa.samples.rbegin(), pa.samples.rend(), whole.samples.rbegin()));
    CMp3File fa(a), fb(b);
    fa.Scan();
    fb.Scan();
    QCOMPARE(join.Count() - 1, 2 * (fa.Count() - 1) + fb.Count() - 1);
}

void TestExactPieces::missingReservoirIsSilenced()
{
    // A plain cut from the middle of a VBR stream: its first frame points back into bytes that
    // are not there. Joined behind another file, it must not decode to garbage.
    const std::string vbr = Fixture("vbr_xing_44k_stereo.mp3");
    CMp3File src(vbr);
    src.Scan();
    int cut = -1;
    for (int i = src.Count() / 2; i < src.Count() && cut < 0; ++i) {
        const std::vector<uint8_t> frame = FrameBytes(src, i);
        CSideInfo info;
        if (info.Read(frame.data(), frame.size()) && info.MainDataBegin() > 100)
            cut = i;
    }
    QVERIFY(cut > 0);
    const std::string plain = m_dir.filePath("plaincut.mp3").toStdString();
    {
        std::FILE *f = std::fopen(plain.c_str(), "wb");
        QVERIFY(f);
        for (int i = cut; i < src.Count(); ++i) {
            const std::vector<uint8_t> frame = FrameBytes(src, i);
            std::fwrite(frame.data(), 1, frame.size(), f);
        }
        std::fclose(f);
    }
    const std::string out = m_dir.filePath("silenced.mp3").toStdString();
    const std::string a = Fixture("cbr_info_44k_stereo.mp3");
    ExactOutcome outcome;
    QVERIFY2(CExactJoin::Write({a, plain}, out, {}, &outcome), outcome.error.c_str());
    CMp3File fa(a);
    fa.Scan();
    CMp3File join(out);
    join.Scan();
    // Header, input a's audio, then the cut's frames, the leading ones silenced with their
    // main_data_begin kept: input a ends with LAME's fill, the cut does not continue it. No
    // carrier: a's bytes are there for the silenced frames to skip back over.
    const int cutAt = fa.Count();
    CSideInfo info;
    std::vector<uint8_t> frame = FrameBytes(join, cutAt);
    QVERIFY(info.Read(frame.data(), frame.size()));
    QVERIFY(info.MainDataBegin() > 100);
    QCOMPARE(info.MainDataBits(), 0);
    QVERIFY(frame != FrameBytes(src, cut));
    std::vector<uint8_t> silenced = FrameBytes(src, cut);
    QVERIFY(info.Read(silenced.data(), silenced.size()));
    info.Silence(silenced.data());
    QVERIFY(frame == silenced);
    QCOMPARE(join.Count() - 1, (fa.Count() - 1) + (src.Count() - cut));
    const Pcm pa = DecodeGapless(a);
    const Pcm whole = DecodeGapless(out);
    QVERIFY(whole.ok);
    // No garbage: nothing at the junction louder than the sources themselves.
    int peak = 0;
    for (int16_t s : DecodeGapless(vbr).samples)
        peak = std::max(peak, std::abs(int(s)));
    const int64_t junction = pa.Frames() * 2;
    for (int64_t i = junction; i < std::min<int64_t>(junction + 4 * 1152 * 2, whole.samples.size());
         ++i)
        QVERIFY2(std::abs(int(whole.samples[static_cast<size_t>(i)])) <= peak,
                 "garbage at the junction");
}

void TestExactPieces::differingInputsJoinPlainly()
{
    const std::string a = Fixture("cbr_info_44k_stereo.mp3");
    const std::string b = Fixture("mpeg2_22k_mono.mp3");
    const std::string out = m_dir.filePath("differing.mp3").toStdString();
    ExactOutcome outcome;
    QVERIFY2(CExactJoin::Write({a, b}, out, {}, &outcome), outcome.error.c_str());
    QVERIFY(!outcome.exact);
    QVERIFY(outcome.note.find("播放器") != std::string::npos);
    // Audio frames as they are: both inputs' frames, without their header frames (an inner
    // one plays as silence, the first would describe input a alone), nothing added.
    CMp3File fa(a), fb(b);
    fa.Scan();
    fb.Scan();
    std::vector<uint8_t> expected;
    for (CMp3File *f : {&fa, &fb})
        for (int i = CExactSource(*f).HeaderFrames(); i < f->Count(); ++i) {
            const std::vector<uint8_t> frame = FrameBytes(*f, i);
            expected.insert(expected.end(), frame.begin(), frame.end());
        }
    QVERIFY(ReadAll(out) == expected);
}

void TestExactPieces::trailerCancelAndErrors()
{
    CMp3File src(Fixture("vbr_xing_44k_stereo.mp3"));
    src.Scan();
    // A trailer (an ID3v1 block) goes after the audio, outside the header's counts.
    ExactOptions options;
    options.trailer.assign(128, 'T');
    const std::string out = m_dir.filePath("trailer.mp3").toStdString();
    ExactOutcome outcome;
    QVERIFY(CExactPiece::Write(src, 10, 40, out, options, &outcome));
    const std::vector<uint8_t> bytes = ReadAll(out);
    QCOMPARE(int64_t(bytes.size()), outcome.bytes + 128);
    QVERIFY(std::all_of(bytes.end() - 128, bytes.end(), [](uint8_t c) { return c == 'T'; }));

    // Cancelled: no file left behind.
    const std::string cancelled = m_dir.filePath("cancelled.mp3").toStdString();
    options.progress = [](int64_t, int64_t) { return false; };
    QVERIFY(!CExactPiece::Write(src, 10, 40, cancelled, options, &outcome));
    QVERIFY(!outcome.error.empty());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(cancelled)));

    // A cancelled write into something that is not a regular file (here a link to a pipe)
    // leaves the name alone.
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    const QString link = m_dir.filePath("pipe-link");
    QVERIFY(QFile::link(QString("/proc/self/fd/%1").arg(fds[1]), link));
    QVERIFY(!CExactPiece::Write(src, 10, 40, link.toStdString(), options, &outcome));
    QVERIFY(QFileInfo(link).isSymLink());
    ::close(fds[0]);
    ::close(fds[1]);

    // Unwritable place and an output that is the input: errors naming the file.
    const std::string nowhere = m_dir.filePath("no/such/dir.mp3").toStdString();
    QVERIFY(!CExactPiece::Write(src, 10, 40, nowhere, {}, &outcome));
    QVERIFY(outcome.error.find(nowhere) != std::string::npos);
    QVERIFY(!CExactPiece::Write(src, 10, 40, src.FileName(), {}, &outcome));
    QVERIFY(outcome.error.find(src.FileName()) != std::string::npos);
    QVERIFY(!CExactJoin::Write({nowhere}, out, {}, &outcome));
    QVERIFY(outcome.error.find(nowhere) != std::string::npos);
}

void TestExactPieces::fallbacks()
{
    // Layer I (no reservoir, no LAME tag): the frames as they are, no header, and a note.
    std::vector<uint8_t> layer1;
    for (int i = 0; i < 20; ++i) {
        const uint8_t header[4] = {0xFF, 0xFF - 1, 0x10, 0xC0}; // MPEG-1 Layer I, 32 kbit/s, CRC
        layer1.insert(layer1.end(), header, header + 4);
        layer1.insert(layer1.end(), 28, static_cast<uint8_t>(i)); // 32-byte frames
    }
    const std::string path = m_dir.filePath("layer1.mp2").toStdString();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    QVERIFY(f);
    std::fwrite(layer1.data(), 1, layer1.size(), f);
    std::fclose(f);
    CMp3File file(path);
    file.Scan();
    QCOMPARE(file.Count(), 20);
    const std::string out = m_dir.filePath("layer1-piece.mp2").toStdString();
    ExactOutcome outcome;
    QVERIFY(CExactPiece::Write(file, 2, 10, out, {}, &outcome));
    QVERIFY(!outcome.exact);
    QVERIFY(outcome.note.find("Layer III") != std::string::npos);
    QVERIFY(outcome.note.find(path) != std::string::npos);
    QVERIFY(ReadAll(out)
            == std::vector<uint8_t>(layer1.begin() + 2 * 32, layer1.begin() + 10 * 32));

    // No frames at all: nothing is written (the earlier piece stays), with a note; a join of
    // it is a plain one.
    const std::string empty = m_dir.filePath("noframes.mp3").toStdString();
    f = std::fopen(empty.c_str(), "wb");
    QVERIFY(f);
    std::fputs("not an MP3 file at all", f);
    std::fclose(f);
    CMp3File none(empty);
    none.Scan();
    QVERIFY(!CExactPiece::Write(none, 0, 0, out, {}, &outcome));
    QVERIFY(!outcome.exact && !outcome.note.empty() && !outcome.error.empty());
    QCOMPARE(ReadAll(out).size(), size_t(8 * 32));
    const std::string a = Fixture("cbr_info_44k_stereo.mp3");
    QVERIFY(CExactJoin::Write({a, empty}, out, {}, &outcome));
    QVERIFY(!outcome.exact && outcome.note.find(empty) != std::string::npos);
    CMp3File fa(a);
    fa.Scan();
    const CMp3Frame *last = fa.Frame(fa.Count() - 1);
    QCOMPARE(int64_t(ReadAll(out).size()),
             last->FrameStart() + last->StoredLength() - fa.Frame(1)->FrameStart());
}

void TestExactPieces::damagedInputs()
{
    auto write = [this](const std::string &name, const std::vector<uint8_t> &bytes) {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        std::FILE *f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    };
    // A header whose sample-rate code is reserved gives no length: the index keeps an entry of
    // length 0 there and moves on by the first frame's length; a join's walk must agree.
    std::vector<uint8_t> bytes;
    for (const uint8_t b2 : {0x90, 0x9C, 0x90, 0x90}) {
        const size_t at = bytes.size();
        bytes.resize(at + 417, 0);
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFB;
        bytes[at + 2] = b2;
        bytes[at + 3] = 0x44;
    }
    const std::string odd = write("nolength.mp3", bytes);
    CMp3File file(odd);
    file.Scan();
    const CExactSource indexed(file);
    const CExactSource walked(odd);
    QCOMPARE(walked.Count(), indexed.Count());
    for (int i = 0; i < indexed.Count(); ++i) {
        QCOMPARE(walked.EntryOffset(i), indexed.EntryOffset(i));
        QCOMPARE(walked.EntryLength(i), indexed.EntryLength(i));
    }

    // A LAME tag whose delay and padding exceed the few frames behind it: pieces are still
    // written (exact or plain), never from frames that are not there.
    CMp3File src(Fixture("cbr_info_44k_stereo.mp3"));
    src.Scan();
    std::vector<uint8_t> shortFile;
    for (int i = 0; i < 4; ++i) {
        const std::vector<uint8_t> frame = FrameBytes(src, i);
        shortFile.insert(shortFile.end(), frame.begin(), frame.end());
    }
    const size_t lame = static_cast<size_t>(TagOffset(shortFile.data())) + 120;
    shortFile[lame + 21] = 0xFF;
    shortFile[lame + 22] = 0xFF;
    shortFile[lame + 23] = 0xFF;
    const std::string damaged = write("damagedtag.mp3", shortFile);
    CMp3File bad(damaged);
    bad.Scan();
    QCOMPARE(bad.Count(), 4);
    const std::string out = m_dir.filePath("damaged-piece.mp3").toStdString();
    for (const auto &[first, end] :
         {std::pair{0, 4}, std::pair{2, 4}, std::pair{3, 4}, std::pair{1, 2}}) {
        ExactOutcome outcome;
        QVERIFY2(CExactPiece::Write(bad, first, end, out, {}, &outcome), outcome.error.c_str());
        QVERIFY(DecodeGapless(out).ok || ReadAll(out).size() > 0);
    }
}

QTEST_GUILESS_MAIN(TestExactPieces)
#include "tst_exactpieces.moc"
