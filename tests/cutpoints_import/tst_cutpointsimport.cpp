// SPDX-License-Identifier: GPL-3.0-or-later
// CUE sheets and label files: reading (encodings, UTF-16, binary data, quoting, missing indexes,
// long sheets), the mapping of outside times onto MP3 frames at several sample rates, files that
// give nothing to import, and writing and reading back.
#include "CCueSheet.h"
#include "CCueWriter.h"
#include "CCutPointImport.h"
#include "CFrameGrid.h"
#include "CHandedFile.h"
#include "CLabelFile.h"
#include "CMp3File.h"
#include "CTimeline.h"
#include "GbkCodec.h"

#include <QTemporaryDir>
#include <QtTest>

using Cuts = QList<int>;

namespace {
// Converts the import's std::vector of cuts into a QList so it can be compared with the Cuts
// columns of the data tables.
Cuts ToList(const std::vector<int> &v) { return Cuts(v.begin(), v.end()); }

// Collects the title of every piece in order, which gives one more entry than there are cuts,
// because the piece before the first cut is included.
QStringList Titles(const CCutPointImport &r)
{
    QStringList titles;
    for (const CCutPointImport::Piece &p : r.pieces)
        titles << p.title;
    return titles;
}

// The frame that contains cueFrames/75 s, by the definition: the last n whose start is not
// after the time, compared in exact rationals (samples * 75 against cueFrames * rate).
int ContainingFrame(int64_t cueFrames, int rate, int spf)
{
    // Linear search: frame n+1 starts at (n+1)*spf samples, and multiplying both sides by 75*rate
    // avoids any division. At 44.1 kHz, 60 s (4500 CUE frames) gives 198450000 against steps of
    // 86400, so n stops at 2296.
    int n = 0;
    while (int64_t(n + 1) * spf * 75 <= cueFrames * rate)
        ++n;
    return n;
}
} // namespace

// Each slot that has a _data partner is run once per row that the partner adds, with the columns
// read back by QFETCH.
class TestCutPointsImport : public QObject {
    Q_OBJECT
private slots:
    void gridMapsToContainingFrame_data();
    void gridMapsToContainingFrame();
    void cueSheets_data();
    void cueSheets();
    void cueDiscFieldsFillPieces();
    void cueNeverFailsOnOddBytes();
    void cueRoundTrip_data();
    void cueRoundTrip();
    void labelFiles_data();
    void labelFiles();
    void labelSeconds_data();
    void labelSeconds();
    void labelRoundTrip_data();
    void labelRoundTrip();
    void filesFromDisk();
    void textOrBinary_data();
    void textOrBinary();
    void utf16Sheets_data();
    void utf16Sheets();
    void labelSkippedLinesNamed();
    void filesThatGiveNothing_data();
    void filesThatGiveNothing();
    void handedFilesFindTheirAudio_data();
    void handedFilesFindTheirAudio();
    void playerClock_data();
    void playerClock();
};

void TestCutPointsImport::gridMapsToContainingFrame_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("spf");
    QTest::newRow("44.1 kHz") << 44100 << 1152;
    QTest::newRow("48 kHz") << 48000 << 1152;
    QTest::newRow("32 kHz") << 32000 << 1152;
    QTest::newRow("22.05 kHz") << 22050 << 576;
    QTest::newRow("8 kHz") << 8000 << 576;
}

void TestCutPointsImport::gridMapsToContainingFrame()
{
    QFETCH(int, rate);
    QFETCH(int, spf);
    // A grid of a million frames, so no CUE time below 20000 (266 s) can fall past the end at any
    // of the rates.
    const CFrameGrid grid(rate, spf, 1000000);
    // Checks every CUE frame from 0 to 19999 against the brute-force ContainingFrame, so rounding
    // at each frame boundary is covered.
    for (int64_t cue = 0; cue < 20000; ++cue)
        QCOMPARE(grid.FrameOfCueFrames(cue), ContainingFrame(cue, rate, spf));
    // Microseconds: the start of every frame maps to it, one microsecond before to the one before.
    for (int n = 1; n < 3000; ++n) {
        // Together with the next check, MicrosecondsOf(n) must be the first whole microsecond at
        // or after the frame's start. For n = 1 at 44.1 kHz, 1152e6/44100 is 26122.45, so the
        // value must map back to frame 1 and be at most 26123.
        const int64_t us = grid.MicrosecondsOf(n);
        QCOMPARE(grid.FrameOfMicroseconds(us), n);
        // The right-hand side is the frame start rounded up to a microsecond, so us - 1 lying
        // before it proves that us is not later than that ceiling.
        QVERIFY(us - 1 < (int64_t(n) * spf * 1000000 + rate - 1) / rate);
    }
}

// Each row gives a sheet, the grid to map it onto, the expected cuts, the titles of all pieces
// including the first, and how many warnings are expected.
void TestCutPointsImport::cueSheets_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("spf");
    QTest::addColumn<int>("frames");
    QTest::addColumn<Cuts>("cuts");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("warnings"); // the open file is "A.MP3"

    // A track at 00:00:00 gives no cut but still opens the first piece. That is why this sheet
    // yields three titles and two cuts.
    const QByteArray basic = "PERFORMER \"Band\"\nTITLE \"Live\"\nFILE \"a.mp3\" MP3\n"
                             "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                             "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 01:00:00\n"
                             "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 02:30:37\n";
    // 60 s = 2296.875 frames at 44.1 kHz; 150 s + 37/75 s = 5761.07 frames.
    QTest::newRow("utf8 quoted") << basic << 44100 << 1152 << 10000 << Cuts{2296, 5761}
                                 << QStringList{"One", "Two", "Three"} << 0;
    // At 48 kHz, 60 s is exactly 2500 frames, so the cut is the frame starting at the INDEX time.
    // 150 s + 37/75 s is 6270.56 frames, so it lands in frame 6270.
    QTest::newRow("48 kHz") << basic << 48000 << 1152 << 10000 << Cuts{2500, 6270}
                            << QStringList{"One", "Two", "Three"} << 0;
    // 22050/576 equals 44100/1152, 38.28125 frames per second, so the cuts match the 44.1 kHz row.
    QTest::newRow("22.05 kHz") << basic << 22050 << 576 << 10000 << Cuts{2296, 5761}
                               << QStringList{"One", "Two", "Three"} << 0;

    // 00:10:00 is 10 s, or 382.8 frames, so the cut is 382. The FILE line names 访谈.mp3 rather than
    // the open A.MP3, and both encodings expect one warning.
    const QString chinese = QStringLiteral("FILE \"访谈.mp3\" MP3\nTRACK 01 AUDIO\nTITLE \"开场白\"\n"
                                           "INDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"第二部分\"\n"
                                           "INDEX 01 00:10:00\n");
    const QStringList chineseTitles{QStringLiteral("开场白"), QStringLiteral("第二部分")};
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF" + chinese.toUtf8()) << 44100 << 1152
                              << 1000 << Cuts{382} << chineseTitles << 1;
    QTest::newRow("gbk") << GbkCodec::FromUnicode(chinese) << 44100 << 1152 << 1000 << Cuts{382}
                         << chineseTitles << 1;

    // Keywords in lower case, unquoted titles that keep their inner spaces, REM and FLAGS lines,
    // and CRLF endings. 2 s is 76.56 frames, so the cut is 76.
    QTest::newRow("unquoted, rem, crlf, lower case")
        << QByteArray("REM GENRE Rock\r\nREM DATE 1999\r\nfile a.mp3 MP3\r\n"
                      "track 01 audio\r\ntitle Opening Night\r\nindex 01 00:00:00\r\n"
                      "TRACK 02 AUDIO\r\nTITLE Encore\r\nFLAGS DCP\r\nINDEX 01 00:02:00\r\n")
        << 44100 << 1152 << 1000 << Cuts{76} << QStringList{"Opening Night", "Encore"} << 0;
    // The title runs from the first quote to the last, so the inner quotes survive. A single track
    // at 0 gives no cut.
    QTest::newRow("inner quotes")
        << QByteArray("TRACK 01 AUDIO\nTITLE \"Say \"Hi\" now\"\nINDEX 01 00:00:00\n")
        << 44100 << 1152 << 100 << Cuts{} << QStringList{"Say \"Hi\" now"} << 0;
    // Track 2 has only INDEX 00, so it gives neither a cut nor a piece, and "No start" is dropped.
    // Track 3 is cut at its INDEX 01 (10 s, frame 382), not at INDEX 00 or INDEX 02.
    QTest::newRow("index 00 ignored, missing index 01 skipped")
        << QByteArray("FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                      "TRACK 02 AUDIO\nTITLE \"No start\"\nINDEX 00 00:05:00\n"
                      "TRACK 03 AUDIO\nTITLE \"Three\"\nINDEX 00 00:09:00\nINDEX 01 00:10:00\n"
                      "INDEX 02 00:12:00\n")
        << 44100 << 1152 << 1000 << Cuts{382} << QStringList{"", "Three"} << 1;
    // 1 s is 38.28 frames, so the cut is 38. Tracks 3 and 4 start at frame 100 or later, so both
    // are dropped with one warning each.
    QTest::newRow("past the end dropped")
        << QByteArray("FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                      "TRACK 02 AUDIO\nTITLE \"In\"\nINDEX 01 00:01:00\n"
                      "TRACK 03 AUDIO\nTITLE \"At end\"\nINDEX 01 00:02:51\n"
                      "TRACK 04 AUDIO\nTITLE \"Out\"\nINDEX 01 09:00:00\n")
        // 100 frames = 2.612 s; 2 s + 51/75 s = 2.68 s lies in frame 102
        << 44100 << 1152 << 100 << Cuts{38} << QStringList{"", "In"} << 2;
    // Minute fields beyond 99 are read. 6090 s * 38.28125 is 233132.8, and 74096 s + 74/75 s is
    // 2836525.3, both truncated to their containing frames.
    QTest::newRow("over 100 minutes")
        << QByteArray("FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                      "TRACK 02 AUDIO\nTITLE \"Late\"\nINDEX 01 101:30:00\n"
                      "TRACK 03 AUDIO\nTITLE \"Later\"\nINDEX 01 1234:56:74\n")
        << 44100 << 1152 << 4000000 << Cuts{233132, 2836525} << QStringList{"", "Late", "Later"}
        << 0;
    // A first INDEX after 00:00:00 becomes a cut of its own, and an untitled piece comes before
    // it. At 22.05 kHz, 3 s is 114.8 frames and 5 s is 191.4.
    QTest::newRow("first track after the start")
        << QByteArray("FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:03:00\n"
                      "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 00:05:00\n")
        << 22050 << 576 << 1000 << Cuts{114, 191} << QStringList{"", "One", "Two"} << 0;
    // Tracks 2 and 4 fall in frames already taken, by the start or by track 3, and track 5 has 61
    // seconds. Only frame 38 remains, with four warnings expected.
    QTest::newRow("same frame, bad time")
        << QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:01\n"
                      "TRACK 03 AUDIO\nINDEX 01 00:01:00\nTRACK 04 AUDIO\nINDEX 01 00:01:01\n"
                      "TRACK 05 AUDIO\nINDEX 01 00:61:00\n")
        // 22.05 kHz: 1/75 s is frame 0; 1 s is 38.28 frames and 1 s + 1/75 s 38.79
        << 22050 << 576 << 1000 << Cuts{38} << QStringList{"", ""} << 4;
    // INDEX times from every FILE block are mapped, and the cuts come out in frame order: track 3
    // at 2 s gives 76 and track 2 at 4 s gives 153, with two warnings expected.
    QTest::newRow("several files, other names")
        << QByteArray("FILE \"C:\\rips\\disc1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                      "TRACK 02 AUDIO\nINDEX 01 00:04:00\nFILE \"a.mp3\" MP3\n"
                      "TRACK 03 AUDIO\nINDEX 01 00:02:00\n")
        << 44100 << 1152 << 1000 << Cuts{76, 153} << QStringList{"", "", ""} << 2;
}

// Parses the sheet, maps it against an open file named A.MP3, and on a warning-count mismatch
// prints all the warnings joined by '|'.
void TestCutPointsImport::cueSheets()
{
    QFETCH(QByteArray, sheet);
    QFETCH(int, rate);
    QFETCH(int, spf);
    QFETCH(int, frames);
    QFETCH(Cuts, cuts);
    QFETCH(QStringList, titles);
    QFETCH(int, warnings);
    CCueSheet cue;
    cue.Parse(sheet);
    const CCutPointImport r = cue.Map(CFrameGrid(rate, spf, frames), QStringLiteral("A.MP3"));
    QCOMPARE(ToList(r.cuts), cuts);
    QCOMPARE(Titles(r), titles);
    QVERIFY2(r.warnings.size() == warnings, qPrintable(r.warnings.join(u'|')));
}

// A track without its own PERFORMER takes the disc's PERFORMER. Every piece carries the disc TITLE
// as its third field.
void TestCutPointsImport::cueDiscFieldsFillPieces()
{
    CCueSheet cue;
    cue.Parse("PERFORMER \"Disc Artist\"\nTITLE \"Album\"\nFILE \"x.mp3\" MP3\n"
              "TRACK 01 AUDIO\nTITLE \"One\"\nPERFORMER \"Guest\"\nINDEX 01 00:00:00\n"
              "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 00:02:00\n");
    QCOMPARE(cue.Title(), QStringLiteral("Album"));
    QCOMPARE(cue.Performer(), QStringLiteral("Disc Artist"));
    QCOMPARE(cue.Files(), QStringList{"x.mp3"});
    const CCutPointImport r = cue.Map(CFrameGrid(44100, 1152, 500), QStringLiteral("x.mp3"));
    QVERIFY(r.warnings.isEmpty());
    QCOMPARE(r.pieces.size(), size_t(2));
    QVERIFY((r.pieces[0] == CCutPointImport::Piece{"One", "Guest", "Album"}));
    QVERIFY((r.pieces[1] == CCutPointImport::Piece{"Two", "Disc Artist", "Album"}));
}

// Empty input, truncated keywords, INDEX before TRACK, an unclosed quote, huge numbers, a run of
// 0xFF bytes, an embedded NUL (kept by the explicit length), a negative minute and 60 seconds. For
// each, the only demand is that there is one more piece than there are cuts.
void TestCutPointsImport::cueNeverFailsOnOddBytes()
{
    const QList<QByteArray> odd{"", "TRACK", "INDEX 01 00:00:00", "TRACK 01\nINDEX", "TITLE \"",
                                "TRACK 99999999999 AUDIO\nINDEX 01 99999999:59:74\n",
                                QByteArray(300, '\xFF'), QByteArray("TRACK 01\0INDEX 01 1:2:3", 22),
                                "TRACK 01 AUDIO\nINDEX 01 -1:00:00\nINDEX 01 00:60:00\n"};
    for (const QByteArray &bytes : odd) {
        CCueSheet cue;
        cue.Parse(bytes);
        const CCutPointImport r = cue.Map(CFrameGrid(44100, 1152, 100), QString());
        QCOMPARE(r.pieces.size(), r.cuts.size() + 1);
    }
}

// Runs the round trip at the same sample rates as the grid test.
void TestCutPointsImport::cueRoundTrip_data()
{
    gridMapsToContainingFrame_data();
}

// Writes a sheet for many cuts with CCueWriter, parses it back, and expects the same cuts with no
// warnings. It also checks where each written INDEX time lies.
void TestCutPointsImport::cueRoundTrip()
{
    QFETCH(int, rate);
    QFETCH(int, spf);
    // Every frame of the first 40 seconds, then frames spread over five hours.
    std::vector<int> cuts;
    // At 44.1 kHz this is 1531, so every frame from 1 to 1530 is cut. After that, one frame in 997
    // is cut up to five hours (689062 frames).
    const int early = 40 * rate / spf;
    for (int n = 1; n < early; ++n)
        cuts.push_back(n);
    for (int n = early; n < 5 * 3600 * rate / spf; n += 997)
        cuts.push_back(n);
    // Ten frames of room after the last cut keep every cut before the end of the grid.
    const CFrameGrid grid(rate, spf, cuts.back() + 10);
    std::vector<CCutPointImport::Piece> pieces(cuts.size() + 1);
    // The title holds quotes and CJK text, so the writer's quoting and encoding must survive the
    // read-back.
    pieces[0] = {QStringLiteral("序曲 \"Intro\""), QStringLiteral("Guest"), QStringLiteral("专辑")};
    pieces[1] = {QStringLiteral("第一首"), QStringLiteral("乐队"), QStringLiteral("专辑")};
    const QByteArray sheet = CCueWriter::Write(cuts, pieces, grid, QStringLiteral("录音.mp3"),
                                               QStringLiteral("专辑"), QStringLiteral("乐队"));
    CCueSheet cue;
    cue.Parse(sheet);
    const CCutPointImport r = cue.Map(grid, QStringLiteral("录音.mp3"));
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(u'|')));
    QCOMPARE(ToList(r.cuts), ToList(cuts));
    QVERIFY(r.pieces[0] == pieces[0]);
    QVERIFY(r.pieces[1] == pieces[1]);
    // Piece 2 was written with no fields set, yet reads back with the performer and album passed
    // to Write, because it inherits the disc fields.
    QVERIFY((r.pieces[2] == CCutPointImport::Piece{QString(), QStringLiteral("乐队"),
                                                     QStringLiteral("专辑")}));
    // Each position is the nearest CUE frame inside the cut's MP3 frame.
    for (size_t k = 0; k < cuts.size(); k += 37) {
        const int64_t c = grid.CueFramesOf(cuts[k]);
        const double exact = double(cuts[k]) * spf * 75 / rate;
        QVERIFY(std::abs(c - exact) < 1.0);
        // Either c is the first CUE frame of the MP3 frame, so that one CUE frame earlier falls in
        // an earlier MP3 frame, or c is the rounded exact time.
        QVERIFY(grid.FrameOfCueFrames(c - 1) < cuts[k] || std::abs(c - exact) <= 0.5);
    }
}

void TestCutPointsImport::labelFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Cuts>("cuts");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("warnings");
    // Only the start times matter. 0 gives no cut, 12.5 s is 478.5 frames and gives 478, and 30 s
    // gives 1148. An empty label gives an empty title.
    QTest::newRow("regions and points")
        << QByteArray("0.000000\t12.500000\tIntro\n12.5\t12.5\tVerse one\n30\t40\t\n")
        << Cuts{478, 1148} << QStringList{"Intro", "Verse one", ""} << 0 << 0;
    // Blank lines and the backslash frequency line are ignored without being counted as skipped.
    // The labels are ordered by start, and since none starts at 0, an untitled piece comes first.
    QTest::newRow("crlf, blanks, frequency lines, unsorted")
        << QByteArray("\r\n30.0\t31.0\tB\r\n\\\t100.0\t2000.0\r\n\r\n12.5\t13\tA\r\n")
        << Cuts{478, 1148} << QStringList{"", "A", "B"} << 0 << 0;
    // A decimal comma, letters, a negative value and an exponent are each rejected, so four lines
    // are skipped, reported in a single warning.
    QTest::newRow("bad lines counted")
        << QByteArray("12,5\t13\tcomma\nabc\tdef\tx\n-1\t2\tneg\n1e3\t1\texp\n12.5\t13\tok\n")
        << Cuts{478} << QStringList{"", "ok"} << 4 << 1;
    // Space-separated fields are read as well. The label is the rest of the line, and a tab inside
    // it becomes a space. 20 s is 765.6 frames.
    QTest::newRow("spaces, label with tabs kept")
        << QByteArray("12.5 13 two words\n20\t21\ta\tb\n") << Cuts{478, 765}
        << QStringList{"", "two words", "a b"} << 0 << 0;
    // 1.01 s (38.66 frames) lands in frame 38, already cut by 1.0 s. 500 s is past the 5000 frames
    // (130.6 s). Each of these gives a warning.
    QTest::newRow("past the end and same frame")
        << QByteArray("1.0\t1.0\tone\n1.01\t1.0\ttwin\n500\t501\tlate\n") << Cuts{38}
        << QStringList{"", "one"} << 0 << 2;
    // Labels in GBK are decoded. The label at 0 titles the first piece, and 2 s gives frame 76.
    QTest::newRow("gbk") << GbkCodec::FromUnicode(QStringLiteral("0\t1\t开头\n2\t3\t结尾\n"))
                         << Cuts{76} << QStringList{QStringLiteral("开头"), QStringLiteral("结尾")}
                         << 0 << 0;
}

// Skipped() is already known after Parse, before Map is called. Every row maps onto a 44.1 kHz
// grid of 5000 frames.
void TestCutPointsImport::labelFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(Cuts, cuts);
    QFETCH(QStringList, titles);
    QFETCH(int, skipped);
    QFETCH(int, warnings);
    CLabelFile labels;
    labels.Parse(text);
    QCOMPARE(labels.Skipped(), skipped);
    const CCutPointImport r = labels.Map(CFrameGrid(44100, 1152, 5000));
    QCOMPARE(ToList(r.cuts), cuts);
    QCOMPARE(Titles(r), titles);
    QVERIFY2(r.warnings.size() == warnings, qPrintable(r.warnings.join(u'|')));
}

// Seconds become microseconds, rounded to nearest, so 0.0000005 gives 1 and 0.0000004 gives 0. A
// comma, a sign, an empty string, a lone dot and the eleven-digit value are refused.
void TestCutPointsImport::labelSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("us");
    QTest::newRow("whole") << "12" << true << qint64(12000000);
    QTest::newRow("fraction") << "12.5" << true << qint64(12500000);
    QTest::newRow("leading dot") << ".25" << true << qint64(250000);
    QTest::newRow("trailing dot") << "3." << true << qint64(3000000);
    QTest::newRow("rounded up") << "0.0000005" << true << qint64(1);
    QTest::newRow("rounded down") << "0.0000004" << true << qint64(0);
    QTest::newRow("comma") << "12,5" << false << qint64(0);
    QTest::newRow("negative") << "-1" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("dot only") << "." << false << qint64(0);
    QTest::newRow("huge") << "12345678901" << false << qint64(0);
}

// The value is compared only when parsing succeeds, since nothing is expected of it on failure.
void TestCutPointsImport::labelSeconds()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, us);
    int64_t value = 0;
    QCOMPARE(CLabelFile::ParseSeconds(text, &value), ok);
    if (ok)
        QCOMPARE(value, us);
}

void TestCutPointsImport::labelRoundTrip_data()
{
    gridMapsToContainingFrame_data();
}

// Cuts every frame from 1 to 3999 of a 4100-frame grid. Only pieces 0 and 3 are titled, and the
// tab in the first title must come back as a space.
void TestCutPointsImport::labelRoundTrip()
{
    QFETCH(int, rate);
    QFETCH(int, spf);
    std::vector<int> cuts;
    for (int n = 1; n < 4000; ++n)
        cuts.push_back(n);
    const CFrameGrid grid(rate, spf, 4100);
    std::vector<CCutPointImport::Piece> pieces(cuts.size() + 1);
    pieces[0].title = QStringLiteral("开头\t片段");
    pieces[3].title = QStringLiteral("Chorus");
    const QByteArray text = CLabelFile::Write(cuts, pieces, grid);
    // The first label starts at zero with six decimals. The last label has an empty title, so the
    // text ends with a tab and a newline.
    QVERIFY(text.startsWith("0.000000\t"));
    QVERIFY(text.endsWith("\t\n"));
    CLabelFile labels;
    labels.Parse(text);
    QCOMPARE(labels.Skipped(), 0);
    // The last label's end is the end of the grid, the start time of frame 4100.
    QCOMPARE(labels.Labels().back().end, grid.MicrosecondsOf(4100));
    const CCutPointImport r = labels.Map(grid);
    QVERIFY(r.warnings.isEmpty());
    QCOMPARE(ToList(r.cuts), ToList(cuts));
    QCOMPARE(r.pieces[0].title, QStringLiteral("开头 片段"));
    QCOMPARE(r.pieces[3].title, QStringLiteral("Chorus"));
}

// Reads a sheet and a label list written into a temporary folder next to a real MP3, then checks
// the failures: a missing file, a folder given as a file, and a write into a folder that does not
// exist.
void TestCutPointsImport::filesFromDisk()
{
    QTemporaryDir dir;
    CMp3File mp3(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
    mp3.Scan();
    QVERIFY(mp3.Count() > 50);
    const QString cuePath = dir.filePath(QStringLiteral("表.cue"));
    QString error;
    QVERIFY(CCutPointImport::WriteFile(
        cuePath,
        "FILE \"mpeg1_44k_cbr128_stereo.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nTITLE \"B\"\nINDEX 01 00:01:00\nTRACK 03 AUDIO\nINDEX 01 00:09:00\n",
        error));
    bool ok = false;
    CCutPointImport r = CCutPointImport::FromCueFile(cuePath, mp3, &ok);
    QVERIFY(ok);
    // 1 s is 38.28 frames, so the cut is 38. The track at 9 s lies past the end of the fixture.
    QCOMPARE(ToList(r.cuts), Cuts{38});
    // The warning about the track past the end names the sheet.
    QCOMPARE(r.warnings.size(), 1);
    // The warning is prefixed with the sheet's file name and a full-width colon.
    QVERIFY(r.warnings[0].startsWith(QStringLiteral("表.cue：")));

    const QString labelPath = dir.filePath(QStringLiteral("labels.txt"));
    QVERIFY(CCutPointImport::WriteFile(labelPath, "0.5\t0.5\tA\nbad\n", error));
    // The "bad" line is skipped, yet the import still succeeds. 0.5 s is 19.14 frames.
    r = CCutPointImport::FromLabelFile(labelPath, mp3, &ok);
    QVERIFY(ok);
    QCOMPARE(ToList(r.cuts), Cuts{19});
    QCOMPARE(Titles(r), (QStringList{"", "A"}));

    const QString missing = dir.filePath(QStringLiteral("无.cue"));
    r = CCutPointImport::FromCueFile(missing, mp3, &ok);
    QVERIFY(!ok);
    QVERIFY(r.cuts.empty());
    // Even a failed import has exactly one piece and no cuts, and its first warning names the
    // path.
    QCOMPARE(r.pieces.size(), size_t(1));
    QVERIFY(r.warnings.value(0).contains(missing));
    QVERIFY(r.warnings.value(0).contains(QStringLiteral("不存在")));
    // A folder cannot be read as a label file, so ok comes back false.
    r = CCutPointImport::FromLabelFile(dir.path(), mp3, &ok);
    QVERIFY(!ok);
    QVERIFY(!CCutPointImport::WriteFile(dir.filePath("no/such/folder/x.cue"), "x", error));
    QVERIFY(error.contains(QStringLiteral("x.cue")));
}

// UTF-8, GBK and UTF-16 with a BOM count as text. UTF-16 without a BOM counts as binary, as do the
// MP3 bytes and NUL-free noise. A single control byte inside a sheet does not make it binary.
void TestCutPointsImport::textOrBinary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("binary");
    const QString text = QStringLiteral("TITLE \"专辑\"\r\nTRACK 01 AUDIO\r\n\tINDEX 01 00:00:00\r\n");
    QTest::newRow("utf-8") << text.toUtf8() << false;
    QTest::newRow("gbk") << GbkCodec::FromUnicode(text) << false;
    QByteArray le("\xFF\xFE");
    le.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("utf-16 le with bom") << le << false;
    QTest::newRow("utf-16 le without bom") << le.mid(2) << true;
    QByteArray mp3;
    QFile fixture(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
    if (fixture.open(QIODevice::ReadOnly))
        mp3 = fixture.read(4096);
    QTest::newRow("mp3 file") << mp3 << true;
    QByteArray noise;
    for (int i = 0; i < 2000; ++i)
        noise.append(char(1 + (i * 7919) % 255)); // no NUL byte
    QTest::newRow("bytes without nul") << noise << true;
    QTest::newRow("one odd character") << QByteArray("TRACK 01 AUDIO\x01\nINDEX 01 00:00:00\n") << false;
}

void TestCutPointsImport::textOrBinary()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, binary);
    // An empty row means the MP3 fixture could not be read, so it fails here rather than being
    // tested as empty input.
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(CCutPointImport::IsBinary(bytes), binary);
}

void TestCutPointsImport::utf16Sheets_data()
{
    QTest::addColumn<bool>("littleEndian");
    QTest::newRow("little endian") << true;
    QTest::newRow("big endian") << false;
}

// Builds UTF-16 bytes by hand in the chosen byte order after the matching BOM, so the parser must
// find the order from the BOM.
void TestCutPointsImport::utf16Sheets()
{
    QFETCH(bool, littleEndian);
    const QString text = QStringLiteral("FILE \"访谈.mp3\" MP3\r\nTRACK 01 AUDIO\r\nTITLE \"开场白\"\r\n"
                                        "INDEX 01 00:00:00\r\nTRACK 02 AUDIO\r\nTITLE \"第二部分\"\r\n"
                                        "INDEX 01 00:10:00\r\n");
    QByteArray bytes(littleEndian ? "\xFF\xFE" : "\xFE\xFF", 2);
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    CCueSheet cue;
    cue.Parse(bytes);
    const CCutPointImport r = cue.Map(CFrameGrid(44100, 1152, 1000), QStringLiteral("访谈.mp3"));
    // The FILE name matches the open file here, so no warning is expected. The cut is at 10 s,
    // frame 382.
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(u'|')));
    QCOMPARE(ToList(r.cuts), Cuts{382});
    QCOMPARE(Titles(r), (QStringList{QStringLiteral("开场白"), QStringLiteral("第二部分")}));
}

void TestCutPointsImport::labelSkippedLinesNamed()
{
    CLabelFile labels;
    labels.Parse("\r\n1.0\t2.0\tA\r\nnot a label\r\n\r\n3,5\t4\tB\r\n5\t6\tC\r\n");
    QCOMPARE(labels.Skipped(), 2);
    QCOMPARE(labels.FirstSkippedLine(), 3);
    const CCutPointImport r = labels.Map(CFrameGrid(44100, 1152, 5000));
    QCOMPARE(ToList(r.cuts), (Cuts{38, 191}));
    QCOMPARE(r.warnings, QStringList{QStringLiteral("跳过了 2 行无法识别的内容（第一处在第 3 行）")});
    // A second Parse starts afresh: with nothing skipped, FirstSkippedLine is 0 and Map gives no
    // warning.
    labels.Parse("1\t2\tA\n");
    QCOMPARE(labels.FirstSkippedLine(), 0);
    QVERIFY(labels.Map(CFrameGrid(44100, 1152, 5000)).warnings.isEmpty());
}

// A file that gives no cut point is refused with what was wrong, first, and the problems met
// while reading after it.
void TestCutPointsImport::filesThatGiveNothing_data()
{
    // The cue column picks the sheet reader or the label reader. reason must appear in the first
    // warning, and a non-empty detail must appear somewhere in all the warnings.
    QTest::addColumn<bool>("cue");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("detail");
    QTest::newRow("empty sheet") << true << QByteArray() << QStringLiteral("是空的") << QString();
    QTest::newRow("blank sheet") << true << QByteArray("\r\n \n") << QStringLiteral("是空的")
                                 << QString();
    // Bytes that begin like an MP3 file with an ID3 tag, given as a sheet.
    QTest::newRow("binary sheet") << true << QByteArray("ID3\x04\0\0\0\0\0\x10\xFF\xFB", 13)
                                  << QStringLiteral("不是文本文件") << QString();
    QTest::newRow("no tracks") << true << QByteArray("REM just a note\nTITLE \"x\"\n")
                               << QStringLiteral("没有曲目") << QString();
    // A track with no INDEX 01 counts as no track at all, and the detail names track 1.
    QTest::newRow("track without index")
        << true << QByteArray("TRACK 01 AUDIO\nTITLE \"x\"\n") << QStringLiteral("没有曲目")
        << QStringLiteral("曲目 1 没有 INDEX 01");
    // One track at 00:00:00 parses, but it yields no cut between the start and the end.
    QTest::newRow("one track at the start")
        << true << QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:00\n")
        << QStringLiteral("开头之后、结尾之前") << QString();
    QTest::newRow("tracks past the end")
        << true << QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 50:00:00\n")
        << QStringLiteral("开头之后、结尾之前") << QStringLiteral("在文件结尾之后");
    QTest::newRow("empty label list") << false << QByteArray() << QStringLiteral("是空的") << QString();
    QTest::newRow("binary label list") << false << QByteArray(64, '\0')
                                       << QStringLiteral("不是文本文件") << QString();
    QTest::newRow("no valid label line")
        << false << QByteArray("one\ttwo\nthree\n") << QStringLiteral("没有有效的标签行")
        << QStringLiteral("跳过了 2 行无法识别的内容（第一处在第 1 行）");
    QTest::newRow("labels past the end")
        << false << QByteArray("0\t1\tA\n600\t601\tB\n") << QStringLiteral("开头之后、结尾之前")
        << QStringLiteral("在文件结尾之后");
}

void TestCutPointsImport::filesThatGiveNothing()
{
    QFETCH(bool, cue);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    CMp3File mp3(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
    mp3.Scan();
    QVERIFY(mp3.Count() > 50);
    const QString path = dir.filePath(cue ? QStringLiteral("表.cue") : QStringLiteral("表.txt"));
    QString error;
    QVERIFY(CCutPointImport::WriteFile(path, bytes, error));
    // ok starts as true, so the test proves that the reader sets it to false.
    bool ok = true;
    const CCutPointImport r = cue ? CCutPointImport::FromCueFile(path, mp3, &ok)
                                  : CCutPointImport::FromLabelFile(path, mp3, &ok);
    QVERIFY(!ok);
    QVERIFY(r.cuts.empty());
    QCOMPARE(r.pieces.size(), size_t(1));
    QVERIFY(!r.warnings.isEmpty());
    QVERIFY2(r.warnings[0].startsWith(QStringLiteral("没有导入分割点")), qPrintable(r.warnings[0]));
    QVERIFY2(r.warnings[0].contains(path) && r.warnings[0].contains(reason),
             qPrintable(r.warnings[0]));
    if (!detail.isEmpty())
        QVERIFY2(r.warnings.join(u'|').contains(detail), qPrintable(r.warnings.join(u'|')));
}

void TestCutPointsImport::handedFilesFindTheirAudio_data()
{
    QTest::addColumn<QString>("handed");   // written into the folder (empty: not written)
    QTest::addColumn<QByteArray>("bytes"); // its contents
    QTest::addColumn<QStringList>("present"); // other files in the folder
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("audio"); // expected, relative to the folder; empty for none

    // Stores the enum as an int, since QTest data columns hold int and the comparison casts KindOf
    // to int.
    const auto kind = [](CHandedFile::Kind k) { return int(k); };
    QTest::newRow("mp3") << "a.mp3" << QByteArray() << QStringList() << kind(CHandedFile::Kind::Audio)
                         << "";
    // Only the file with the same base name counts, so other.mp3 is ignored.
    QTest::newRow("ptl beside its mp3")
        << "song.ptl" << QByteArray("\xD6\xA1=5\r\n") << QStringList { "song.mp3", "other.mp3" }
        << kind(CHandedFile::Kind::PointFile) << "song.mp3";
    QTest::newRow("ptl, upper-case names")
        << "Song.PTL" << QByteArray() << QStringList { "Song.MP3" }
        << kind(CHandedFile::Kind::PointFile) << "Song.MP3";
    // song2.mp3 does not share the base name, so no audio is found.
    QTest::newRow("ptl alone") << "song.ptl" << QByteArray() << QStringList { "song2.mp3" }
                               << kind(CHandedFile::Kind::PointFile) << "";
    QTest::newRow("cue FILE beside")
        << "disc.cue" << QByteArray("FILE \"专辑.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n")
        << QStringList { "专辑.mp3" } << kind(CHandedFile::Kind::CueSheet) << "专辑.mp3";
    // A backslash in the FILE name is taken as a folder separator relative to the sheet.
    QTest::newRow("cue FILE in a subfolder, Windows separators")
        << "disc.Cue" << QByteArray("FILE \"cd1\\a.mp3\" MP3\n") << QStringList { "cd1/a.mp3" }
        << kind(CHandedFile::Kind::CueSheet) << "cd1/a.mp3";
    // When the named file is absent, no audio is returned even though disc.mp3 shares the sheet's
    // base name.
    QTest::newRow("cue FILE missing") << "disc.cue" << QByteArray("FILE \"gone.mp3\" MP3\n")
                                      << QStringList { "disc.mp3" }
                                      << kind(CHandedFile::Kind::CueSheet) << "";
    QTest::newRow("cue without FILE") << "disc.cue" << QByteArray("TRACK 01 AUDIO\n")
                                      << QStringList { "disc.mp3" }
                                      << kind(CHandedFile::Kind::CueSheet) << "";
    // The sheet is never written, yet its kind is still found as CueSheet and no audio is
    // returned.
    QTest::newRow("cue missing") << "" << QByteArray() << QStringList()
                                 << kind(CHandedFile::Kind::CueSheet) << "";
}

void TestCutPointsImport::handedFilesFindTheirAudio()
{
    QFETCH(QString, handed);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, present);
    QFETCH(int, kind);
    QFETCH(QString, audio);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : present) {
        // Creates the subfolder that a name such as cd1/a.mp3 needs, then creates the file empty.
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path()));
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // With no handed file, the path none.cue is used and never created.
    const QString path = dir.filePath(handed.isEmpty() ? QStringLiteral("none.cue") : handed);
    if (!handed.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QCOMPARE(int(CHandedFile::KindOf(path)), kind);
    const QString found = CHandedFile::AudioFor(path);
    QCOMPARE(found, audio.isEmpty() ? QString() : dir.filePath(audio));
    if (!found.isEmpty())
        QVERIFY(CHandedFile::SameFile(found, dir.path() + "/./" + audio));
}

void TestCutPointsImport::playerClock_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("gapless");
    QTest::newRow("LAME CBR with Info") << "exact/cbr_info_44k_stereo.mp3" << true;
    QTest::newRow("LAME VBR with Xing") << "exact/vbr_xing_44k_stereo.mp3" << true;
    QTest::newRow("no header") << "exact/notag_44k_stereo.mp3" << false;
    QTest::newRow("ffmpeg") << "exact/ffmpeg_44k_stereo.mp3" << true;
    QTest::newRow("MPEG-2 22.05 kHz") << "exact/mpeg2_22k_mono.mp3" << true;
    QTest::newRow("MPEG-2.5 8 kHz") << "exact/mpeg25_8k_mono.mp3" << false;
}

// On the player's clock each INDEX of a sheet gives the cut whose next piece starts at the frame
// boundary nearest the INDEX time, where a gapless player plays that piece's first sample
// (CTimeline, itself checked against libmpg123); labels the same; the sheet and the labels
// written back give the same cuts. Off, the grid is the frame grid of old.
void TestCutPointsImport::playerClock()
{
    // Checks that on a grid made while the player clock is switched on, CUE and label times map to
    // the frames a gapless player would start at, as the timeline computes.
    QFETCH(QString, file);
    QFETCH(bool, gapless);
    CMp3File mp3(QStringLiteral(FIXTURE_DIR "/%1").arg(file).toStdString());
    QVERIFY(mp3.Scan());
    const CTimeline timeline(mp3);
    QCOMPARE(timeline.Gapless(), gapless);
    // SetPlayerClock is a global switch read by Of when the grid is built. The grid made under
    // true keeps its clock after the switch is reset, and resetting it leaves later tests on the
    // plain grid.
    CFrameGrid::SetPlayerClock(false);
    QVERIFY(!CFrameGrid::Of(mp3).OnPlayerClock());
    CFrameGrid::SetPlayerClock(true);
    const CFrameGrid grid = CFrameGrid::Of(mp3);
    CFrameGrid::SetPlayerClock(false);
    QVERIFY(grid.OnPlayerClock());
    const int rate = timeline.SampleRate();
    // Half of a frame's samples, expressed in timeline ticks. It is both the tolerance around each
    // boundary and the margin kept before the end.
    const int64_t half = int64_t(timeline.SamplesPerFrame(timeline.HeaderFrames())) / 2
        * (CTimeline::kTicksPerSecond / rate);

    // INDEX times every 0.31 s (23.25 CUE frames, rounded) from 0.31 s to the end.
    QByteArray sheet = "FILE \"a.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    std::vector<int64_t> times; // CUE frames
    for (int k = 1;; ++k) {
        // Rounds k * 23.25 to the nearest CUE frame: k = 1 gives 23 and k = 2 gives 46.5, rounded
        // up to 47. The loop stops within half a frame of the playing end.
        const int64_t cue = (int64_t(k) * 2325 + 50) / 100;
        if (cue * CTimeline::kTicksPerSecond / 75 >= timeline.PlayingTicks() - half)
            break;
        times.push_back(cue);
        // Track numbers are zero-padded from 02, after track 01 at the start, and FormatTime
        // writes the CUE frame count as an INDEX time.
        sheet += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2\n")
                     .arg(k + 1, 2, 10, QChar(u'0'))
                     .arg(CCueSheet::FormatTime(cue))
                     .toUtf8();
    }
    // Even the shortest fixture must give at least five INDEX times for the loop to test.
    QVERIFY(times.size() >= 5);
    CCueSheet cue;
    cue.Parse(sheet);
    const CCutPointImport r = cue.Map(grid, QStringLiteral("a.mp3"));
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(u'|')));
    QCOMPARE(r.cuts.size(), times.size());
    for (size_t k = 0; k < times.size(); ++k) {
        const int64_t t = times[k] * CTimeline::kTicksPerSecond / 75;
        const int next = r.cuts[k] + 1; // the next piece's first frame
        // The cut is the frame before the piece, so the piece's first frame must be the frame
        // whose start is nearest the INDEX time.
        QCOMPARE(next, timeline.NearestFrame(t));
        QVERIFY(std::abs(timeline.StartTicks(next) - t) <= half);
        // The cut's time is the piece's first sample in microseconds, rounded up.
        QCOMPARE(grid.MicrosecondsOfCut(r.cuts[k]),
                 (timeline.StartSample(next) * 1000000 + rate - 1) / rate);
        // A typed time finds the frame playing at it; a frame's time is where it starts.
        const int64_t micro = times[k] * 1000000 / 75;
        // Converts the typed time to samples and then to ticks. FrameAt gives the frame playing at
        // that moment, which FrameOfMicroseconds must match.
        const int playing = timeline.FrameAt(timeline.TicksOfSamples(micro * rate / 1000000));
        QCOMPARE(grid.FrameOfMicroseconds(micro), int64_t(playing));
        QCOMPARE(grid.MicrosecondsOf(playing), (timeline.StartSample(playing) * 1000000 + rate - 1) / rate);
    }

    // Written back and read again: the same cuts, as a sheet and as labels.
    const std::vector<CCutPointImport::Piece> pieces(r.cuts.size() + 1);
    CCueSheet again;
    again.Parse(CCueWriter::Write(r.cuts, pieces, grid, QStringLiteral("a.mp3"), {}, {}));
    QCOMPARE(ToList(again.Map(grid, QStringLiteral("a.mp3")).cuts), ToList(r.cuts));
    CLabelFile labels;
    labels.Parse(CLabelFile::Write(r.cuts, pieces, grid));
    QCOMPARE(ToList(labels.Map(grid).cuts), ToList(r.cuts));
    // The last label ends where the player stops.
    QCOMPARE(grid.EndMicroseconds(),
             (timeline.PlayingSamples() * 1000000 + rate - 1) / rate);
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCutPointsImport)
#include "tst_cutpointsimport.moc"
