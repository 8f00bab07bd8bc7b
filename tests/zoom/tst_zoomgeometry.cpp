// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom arithmetic of the waveform panel: the visible stretch, the frame under the pointer and the
// pull-back at the end at several zooms; the ruler's tick spacing; the zoom ladder, fitting, the
// anchor kept under the pointer and the page that follows playback; the stretches the play and
// cursor commands use.
#include <QtTest>

#include <vector>

#include "CPlayRange.h"
#include "CWaveGeometry.h"
#include "CZoomGeometry.h"

// Only static geometry functions and value objects are tested here, so no widget is needed.
class TestZoomGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stretchAtZoom_data();
    void stretchAtZoom();
    void tickSpacing_data();
    void tickSpacing();
    void ladder_data();
    void ladder();
    void fitAndClamp();
    void anchorKeepsFrameUnderPointer_data();
    void anchorKeepsFrameUnderPointer();
    void followPages_data();
    void followPages();
    void playRanges_data();
    void playRanges();
};

// Last is always First + width × perColumn, even past the file's end. For "5: start", 800 × 5 =
// 4000, and scrollMax = (20000 − 4000) / 5 = 3200. Scroll 4000 exceeds that, so first is 3200 × 5
// = 16000.
void TestZoomGeometry::stretchAtZoom_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("perColumn");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("pointerX");
    QTest::addColumn<int>("underPointer");
    QTest::addColumn<int>("scrollMax");
    // Columns 0 ... W - 1; at the end the last column holds the last frame.
    QTest::newRow("5: start") << 20000 << 800 << 0 << 5 << 0 << 4000 << 10 << 50 << 3200;
    QTest::newRow("5: pulled back") << 20000 << 800 << 4000 << 5 << 16000 << 20000 << 799
                                    << 19995 << 3200;
    QTest::newRow("1: single frames") << 20000 << 800 << 1234 << 1 << 1234 << 2034 << 7 << 1241
                                      << 19200;
    QTest::newRow("1: pulled back to the last frame") << 20000 << 800 << 20000 << 1 << 19200
                                                      << 20000 << 799 << 19999 << 19200;
    // At 2 frames per column, (20001 − 1600) / 2 rounds up to 9201, so first 18402 stays a
    // multiple of 2 and the last column holds frame 20000.
    QTest::newRow("2: pulled back stays even") << 20001 << 800 << 10000 << 2 << 18402 << 20002
                                               << 0 << 18402 << 9201;
    // A pointer past the file's end gets the first frame of the column holding the last frame. For
    // 20000 frames at 500, that is 39 × 500 = 19500; for 1000 at 25, 39 × 25 = 975. With no frames
    // it gets 0.
    QTest::newRow("500: whole file from the left") << 20000 << 800 << 3 << 500 << 0 << 400000
                                                   << 100 << 19500 << 0;
    QTest::newRow("25: past the end under the pointer") << 1000 << 100 << 0 << 25 << 0 << 2500
                                                        << 60 << 975 << 0;
    QTest::newRow("3: no frames") << 0 << 100 << 0 << 3 << 0 << 300 << 5 << 0 << 0;
}

void TestZoomGeometry::stretchAtZoom()
{
    QFETCH(int, frames);
    QFETCH(int, width);
    QFETCH(int, scroll);
    QFETCH(int, perColumn);
    // Scroll counts columns; first = scroll × perColumn once scroll is held to ScrollMaximum.
    const CWaveGeometry g(frames, width, scroll, perColumn);
    QTEST(g.First(), "first");
    QTEST(g.Last(), "last");
    QFETCH(int, pointerX);
    QTEST(g.FrameUnderPointer(pointerX), "underPointer");
    QTEST(CWaveGeometry::ScrollMaximum(frames, width, perColumn), "scrollMax");
    // Once the file is longer than the view, the last column holds a frame of the file.
    if (frames >= perColumn * width)
        QVERIFY(g.FrameOfColumn(width - 1) <= frames - 1);
    // Columns map back to their frames.
    QCOMPARE(g.ColumnOf(g.FrameOfColumn(17)), 17);
    // A column holds perColumn frames, so both its first and its last frame map back to column 17.
    QCOMPARE(g.ColumnOf(g.FrameOfColumn(17) + perColumn - 1), 17);
}

void TestZoomGeometry::tickSpacing_data()
{
    QTest::addColumn<int>("perColumn");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("label");
    QTest::newRow("1") << 1 << 20 << 100;
    QTest::newRow("2") << 2 << 40 << 200;
    QTest::newRow("3") << 3 << 100 << 500;
    QTest::newRow("5: as always") << 5 << 100 << 500;
    QTest::newRow("10") << 10 << 200 << 1000;
    QTest::newRow("72: whole hour at 1920 px") << 72 << 2000 << 10000;
    QTest::newRow("500") << 500 << 10000 << 50000;
}

// Mark and label are spacings in frames: at 5 frames per column, a label every 500 frames is every
// 100 columns.
void TestZoomGeometry::tickSpacing()
{
    QFETCH(int, perColumn);
    const CWaveGeometry::Ticks t = CWaveGeometry::TickSpacing(perColumn);
    QTEST(t.mark, "mark");
    QTEST(t.label, "label");
    // Labels always have their room, and never more than 2.5 times it.
    QVERIFY(t.label / perColumn >= CWaveGeometry::kLabelRoom);
    QVERIFY(t.label / perColumn <= CWaveGeometry::kLabelRoom * 5 / 2);
    // Each label falls on a mark.
    QCOMPARE(t.label % t.mark, 0);
}

// Zoom steps run 1, 2, 5, 10 and upward. Zooming in from 1 stays at 1, a level between steps goes
// to its neighbours, and zooming out never passes the given maximum.
void TestZoomGeometry::ladder_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("1") << 1 << 100 << 1 << 2;
    QTest::newRow("2") << 2 << 100 << 1 << 5;
    QTest::newRow("5") << 5 << 100 << 2 << 10;
    QTest::newRow("between steps (a fit level)") << 72 << 1000 << 50 << 100;
    QTest::newRow("capped at the whole file") << 200 << 400 << 100 << 400;
    QTest::newRow("at the cap") << 400 << 400 << 200 << 400;
}

void TestZoomGeometry::ladder()
{
    QFETCH(int, from);
    QFETCH(int, maximum);
    QTEST(CZoomGeometry::ZoomIn(from), "in");
    QTEST(CZoomGeometry::ZoomOut(from, maximum), "out");
}

// FitLevel is N / W rounded up and at least 1: 137812 / 1920 = 71.8 gives 72, and 801 / 800 gives
// 2. MaxLevel is never below 5, and Clamp keeps a level between 1 and MaxLevel.
void TestZoomGeometry::fitAndClamp()
{
    // The whole file fits: N <= k * W.
    QCOMPARE(CZoomGeometry::FitLevel(20000, 800), 25);
    QCOMPARE(CZoomGeometry::FitLevel(137812, 1920), 72); // one hour at 44.1 kHz
    QCOMPARE(CZoomGeometry::FitLevel(766, 958), 1); // 20 s fill the panel
    QCOMPARE(CZoomGeometry::FitLevel(800, 800), 1);
    QCOMPARE(CZoomGeometry::FitLevel(801, 800), 2); // one frame more needs two per column
    QCOMPARE(CZoomGeometry::FitLevel(0, 0), 1);
    QCOMPARE(CZoomGeometry::MaxLevel(766, 958), 5); // five is always on offer
    QCOMPARE(CZoomGeometry::MaxLevel(20000, 800), 25);
    QCOMPARE(CZoomGeometry::Clamp(0, 20000, 800), 1);
    QCOMPARE(CZoomGeometry::Clamp(1000, 20000, 800), 25);
    // LevelFor fits a stretch into the width: 2000 frames over 800 columns is 2.5, giving 3, and
    // 50 frames gives 1.
    QCOMPARE(CZoomGeometry::LevelFor(1000, 3000, 800, 20000), 3);
    QCOMPARE(CZoomGeometry::LevelFor(0, 20000, 800, 20000), 25);
    QCOMPARE(CZoomGeometry::LevelFor(100, 150, 800, 20000), 1);
}

// AnchorScroll is (frame − x × perColumn) / perColumn, rounded down and at least 0. For "whole
// hour", 100000 − 960 × 72 = 30880, and 30880 / 72 gives 428.
void TestZoomGeometry::anchorKeepsFrameUnderPointer_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("perColumn");
    QTest::addColumn<int>("scroll");
    QTest::newRow("1 frame per column") << 5000 << 100 << 1 << 4900;
    QTest::newRow("10") << 5000 << 100 << 10 << 400;
    QTest::newRow("odd frame at 2") << 5003 << 0 << 2 << 2501;
    QTest::newRow("near the start: from frame 0") << 50 << 100 << 1 << 0;
    QTest::newRow("whole hour") << 100000 << 960 << 72 << 428;
}

void TestZoomGeometry::anchorKeepsFrameUnderPointer()
{
    QFETCH(int, frame);
    QFETCH(int, x);
    QFETCH(int, perColumn);
    const int scroll = CZoomGeometry::AnchorScroll(frame, x, perColumn);
    QTEST(scroll, "scroll");
    const CWaveGeometry g(200000, 1920, scroll, perColumn);
    // When the scroll is clamped to 0, the frame cannot stay under the pointer, so the check only
    // runs for positive scrolls.
    if (scroll > 0) {
        // The frame stays in the column under the pointer.
        QVERIFY(g.FrameUnderPointer(x) <= frame);
        // The anchored frame lies within the column under the pointer, at most perColumn − 1
        // frames past its start.
        QVERIFY(frame - g.FrameUnderPointer(x) < perColumn);
    }
    const CWaveGeometry centred(
        200000, 1920, CZoomGeometry::CentreScroll(frame, 1920, perColumn), perColumn);
    QVERIFY(CZoomGeometry::IsInView(frame, centred.First(), 1920, perColumn));
}

// FollowScroll returns -1 while the cursor is within the 800 visible columns. Otherwise it returns
// the scroll whose page starts at the cursor's column, in either direction: 4003 / 5 gives column
// 800.
void TestZoomGeometry::followPages_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("perColumn");
    QTest::addColumn<int>("scroll");
    QTest::newRow("in view") << 500 << 0 << 1 << -1;
    QTest::newRow("last column still in view") << 799 << 0 << 1 << -1;
    QTest::newRow("past the right edge: next page") << 800 << 0 << 1 << 800;
    QTest::newRow("at 5, past the edge") << 4003 << 0 << 5 << 800;
    QTest::newRow("before the view (seek back)") << 100 << 1000 << 1 << 100;
}

void TestZoomGeometry::followPages()
{
    QFETCH(int, cursor);
    QFETCH(int, first);
    QFETCH(int, perColumn);
    QTEST(CZoomGeometry::FollowScroll(cursor, first, 800, perColumn), "scroll");
}

// Each segment runs from the point at or before the cursor to the next point after it, or to the
// file's start or end. Previous and next are strictly before and after the cursor, and a tie in
// distance goes to the earlier point.
void TestZoomGeometry::playRanges_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("segmentFirst");
    QTest::addColumn<int>("segmentEnd");
    QTest::addColumn<int>("nearest");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");
    // Points 1000, 3000, 2000 (not sorted) and one past the end in a file of 5000 frames.
    QTest::newRow("before every point") << 500 << 0 << 1000 << 1000 << -1 << 1000;
    QTest::newRow("on a point") << 1000 << 1000 << 2000 << 1000 << -1 << 2000;
    QTest::newRow("between, nearer the second") << 2400 << 2000 << 3000 << 2000 << 2000 << 3000;
    QTest::newRow("tie goes to the earlier") << 2500 << 2000 << 3000 << 2000 << 2000 << 3000;
    QTest::newRow("after the last") << 4000 << 3000 << 5000 << 3000 << 3000 << -1;
}

void TestZoomGeometry::playRanges()
{
    // The points are unsorted, and 9000 lies past the 5000-frame file, so it never counts: after
    // 3000 the next point is -1 and the segment ends at 5000.
    const std::vector<int> points { 1000, 3000, 2000, 9000 };
    QFETCH(int, cursor);
    const CPlayRange::Range segment = CPlayRange::Segment(points, cursor, 5000);
    QTEST(segment.first, "segmentFirst");
    QTEST(segment.second, "segmentEnd");
    QTEST(CPlayRange::NearestPoint(points, cursor, 5000), "nearest");
    QTEST(CPlayRange::PreviousPoint(points, cursor, 5000), "previous");
    QTEST(CPlayRange::NextPoint(points, cursor, 5000), "next");
    // Around a point, kept inside the file; no points: nothing.
    QCOMPARE(CPlayRange::Around(2000, 77, 77, 5000), CPlayRange::Range(1923, 2077));
    QCOMPARE(CPlayRange::Around(10, 77, 77, 5000), CPlayRange::Range(0, 87));
    QCOMPARE(CPlayRange::Around(4990, 77, 77, 5000), CPlayRange::Range(4913, 5000));
    QCOMPARE(CPlayRange::NearestPoint({}, cursor, 5000), -1);
    // With no points, the segment is the whole file.
    QCOMPARE(CPlayRange::Segment({}, cursor, 5000), CPlayRange::Range(0, 5000));
}

// QTEST_APPLESS_MAIN creates no application object, since these tests only do arithmetic.
QTEST_APPLESS_MAIN(TestZoomGeometry)
#include "tst_zoomgeometry.moc"
