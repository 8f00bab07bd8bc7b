// SPDX-License-Identifier: GPL-3.0-or-later
// Tables for the waveform panel's geometry and the position control's overview mapping.
#include <QtTest>

#include <climits>
#include <vector>

#include "COverviewGeometry.h"
#include "CWaveGeometry.h"

// Each pair of slots named x_data and x is a data-driven QtTest case: the _data slot adds columns
// and rows, and x fetches one row per run with QFETCH.
class TestPanelGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void visibleStretch_data();
    void visibleStretch();
    void endOfFileIsAtRightEdge();
    void frameUnderPointer_data();
    void frameUnderPointer();
    void click_data();
    void click();
    void reach_data();
    void reach();
    void pointNear_data();
    void pointNear();
    void smoothing_data();
    void smoothing();
    void levelBar_data();
    void levelBar();
    void farPointsStayInRange();

    void overviewMapping_data();
    void overviewMapping();
    void overviewWindow_data();
    void overviewWindow();
    void overviewDrag();
    void overviewWithoutFrames();
    void dimmed();
};

void TestPanelGeometry::visibleStretch_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // A file shorter than the panel starts at the left edge; marks continue past its end.
    QTest::newRow("300 frames, 400 px") << 300 << 400 << 0 << 0 << 2000;
    QTest::newRow("start of a long file") << 20000 << 800 << 0 << 0 << 4000;
    // Scroll positions count columns of five frames, so position 1000 starts at frame 5000, and
    // the 800 columns reach frame 5000 + 5 × 800 = 9000.
    QTest::newRow("middle") << 20000 << 800 << 1000 << 5000 << 9000;
    // Columns 0 ... 799 show frames first ... first + 3999; at the end the last column holds
    // the last frame.
    QTest::newRow("last frame in the last column") << 20001 << 800 << 3201 << 16005 << 20005;
    // Position 3202 lies past the last position, (20000 − 5 × 799) / 5 = 3201, so the stretch
    // stays at frame 16005.
    QTest::newRow("one column further pulls back") << 20001 << 800 << 3202 << 16005 << 20005;
    QTest::newRow("scrolled to the end") << 20000 << 800 << 4000 << 16000 << 20000;
    // The last position here is (20002 − 3995) / 5 = 3201 after truncation, which gives first
    // frame 16005 and puts frame 20002 in column (20002 − 16005) / 5 = 799.
    QTest::newRow("end, N - 1 not a multiple of 5") << 20003 << 800 << 4000 << 16005 << 20005;
    QTest::newRow("end, one more frame") << 20006 << 800 << 4001 << 16010 << 20010;
    QTest::newRow("filling the panel exactly") << 4000 << 800 << 3 << 0 << 4000;
    // (4000 − 3995) / 5 = 1 leaves one position to scroll, and the stretch then starts at frame 5.
    QTest::newRow("one frame more") << 4001 << 800 << 3 << 5 << 4005;
    QTest::newRow("no frames") << 0 << 100 << 0 << 0 << 500;
    QTest::newRow("one frame") << 1 << 10 << 0 << 0 << 50;
    // With no columns the stretch is empty, so First and Last are both 5 × 5 = 25.
    QTest::newRow("no width") << 100 << 0 << 5 << 25 << 25;
}

void TestPanelGeometry::visibleStretch()
{
    QFETCH(int, frames);
    QFETCH(int, width);
    QFETCH(int, scroll);
    QFETCH(int, first);
    QFETCH(int, last);
    const CWaveGeometry g(frames, width, scroll);
    QCOMPARE(g.First(), first);
    QCOMPARE(g.Last(), last);
    // The first shown frame always falls on a column boundary.
    QCOMPARE(g.First() % CWaveGeometry::kFramesPerColumn, 0);
}

void TestPanelGeometry::endOfFileIsAtRightEdge()
{
    // Every long file scrolled to the end (the scroll bar's last position) shows its last frame
    // in the last column, and one position less does not.
    for (int width : { 1, 7, 400, 1920 }) {
        // Only lengths just past what the panel holds at five frames per column (5 × width) are
        // tried, so each has a positive scroll maximum.
        for (int n = 5 * width + 1; n < 5 * width + 40; ++n) {
            const QString where = QString("N %1 W %2").arg(n).arg(width);
            const int end = CWaveGeometry::ScrollMaximum(n, width);
            const CWaveGeometry g(n, width, end);
            QCOMPARE(g.First(), 5 * end);
            QVERIFY2(g.ColumnOf(n - 1) == width - 1, qPrintable(where));
            QCOMPARE(g.Last() - g.First(), 5 * width);
            QVERIFY2(end > 0, qPrintable(where));
            const CWaveGeometry before(n, width, end - 1);
            QVERIFY2(before.ColumnOf(n - 1) >= width, qPrintable(where));
            // Beyond the end the view stays where it is.
            QCOMPARE(CWaveGeometry(n, width, end + 3).First(), g.First());
        }
    }
    // Files that fit have nothing to scroll.
    QCOMPARE(CWaveGeometry::ScrollMaximum(4000, 800), 0);
    QCOMPARE(CWaveGeometry::ScrollMaximum(300, 400), 0);
    QCOMPARE(CWaveGeometry::ScrollMaximum(0, 400), 0);
}

void TestPanelGeometry::frameUnderPointer_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("frame");
    QTest::newRow("left edge") << 0 << 300 << 0 << 0;
    QTest::newRow("column 10") << 0 << 300 << 10 << 50;
    QTest::newRow("last bar") << 0 << 300 << 59 << 295;
    // FrameUnderPointer returns first + 5 × x, but no further than the start of the last bar,
    // which for 300 frames is 5 × (299 / 5) = 295.
    QTest::newRow("past the end") << 0 << 300 << 60 << 295;
    QTest::newRow("far past the end") << 0 << 300 << 399 << 295;
    QTest::newRow("scrolled") << 5000 << 20000 << 7 << 5035;
    // Only the upper end is limited: x = −3 gives 100 − 15 = 85, which lies below the first shown
    // frame.
    QTest::newRow("left of the panel while dragging") << 100 << 20000 << -3 << 85;
    QTest::newRow("no frames") << 0 << 0 << 12 << 0;
}

void TestPanelGeometry::frameUnderPointer()
{
    QFETCH(int, first);
    QFETCH(int, frames);
    QFETCH(int, x);
    QFETCH(int, frame);
    QCOMPARE(CWaveGeometry::FrameUnderPointer(x, first, frames), frame);
}

void TestPanelGeometry::click_data()
{
    QTest::addColumn<int>("releaseX");
    QTest::addColumn<bool>("isClick");
    // The press is at x = 100; the test is on the signed difference, not its size.
    QTest::newRow("no move") << 100 << true;
    QTest::newRow("3 right") << 103 << true;
    QTest::newRow("4 right") << 104 << true;
    // A release counts as a click while release − press is below 5. A move to the left counts as a
    // click however far it goes.
    QTest::newRow("5 right") << 105 << false;
    QTest::newRow("6 right") << 106 << false;
    QTest::newRow("50 left") << 50 << true;
    QTest::newRow("far left") << -5000 << true;
}

void TestPanelGeometry::click()
{
    QFETCH(int, releaseX);
    QFETCH(bool, isClick);
    QCOMPARE(CWaveGeometry::IsClick(100, releaseX), isClick);
}

void TestPanelGeometry::reach_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("point");
    QTest::addColumn<bool>("within");
    QTest::newRow("on it") << 500 << 500 << true;
    // Reach is 15 frames on either side of a point, ends included.
    QTest::newRow("15 after") << 515 << 500 << true;
    QTest::newRow("16 after") << 516 << 500 << false;
    QTest::newRow("15 before") << 485 << 500 << true;
    QTest::newRow("16 before") << 484 << 500 << false;
    // The difference of these two values would not fit in an int, and the expected answer is still
    // out of reach.
    QTest::newRow("extremes do not overflow") << INT_MAX << INT_MIN << false;
}

void TestPanelGeometry::reach()
{
    QFETCH(int, frame);
    QFETCH(int, point);
    QFETCH(bool, within);
    QCOMPARE(CWaveGeometry::IsWithinReach(frame, point), within);
}

void TestPanelGeometry::pointNear_data()
{
    QTest::addColumn<std::vector<int>>("points");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("index");
    QTest::newRow("none") << std::vector<int> {} << 100 << -1;
    // FindPointNear returns the index of the first point in list order that is within reach, or −1
    // if there is none. For frame 120, point 100 is 20 away and point 110 is 10 away, which gives
    // index 1.
    QTest::newRow("second in reach") << std::vector<int> { 100, 110, 500 } << 120 << 1;
    QTest::newRow("first of two in reach") << std::vector<int> { 100, 110, 500 } << 105 << 0;
    QTest::newRow("nothing in reach") << std::vector<int> { 100, 110, 500 } << 300 << -1;
    // Both 500 and 495 are within reach of 495. The earlier list entry wins, not the nearer one.
    QTest::newRow("list order while dragging") << std::vector<int> { 500, 100, 495 } << 495 << 0;
}

void TestPanelGeometry::pointNear()
{
    QFETCH(std::vector<int>, points);
    QFETCH(int, frame);
    QFETCH(int, index);
    QCOMPARE(CWaveGeometry::FindPointNear(points, frame), index);
}

void TestPanelGeometry::smoothing_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("shown");
    // Smooth moves one fifth of the way from previous to level, truncated: 0 + 1000 / 5 = 200 on
    // the rise, and 1000 − 1000 / 5 = 800 on the fall.
    QTest::newRow("rise") << 0 << 1000 << 200;
    QTest::newRow("fall") << 1000 << 0 << 800;
    QTest::newRow("small rise truncates") << 100 << 104 << 100;
    // −4 / 5 truncates to 0 in C++, so the shown value does not move.
    QTest::newRow("small fall truncates toward zero") << 100 << 96 << 100;
    QTest::newRow("full scale") << 0 << 32768 << 6553;
    QTest::newRow("steady") << 5000 << 5000 << 5000;
}

void TestPanelGeometry::smoothing()
{
    QFETCH(int, previous);
    QFETCH(int, level);
    QFETCH(int, shown);
    QCOMPARE(CWaveGeometry::Smooth(previous, level), shown);
}

void TestPanelGeometry::levelBar_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    // Height 420: the area under the ruler is 400 high, its middle 200, shifted down by 10.
    QTest::newRow("silence draws nothing") << 0 << 420 << 210 << 209;
    // The bar reaches e rows above the middle row 210 and e − 1 rows below it. Half scale gives e
    // = 140, so rows 70 to 349; a level of 1000 gives e = 8, so rows 202 to 217; silence gives e =
    // 0, so top 210 and bottom 209, an empty bar.
    QTest::newRow("half scale") << 16384 << 420 << 70 << 349;
    QTest::newRow("small") << 1000 << 420 << 202 << 217;
    // Full scale would reach past the drawing area, so the bar is held to rows 20 to 419.
    QTest::newRow("full scale stays under the ruler") << 32767 << 420 << 20 << 419;
    QTest::newRow("peak 32768") << 32768 << 420 << 20 << 419;
    // A panel this low yields an empty bar, with the bottom one row above the top.
    QTest::newRow("panel too low for a scale") << 20000 << 140 << 70 << 69;
}

void TestPanelGeometry::levelBar()
{
    QFETCH(int, shown);
    QFETCH(int, height);
    QFETCH(int, top);
    QFETCH(int, bottom);
    const CWaveGeometry::Bar bar = CWaveGeometry::LevelBar(shown, height);
    QCOMPARE(bar.top, top);
    QCOMPARE(bar.bottom, bottom);
}

void TestPanelGeometry::farPointsStayInRange()
{
    // Points read from a list file may be anywhere in the 32-bit range.
    const CWaveGeometry g(20000, 800, 1000);
    // ColumnOf subtracts the first frame, 5000, and divides by 5, truncating toward zero: 4999
    // gives 0 and 4995 gives −1. The extreme frames still have to land on the correct side of the
    // panel.
    QVERIFY(g.ColumnOf(INT_MIN) < 0);
    QVERIFY(g.ColumnOf(INT_MAX) > 800);
    QCOMPARE(g.ColumnOf(5000), 0);
    QCOMPARE(g.ColumnOf(5004), 0);
    QCOMPARE(g.ColumnOf(4999), 0); // truncates toward zero
    QCOMPARE(g.ColumnOf(4995), -1);
    const COverviewGeometry o(20000, 800);
    QVERIFY(o.XOfFrame(INT_MIN) < 0);
    QVERIFY(o.XOfFrame(INT_MAX) > 800);
}

void TestPanelGeometry::overviewMapping_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columnFrame");
    // XOfFrame is frame × width / frames + 1, and FrameOfColumn is column × frames / width + 1.
    // For example, 4000 × 800 / 20000 + 1 = 161 and 160 × 25 + 1 = 4001.
    QTest::newRow("frame 0 at x 1, column 0 shows frame 1") << 20000 << 800 << 0 << 1 << 0 << 1;
    QTest::newRow("visible stretch end") << 20000 << 800 << 4000 << 161 << 160 << 4001;
    QTest::newRow("last frame") << 20000 << 800 << 19999 << 800 << 799 << 19976;
    // 799 × 100 / 800 + 1 = 100, one past the last frame index, 99.
    QTest::newRow("short file: last column is N") << 100 << 800 << 99 << 793 << 799 << 100;
    QTest::newRow("N equal to W") << 800 << 800 << 799 << 800 << 799 << 800;
}

void TestPanelGeometry::overviewMapping()
{
    QFETCH(int, frames);
    QFETCH(int, width);
    QFETCH(int, frame);
    QFETCH(int, x);
    QFETCH(int, column);
    QFETCH(int, columnFrame);
    const COverviewGeometry g(frames, width);
    QCOMPARE(g.XOfFrame(frame), x);
    QCOMPARE(g.FrameOfColumn(column), columnFrame);
}

void TestPanelGeometry::overviewWindow_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("firstFrame");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    // The window covers the 4000 visible frames, 4000 × 800 / 20000 + 1 = 161 pixels, so it runs
    // from x 1 to 1 + 161 = 162.
    QTest::newRow("start: 1 to 162") << 20000 << 800 << 0 << 1 << 162;
    QTest::newRow("middle") << 20000 << 800 << 10000 << 401 << 562;
    // The right edge is held at the control's width, 800, and the left edge moves back to 800 −
    // 161 = 639.
    QTest::newRow("end: right edge at the control's edge") << 20000 << 800 << 20000 << 639 << 800;
    // A 2000-frame stretch over a 300-frame file is 2000 × 400 / 300 + 1 = 2667 pixels wide. With
    // the right edge at 400, the left edge lands at 400 − 2667.
    QTest::newRow("file shorter than the panel") << 300 << 400 << 0 << -2267 << 400;
}

void TestPanelGeometry::overviewWindow()
{
    QFETCH(int, frames);
    QFETCH(int, width);
    QFETCH(int, firstFrame);
    QFETCH(int, left);
    QFETCH(int, right);
    COverviewGeometry g(frames, width);
    g.PlaceWindow(firstFrame);
    QCOMPARE(g.WindowLeft(), left);
    QCOMPARE(g.WindowRight(), right);
}

void TestPanelGeometry::overviewDrag()
{
    COverviewGeometry g(20000, 800);
    g.PlaceWindow(0);
    // Edges are not inside: a press on them starts no drag.
    QVERIFY(!g.IsInsideWindow(1));
    QVERIFY(g.IsInsideWindow(2));
    QVERIFY(g.IsInsideWindow(161));
    QVERIFY(!g.IsInsideWindow(162));
    // 10 px right: left 11 shows frame 20000 * 11 / 800 + 1 = 276, scroll position 55.
    QCOMPARE(g.DragBy(10), 55);
    QCOMPARE(g.WindowLeft(), 11);
    // A left edge of 6 shows frame 20000 × 6 / 800 + 1 = 151, which divided by 5 is scroll
    // position 30.
    QCOMPARE(g.DragBy(-5), (20000 * 6 / 800 + 1) / 5);
    // Dragged past the left edge: a negative position, which the scroll bar clamps to 0.
    QVERIFY(g.DragBy(-100) < 0);

    // A press beside the window centres it there: left edge 400 - 80 = 320 shows frame 8001.
    g.PlaceWindow(0);
    QCOMPARE(g.CentreAt(400), 1600);
    // A left edge of 50 − 80 = −30 gives position 0, the start of the file.
    QCOMPARE(g.CentreAt(50), 0); // near the left end: the start
    // Near the right end, the returned position reaches at least the waveform panel's scroll
    // maximum, which is 3200 here.
    QVERIFY(g.CentreAt(790) >= CWaveGeometry::ScrollMaximum(20000, 800)); // the end
}

void TestPanelGeometry::overviewWithoutFrames()
{
    COverviewGeometry g(0, 800);
    QVERIFY(g.IsEmpty());
    // With no frames, both mappings return 0 for any input. A control of width 0 also counts as
    // empty.
    QCOMPARE(g.XOfFrame(100), 0);
    QCOMPARE(g.FrameOfColumn(100), 0);
    QVERIFY(COverviewGeometry(100, 0).IsEmpty());
}

void TestPanelGeometry::dimmed()
{
    // DimComponent subtracts 100 and stops at zero: 255 gives 155, while 100 and 62 both give 0.
    QCOMPARE(COverviewGeometry::DimComponent(255), 155);
    QCOMPARE(COverviewGeometry::DimComponent(100), 0);
    QCOMPARE(COverviewGeometry::DimComponent(62), 0);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object, since nothing here
// builds widgets.
QTEST_APPLESS_MAIN(TestPanelGeometry)
#include "tst_panelgeometry.moc"
