// SPDX-License-Identifier: GPL-3.0-or-later
// Cut point list: the editing operations, the segment and block lists, the ".ptl" bytes, and the
// rules that keep every piece holding an audio frame.
#include "CCutPointList.h"
#include "CCutPointRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

using Ints = std::vector<int>;
using Ranges = std::vector<std::pair<int, int>>;
using Verdict = CCutPointRules::Verdict;
// Registering these types lets them serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Ints)
Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(Verdict)

namespace {

// Builds a list by calling Insert for each value in turn, so the result has the order Insert
// gives, not the order of the argument.
CCutPointList ListOf(const Ints &values)
{
    CCutPointList list;
    for (int v : values)
        list.Insert(v);
    return list;
}

// Two-byte key written before the '=' on every line of a point file; rows below build their
// expected bytes from it, and a line whose key differs from these exact bytes is skipped.
const QByteArray kKey("\xD6\xA1", 2);

} // namespace

class TestCutPointList : public QObject {
    Q_OBJECT

private slots:
    // Per these rows the list stays ascending, and a value equal to a stored one lands beside it.
    // Only -1 is replaced by the cursor; other negatives such as -2 are stored as they are.
    void insert_data()
    {
        QTest::addColumn<Ints>("start");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<Ints>("expected");
        QTest::newRow("equal goes after") << Ints { 100, 500, 900 } << 500 << 0 << Ints { 100, 500, 500, 900 };
        QTest::newRow("-1 is the cursor") << Ints { 100, 500 } << -1 << 250 << Ints { 100, 250, 500 };
        QTest::newRow("into empty") << Ints {} << 7 << 0 << Ints { 7 };
        QTest::newRow("before all") << Ints { 5, 6 } << -3 << 0 << Ints { -3, 5, 6 };
        // INT_MAX sorts last like any other value.
        QTest::newRow("after all") << Ints { 5, 6 } << INT_MAX << 0 << Ints { 5, 6, INT_MAX };
        QTest::newRow("-2 is kept") << Ints { 5 } << -2 << 9 << Ints { -2, 5 };
    }

    void insert()
    {
        QFETCH(Ints, start);
        QFETCH(int, value);
        QFETCH(int, cursor);
        QFETCH(Ints, expected);
        CCutPointList list = ListOf(start);
        QVERIFY(list.Insert(value, cursor));
        QCOMPARE(list.Points(), expected);
    }

    // Fills the list to kCapacity (1024) with the even values 0 to 2046, so every further insert
    // must fail without shifting a stored point.
    void fullListRefusesInserts()
    {
        CCutPointList list;
        for (int i = 0; i < CCutPointList::kCapacity; ++i)
            QVERIFY(list.Insert(i * 2));
        QVERIFY(list.IsFull());
        QVERIFY(!list.Insert(1));
        QVERIFY(!list.Insert(-1, 3));
        QCOMPARE(list.Count(), 1024);
        QCOMPARE(list.At(1), 2); // nothing moved
        // Equal parts are refused as a whole on a full list, and none of their points is added.
        QVERIFY(!list.InsertEqualParts(2, 100));
        QCOMPARE(list.Count(), 1024);
        QVERIFY(CCutPointList::FullMessage().contains("1024"));

        // A long file read into a nearly full list: what fits goes in, the rest is counted.
        list.RemoveAtPosition(0);
        // The two removals at position 0 drop 0 and 2, leaving 1022 points from 4 to 2046 and two
        // free places.
        list.RemoveAtPosition(0);
        // Values go in one by one: 1 fills one free place, -1 becomes 99 and fills the other, then
        // 5 and 7 meet a full list. The result 2 is the number left out, not the number inserted.
        QCOMPARE(list.InsertValues(Ints { 1, -1, 5, 7 }, 99), 2);
        QCOMPARE(list.Count(), 1024);
        QVERIFY(std::is_sorted(list.Points().begin(), list.Points().end()));
        QCOMPARE(list.At(0), 1);
        QCOMPARE(list.At(1), 4); // 5 and 7 came after the list was full
        QVERIFY(std::count(list.Points().begin(), list.Points().end(), 99) == 1); // -1 -> cursor
    }

    // The expected points fit a step of frames / parts with a point at k * step - 1 for k from 1
    // to parts - 1. For example, 1000 in 3 gives step 333 and points 332, 665, and 10 in 4 gives
    // step 2 and points 1, 3, 5. A step of 0 or fewer than two parts gives no points.
    void equalParts_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("parts");
        QTest::addColumn<Ints>("expected");
        QTest::newRow("1000 in 3") << 1000 << 3 << Ints { 332, 665 };
        QTest::newRow("10 in 4") << 10 << 4 << Ints { 1, 3, 5 };
        QTest::newRow("one part") << 10 << 1 << Ints {};
        QTest::newRow("zero parts") << 10 << 0 << Ints {};
        QTest::newRow("negative parts") << 10 << -4 << Ints {};
        QTest::newRow("as many parts as frames") << 3 << 3 << Ints { 0, 1 };
        QTest::newRow("more parts than frames") << 3 << 5 << Ints {};
        QTest::newRow("no frames") << 0 << 2 << Ints {};
        // 4096 / 1024 gives step 4 and 1023 points, too many to spell out, so equalParts() checks
        // count and last value instead.
        QTest::newRow("1024 parts") << 4096 << 1024 << Ints {}; // checked below
    }

    void equalParts()
    {
        QFETCH(int, frames);
        QFETCH(int, parts);
        QFETCH(Ints, expected);
        CCutPointList list;
        // Success is expected for every row, including zero, negative and too many parts, where
        // nothing is inserted.
        QVERIFY(list.InsertEqualParts(parts, frames));
        if (parts == 1024) {
            QCOMPARE(list.Count(), 1023);
            // The last point is 1023 * 4 - 1 = 4091, the end of part 1023; part 1024 runs from
            // 4092 to 4095.
            QCOMPARE(list.At(1022), 1023 * 4 - 1);
            return;
        }
        QCOMPARE(list.Points(), expected);
    }

    void equalPartsKeepExistingPointsSorted()
    {
        // The existing 400 stays, and the new points are merged around it rather than appended.
        CCutPointList list = ListOf({ 400 });
        QVERIFY(list.InsertEqualParts(3, 1000));
        QCOMPARE(list.Points(), (Ints { 332, 400, 665 }));
        // The remainder of the division goes to the last segment.
        list.RemoveAtFrame(400);
        // Each part holds 333 frames except the last, 666 to 999, which takes the one frame left
        // over from 1000 / 3.
        const Ranges s = list.Segments(1000);
        QCOMPARE(s, (Ranges { { 0, 332 }, { 333, 665 }, { 666, 999 } }));
    }

    // Per these rows, RemoveAtFrame removes every point equal to the frame, not just the first. An
    // absent frame or an empty list removes nothing.
    void removeAtFrame_data()
    {
        QTest::addColumn<Ints>("start");
        QTest::addColumn<int>("frame");
        QTest::addColumn<Ints>("expected");
        QTest::newRow("single") << Ints { 1, 5, 9 } << 5 << Ints { 1, 9 };
        QTest::newRow("absent") << Ints { 1, 5, 9 } << 4 << Ints { 1, 5, 9 };
        QTest::newRow("run of two") << Ints { 1, 5, 5, 9 } << 5 << Ints { 1, 9 };
        QTest::newRow("run of three") << Ints { 5, 5, 5 } << 5 << Ints {};
        QTest::newRow("empty") << Ints {} << 5 << Ints {};
    }

    void removeAtFrame()
    {
        QFETCH(Ints, start);
        QFETCH(int, frame);
        QFETCH(Ints, expected);
        CCutPointList list = ListOf(start);
        QCOMPARE(list.RemoveAtFrame(frame), int(start.size() - expected.size()));
        QCOMPARE(list.Points(), expected);
    }

    // RemoveAtPosition and SetAt take an index in 0..Count()-1 and return false outside it without
    // changing the list.
    void removeAtPositionSetAndSort()
    {
        CCutPointList list = ListOf({ 10, 20, 30 });
        QVERIFY(!list.RemoveAtPosition(3));
        QVERIFY(!list.RemoveAtPosition(-1));
        QVERIFY(list.RemoveAtPosition(1));
        QCOMPARE(list.Points(), (Ints { 10, 30 }));
        // A drag overwrites in place and leaves the order alone until it is released.
        QVERIFY(list.SetAt(0, 40));
        QVERIFY(!list.SetAt(2, 1));
        QCOMPARE(list.Points(), (Ints { 40, 30 }));
        list.Sort();
        QCOMPARE(list.Points(), (Ints { 30, 40 }));
        list.Clear();
        QVERIFY(list.IsEmpty());
    }

    // Segments are inclusive: the first starts at 0, each later one starts one past the previous
    // point, and the last ends at frames - 1. Blocks are half-open: each starts at the previous
    // point itself, and the last ends at frames. With points 10 and 50 over 100 frames this gives
    // segments [0,10], [11,50], [51,99] and blocks [0,10), [10,50), [50,100).
    void segmentsAndBlocks_data()
    {
        QTest::addColumn<Ints>("points");
        QTest::addColumn<int>("frames");
        QTest::addColumn<Ranges>("segments");
        QTest::addColumn<Ranges>("blocks");
        QTest::newRow("no points") << Ints {} << 100 << Ranges { { 0, 99 } } << Ranges { { 0, 100 } };
        QTest::newRow("two points") << Ints { 10, 50 } << 100
                                    << Ranges { { 0, 10 }, { 11, 50 }, { 51, 99 } }
                                    << Ranges { { 0, 10 }, { 10, 50 }, { 50, 100 } };
        // Repeated and out-of-range points are not filtered. They yield reversed ranges such as
        // [11, 10] or [901, 499], which a caller must treat as empty.
        QTest::newRow("equal points") << Ints { 10, 10 } << 100
                                      << Ranges { { 0, 10 }, { 11, 10 }, { 11, 99 } }
                                      << Ranges { { 0, 10 }, { 10, 10 }, { 10, 100 } };
        QTest::newRow("point at last frame") << Ints { 99 } << 100 << Ranges { { 0, 99 }, { 100, 99 } }
                                             << Ranges { { 0, 99 }, { 99, 100 } };
        QTest::newRow("point beyond") << Ints { 900 } << 500 << Ranges { { 0, 900 }, { 901, 499 } }
                                      << Ranges { { 0, 900 }, { 900, 500 } };
        QTest::newRow("no frames") << Ints {} << 0 << Ranges { { 0, -1 } } << Ranges { { 0, 0 } };
        // After INT_MAX the next segment starts at INT_MAX, not one past it, so the start never
        // overflows.
        QTest::newRow("largest point") << Ints { INT_MAX } << 10
                                       << Ranges { { 0, INT_MAX }, { INT_MAX, 9 } }
                                       << Ranges { { 0, INT_MAX }, { INT_MAX, 10 } };
    }

    void segmentsAndBlocks()
    {
        QFETCH(Ints, points);
        QFETCH(int, frames);
        QFETCH(Ranges, segments);
        QFETCH(Ranges, blocks);
        const CCutPointList list = ListOf(points);
        QCOMPARE(list.Segments(frames), segments);
        QCOMPARE(list.Blocks(frames), blocks);
    }

    // Each point is written as the key, '=', its decimal value and CR LF, in list order; an empty
    // list writes an empty file.
    void fileBytes_data()
    {
        QTest::addColumn<Ints>("points");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << Ints {} << QByteArray();
        QTest::newRow("332 and 665")
            << Ints { 332, 665 }
            << QByteArray::fromHex("D6A13D3333320D0AD6A13D3636350D0A");
        QTest::newRow("negative, zero, extremes")
            << Ints { INT_MIN, -7, 0, INT_MAX }
            << kKey + "=-2147483648\r\n" + kKey + "=-7\r\n" + kKey + "=0\r\n" + kKey + "=2147483647\r\n";
    }

    void fileBytes()
    {
        QFETCH(Ints, points);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("points.ptl");
        const CCutPointList list = ListOf(points);
        QVERIFY(list.SaveFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        bool ok = false;
        // Loading the saved file must give back the same values in the same order and set ok.
        QCOMPARE(CCutPointList::LoadFile(path, &ok), points);
        QVERIFY(ok);
    }

    void saveTruncatesAndReportsFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.ptl");
        QVERIFY(ListOf({ 1, 2, 3, 4, 5 }).SaveFile(path));
        // Saving over a file replaces it: the key, '=', '9' and CR LF make 6 bytes, with nothing
        // left of the earlier five lines.
        QVERIFY(ListOf({ 9 }).SaveFile(path));
        QCOMPARE(QFileInfo(path).size(), 6);
        QVERIFY(!ListOf({ 9 }).SaveFile(dir.filePath("no/such/folder/p.ptl")));
    }

    // ParseFileBytes keeps file order without sorting, removing repeats or changing -1. Spaces,
    // tabs and one sign may precede the digits, reading stops at the first other byte, and a value
    // with no digits reads as 0. Lines end at LF with an optional CR before it, and a last line
    // with no LF is dropped.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Ints>("values");
        // Five lines give only four values, and the 5 on the last line is not read.
        QTest::newRow("five odd lines")
            << kKey + "=12abc\r\n" + kKey + "= 7\r\n" + kKey + "=x\r\n" + kKey + "\r\n" + kKey + " =5\r\n"
            << Ints { 12, 7, 0, 0 };
        QTest::newRow("bare LF") << kKey + "=1\n" + kKey + "=2\n" << Ints { 1, 2 };
        QTest::newRow("last line without end") << kKey + "=1\r\n" + kKey + "=2" << Ints { 1 };
        QTest::newRow("only a partial line") << kKey + "=2" << Ints {};
        // Empty lines, other keys, no key, the key with extra bytes after it, and the key cut to
        // its first byte are all skipped.
        QTest::newRow("other keys and empty lines")
            << "\r\n" + QByteArray("a=1\r\n=2\r\n") + kKey + "X=3\r\n" + kKey.left(1) + "=4\r\n" + kKey + "=5\r\n"
            << Ints { 5 };
        QTest::newRow("UTF-8 key is not the key") << QByteArray("帧=5\r\n") << Ints {};
        QTest::newRow("signs and spaces") << kKey + "=-12\n" + kKey + "=+8\n" + kKey + "=\t -3x\n" + kKey + "=--1\n"
                                          << Ints { -12, 8, -3, 0 };
        // Only the first '=' splits key from value: "=5" has no leading digits and reads as 0, and
        // "5=6" reads as 5.
        QTest::newRow("second = belongs to the value") << kKey + "==5\n" + kKey + "=5=6\n" << Ints { 0, 5 };
        QTest::newRow("unsorted, repeated, -1 kept") << kKey + "=9\n" + kKey + "=-1\n" + kKey + "=9\n"
                                                     << Ints { 9, -1, 9 };
        // Values beyond 32 bits are clamped to INT_MAX or INT_MIN, not wrapped.
        QTest::newRow("out of 32 bits clamps")
            << kKey + "=99999999999999999999999\n" + kKey + "=-2147483649\n" + kKey + "=2147483648\n"
            << Ints { INT_MAX, INT_MIN, INT_MAX };
        // Only the CR right before LF is dropped: in "4\r\r" reading stops at the first CR, and a
        // key followed by CR no longer matches.
        QTest::newRow("CR inside a line stays") << kKey + "=4\r\r\n" + kKey + "\r=1\n" << Ints { 4 };
        // A NUL ends a value like any other non-digit, and a NUL before the key on the next line
        // makes that key differ.
        QTest::newRow("NUL bytes") << kKey + QByteArray("=3\0\n", 4) + QByteArray("\0", 1) + kKey + "=4\n"
                                   << Ints { 3 };
        QTest::newRow("empty") << QByteArray() << Ints {};
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Ints, values);
        QCOMPARE(CCutPointList::ParseFileBytes(bytes), values);
    }

    void loadMissingFileReportsFailure()
    {
        // ok starts true so that a failed load must clear it; a missing path and a folder both
        // give an empty list.
        bool ok = true;
        QVERIFY(CCutPointList::LoadFile("/nonexistent/points.ptl", &ok).empty());
        QVERIFY(!ok);
        QTemporaryDir dir;
        ok = true;
        QVERIFY(CCutPointList::LoadFile(dir.path(), &ok).empty()); // a folder
        QVERIFY(!ok);
    }

    void loadedValuesMergeSorted()
    {
        // Extending: each value goes in with the insert, -1 becomes the cursor, values beyond the
        // file are kept as they are.
        CCutPointList list = ListOf({ 100 });
        // The parsed values are {900, -1, 50}; InsertValues with cursor 250 puts each in order,
        // and 0 means none were left out.
        const Ints loaded = CCutPointList::ParseFileBytes(kKey + "=900\r\n" + kKey + "=-1\r\n" + kKey + "=50\r\n");
        QCOMPARE(list.InsertValues(loaded, 250), 0);
        QCOMPARE(list.Points(), (Ints { 50, 100, 250, 900 }));
    }

    // A point is refused when a segment [a, b] or a block [a, b) it makes would hold no audio
    // frame of the file (100 frames; with a header frame, frame 0 carries no audio).
    void rulesRefuseEmptyPieces_data()
    {
        // header is the count of leading frames without audio, points the list already there,
        // frame the candidate. Frame 51 beside 50 leaves block [50, 51) with one frame, so it is
        // allowed. With header 1, frame 1 leaves block [0, 1) without audio.
        QTest::addColumn<int>("header");
        QTest::addColumn<Ints>("points");
        QTest::addColumn<int>("frame");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("inside") << 0 << Ints { 10, 50 } << 30 << Verdict::Allowed;
        QTest::newRow("same frame") << 0 << Ints { 10, 50 } << 50 << Verdict::Duplicate;
        QTest::newRow("beside another") << 0 << Ints { 10, 50 } << 51 << Verdict::Allowed;
        QTest::newRow("frame 0: block [0, 0)") << 0 << Ints {} << 0 << Verdict::TooEarly;
        QTest::newRow("frame 1") << 0 << Ints {} << 1 << Verdict::Allowed;
        QTest::newRow("negative") << 0 << Ints {} << -1 << Verdict::TooEarly;
        QTest::newRow("header: block [0, 1)") << 1 << Ints {} << 1 << Verdict::TooEarly;
        QTest::newRow("header: frame 2") << 1 << Ints {} << 2 << Verdict::Allowed;
        QTest::newRow("last but one") << 0 << Ints {} << 98 << Verdict::Allowed;
        QTest::newRow("last frame: segment [100, 99]") << 0 << Ints {} << 99 << Verdict::TooLate;
        QTest::newRow("past the end") << 0 << Ints {} << 500 << Verdict::TooLate;
    }

    void rulesRefuseEmptyPieces()
    {
        QFETCH(int, header);
        QFETCH(Ints, points);
        QFETCH(int, frame);
        QFETCH(Verdict, verdict);
        const int frames = 100;
        const CCutPointRules rules(header, frames);
        QCOMPARE(rules.Check(points, frame), verdict);
        // Message gives empty text exactly when the verdict is Allowed.
        QCOMPARE(rules.Message(verdict, frame).isEmpty(), verdict == Verdict::Allowed);
        // The verdict agrees with the pieces the list then makes.
        CCutPointList list = ListOf(points);
        list.Insert(frame);
        bool empty = false;
        // Each segment is clipped to the audio frames [header, frames - 1] and each block to
        // [header, frames); a piece is empty when its clipped start passes its clipped end.
        for (const auto &[first, last] : list.Segments(frames))
            empty = empty || std::max(first, header) > std::min(last, frames - 1);
        for (const auto &[first, end] : list.Blocks(frames))
            empty = empty || std::max(first, header) >= std::min(end, frames);
        QCOMPARE(empty, verdict != Verdict::Allowed);
        int found = 0;
        // FindFault judges a whole list and reports the faulty point through found; for a refused
        // row that is the frame just inserted.
        QCOMPARE(rules.FindFault(list.Points(), &found), verdict);
        if (verdict != Verdict::Allowed)
            QCOMPARE(found, frame);
    }

    // A loaded list keeps what is allowed, in order, and counts what it leaves out.
    void rulesMergeDropsAndCounts()
    {
        const CCutPointRules rules(0, 100);
        int dropped = -1;
        // Loaded values are checked in file order against the growing list. 50, 20 and 98 go in.
        // 10 is already there, the second 50 was just added, 0 and -1 are too early, and 99 and
        // 1000 are too late. That makes 6 dropped, and -1 is not turned into a cursor here.
        QCOMPARE(rules.Merge({ 10 }, { 50, 10, 0, 99, 50, 20, -1, 1000, 98 }, &dropped),
                 (Ints { 10, 20, 50, 98 }));
        QCOMPARE(dropped, 6);
        // DroppedMessage names the count and gives no text for zero.
        QVERIFY(CCutPointRules::DroppedMessage(6).contains(QStringLiteral("6 个分割点")));
        QVERIFY(CCutPointRules::DroppedMessage(0).isEmpty());
        // No file: nothing is allowed.
        QCOMPARE(CCutPointRules().Merge({}, { 1, 2 }, &dropped), Ints {});
        QCOMPARE(dropped, 2);
        // Too few audio frames for any cut.
        QCOMPARE(CCutPointRules(1, 3).Merge({}, { 0, 1, 2, 3 }, &dropped), Ints {});
    }

    void equalPartPointsAreTheInsertedOnes()
    {
        // EqualPartPoints computes without a list the points InsertEqualParts adds, so the same
        // step rule holds.
        QCOMPARE(CCutPointList::EqualPartPoints(3, 1000), (Ints { 332, 665 }));
        QCOMPARE(CCutPointList::EqualPartPoints(3, 3), (Ints { 0, 1 }));
        QCOMPARE(CCutPointList::EqualPartPoints(4, 3), Ints {});
        QCOMPARE(CCutPointList::EqualPartPoints(1, 30), Ints {});
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestCutPointList)
#include "tst_cutpointlist.moc"
