// SPDX-License-Identifier: GPL-3.0-or-later
// The zoomed waveform view, offscreen: what a column shows at zooms other than five, Ctrl+wheel
// around the pointer, the whole file and the overview's window, ruler labels apart at every
// zoom, and the background filler that measures the levels a zoomed-in view lacks, once each.
#include <QtTest>

#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

#include "CFrameGrid.h"
#include "CGoToDlg.h"
#include "CLevelFiller.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CPosControl.h"
#include "CSettingsStore.h"
#include "CWaveGeometry.h"
#include "CWavePanel.h"
#include "CWorkspaceView.h"
#include "PanelTestFile.h"

namespace {

constexpr int kHalf = 16384;

// Frames with a level in the whole file.
int KnownLevels(CMp3File &file)
{
    int n = 0;
    for (int i = 0; i < file.Count(); ++i)
        n += file.Frame(i)->HasLevel() ? 1 : 0;
    return n;
}

struct Rig {
    Rig(CSettingsStore *settings, int panelWidth, int height = 400) : view(settings)
    {
        view.resize(panelWidth + 2 * view.frameWidth(), height + 2 * view.frameWidth());
        view.show();
    }
    CWavePanel *wave() const { return view.WavePanel(); }
    QImage waveImage() const { return wave()->viewport()->grab().toImage(); }
    void wheel(int x, int delta, Qt::KeyboardModifiers modifiers) const
    {
        const QPoint at(x, wave()->viewport()->height() / 2);
        QWheelEvent event(at, wave()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
            Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(wave()->viewport(), &event);
    }
    CWorkspaceView view;
};

// Frames [first, last] that have no level.
int MissingLevels(CMp3File &file, int first, int last)
{
    int n = 0;
    for (int i = first; i <= last; ++i)
        n += file.Frame(i)->HasLevel() ? 0 : 1;
    return n;
}

} // namespace

class TestZoomView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void columnsShowTheirPeak_data();
    void columnsShowTheirPeak();
    void ctrlWheelZoomsAroundPointer();
    void wholeFileAndOverviewWindow();
    void rulerLabelsApartAtEveryZoom_data();
    void rulerLabelsApartAtEveryZoom();
    void fillerMeasuresMissingLevelsOnce();
    void fillerAfterQuickLoad();
    void overviewFillsInAsLevelsArrive();
    void goToTexts_data();
    void goToTexts();
    void goToStartsAtTheCursor();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
};

void TestZoomView::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<CSettingsStore>(m_dir->filePath("settings.ini"));
}

void TestZoomView::cleanup()
{
    m_settings.reset();
    m_dir.reset();
}

void TestZoomView::columnsShowTheirPeak_data()
{
    QTest::addColumn<int>("perColumn");
    QTest::addColumn<int>("loudFrame");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("barColumn"); // -1: no column shows it
    QTest::newRow("1: the frame's own column") << 1 << 1013 << 1000 << 13;
    QTest::newRow("2: two frames per column") << 2 << 1013 << 1000 << 6;
    QTest::newRow("10: a fifth frame counts") << 10 << 1015 << 1000 << 1;
    QTest::newRow("10: other frames do not") << 10 << 1013 << 1000 << -1;
    QTest::newRow("50: whole file, the column's maximum") << 50 << 1105 << 0 << 22;
}

void TestZoomView::columnsShowTheirPeak()
{
    QFETCH(int, perColumn);
    QFETCH(int, loudFrame);
    QFETCH(int, first);
    QFETCH(int, barColumn);
    auto file = PanelTestFile::Synthetic(
        20000, [loudFrame](int i) { return i == loudFrame ? kHalf : 0; });
    Rig rig(m_settings.get(), 400);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.wave()->SetFramesPerColumn(perColumn);
    rig.wave()->ScrollToFrame(1000);
    const QImage img = rig.waveImage();
    QCOMPARE(rig.wave()->DrawnFirstFrame(), first);
    const int h = img.height();
    const CWaveGeometry::Bar bar = CWaveGeometry::LevelBar(kHalf, h);
    const int y = bar.top + 2;
    const QColor line = m_settings->FrameLineColor();
    // No smoothing away from five: only the loud column has a bar, at its full height.
    for (int x = 1; x < 40; ++x) {
        if (x % (CWaveGeometry::TickSpacing(perColumn).label / perColumn) == 0)
            continue; // grid line of a labelled mark
        QCOMPARE(img.pixelColor(x, y) == line, x == barColumn);
    }
    if (barColumn >= 0)
        QCOMPARE(img.pixelColor(barColumn, bar.top - 1), m_settings->BackgroundColor());
    // Every level was known: nothing was asked of the background.
    QVERIFY(rig.wave()->Levels()->IsIdle());
}

void TestZoomView::ctrlWheelZoomsAroundPointer()
{
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.wave()->ScrollToFrame(5000);
    rig.waveImage();
    CWavePanel *wave = rig.wave();
    const int before = wave->FrameUnderPointer(300);
    QCOMPARE(before, 6500);
    QSignalSpy zooms(wave, &CWavePanel::ZoomChanged);

    // Each notch with Ctrl is one step of the ladder; the frame under the pointer stays there.
    for (int expected : { 2, 1, 1 }) {
        rig.wheel(300, 120, Qt::ControlModifier);
        QCOMPARE(wave->FramesPerColumn(), expected);
        rig.waveImage();
        QVERIFY(before - wave->FrameUnderPointer(300) < expected);
        QVERIFY(wave->FrameUnderPointer(300) <= before);
        // Scrolled to the end, the last frame is in the last of the 800 columns.
        QCOMPARE(wave->horizontalScrollBar()->maximum(), (19999 - 799 * expected) / expected);
    }
    QCOMPARE(zooms.count(), 2); // the last notch changed nothing
    for (int expected : { 2, 5, 10 }) {
        rig.wheel(300, -120, Qt::ControlModifier);
        QCOMPARE(wave->FramesPerColumn(), expected);
        rig.waveImage();
        QVERIFY(before - wave->FrameUnderPointer(300) < expected);
    }
    QCOMPARE(m_settings->FramesPerColumn(), 10); // remembered for the next session
    // Without Ctrl the wheel still scrolls.
    const int position = wave->ScrollPosition();
    rig.wheel(300, -120, Qt::NoModifier);
    QVERIFY(wave->ScrollPosition() > position);
    QCOMPARE(wave->FramesPerColumn(), 10);
}

void TestZoomView::wholeFileAndOverviewWindow()
{
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    CWavePanel *wave = rig.wave();
    CPosControl *pos = rig.view.PosControl();

    wave->ZoomToFit();
    QCOMPARE(wave->FramesPerColumn(), 25);
    rig.waveImage();
    QCOMPARE(wave->DrawnFirstFrame(), 0);
    QVERIFY(wave->DrawnLastFrame() >= 19999);
    QCOMPARE(pos->WindowRight(), 800); // the window spans the whole overview
    QVERIFY(pos->WindowLeft() <= 1);
    wave->ZoomOut();
    QCOMPARE(wave->FramesPerColumn(), 25); // nothing wider than the whole file

    // At one frame per column the window is 800 of 20000 frames wide: 33 columns.
    wave->SetFramesPerColumn(1);
    wave->ScrollToFrame(10000);
    rig.waveImage();
    QCOMPARE(pos->WindowLeft(), 401);
    QCOMPARE(pos->WindowRight() - pos->WindowLeft(), 33);
    // Dragging it scrolls by the frames of the zoom: left edge 411 shows frame 10276.
    QTest::mousePress(pos, Qt::LeftButton, {}, QPoint(410, 35));
    QTest::mouseMove(pos, QPoint(420, 35));
    QTest::mouseRelease(pos, Qt::LeftButton, {}, QPoint(420, 35));
    QCOMPARE(wave->FirstVisibleFrame(), 10276);

    // The segment under the cursor fills the panel.
    wave->CutPoints().Insert(4000);
    wave->CutPoints().Insert(8000);
    wave->SetCursorFrame(5000);
    wave->ZoomToSegment();
    rig.waveImage();
    QCOMPARE(wave->FramesPerColumn(), 5);
    QVERIFY(wave->DrawnFirstFrame() <= 4000 && wave->DrawnFirstFrame() > 4000 - 5);
    QVERIFY(wave->DrawnLastFrame() >= 8000);
}

void TestZoomView::rulerLabelsApartAtEveryZoom_data()
{
    QTest::addColumn<int>("perColumn");
    for (int k : { 1, 2, 5, 10, 50, 200 })
        QTest::newRow(qPrintable(QString::number(k))) << k;
}

void TestZoomView::rulerLabelsApartAtEveryZoom()
{
    QFETCH(int, perColumn);
    // An hour and more at 48 kHz: the longest labels.
    auto file = PanelTestFile::Synthetic(200000, [](int) { return 0; }, 48000);
    Rig rig(m_settings.get(), 1200);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.wave()->SetFramesPerColumn(perColumn);
    rig.wave()->ScrollToFrame(190000);
    rig.waveImage();
    const std::vector<QRect> &labels = rig.wave()->RulerLabelRects();
    QVERIFY(labels.size() >= 2);
    for (size_t i = 1; i < labels.size(); ++i)
        QVERIFY(labels[i].left() > labels[i - 1].right() + 2);
    for (const QRect &r : labels)
        QVERIFY(r.bottom() < CWaveGeometry::kTitleHeight);
}

void TestZoomView::fillerMeasuresMissingLevelsOnce()
{
    // A real stream whose fifth frames were measured as a load does.
    auto file
        = PanelTestFile::Repeated("mpeg1_44k_cbr128_stereo.mp3", 40, m_dir->filePath("a.mp3"));
    QVERIFY(file);
    const int n = file->Count();
    const int knownAtLoad = KnownLevels(*file);
    Rig rig(m_settings.get(), 300);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    CWavePanel *wave = rig.wave();
    QVERIFY(wave->Levels());
    CLevelFiller &levels = *wave->Levels();

    // One frame per column from frame 300: four frames in five are missing (less those the
    // overview measured as it painted); the view shows what it has and fills in from the
    // background.
    wave->ScrollToFrame(300);
    rig.waveImage();
    rig.view.PosControl()->grab();
    const int missing = MissingLevels(*file, 300, 599);
    wave->SetFramesPerColumn(1, 0);
    rig.waveImage();
    const int first = wave->DrawnFirstFrame();
    const int last = std::min(wave->DrawnLastFrame(), n - 1);
    QCOMPARE(first, 300);
    // Counted before the zoom: once the view asks, the worker may fill them in at any moment.
    QVERIFY(missing > 0);
    const int drawn = wave->LayerDrawCount();
    QTRY_VERIFY_WITH_TIMEOUT(levels.IsIdle(), 120000);
    QCOMPARE(MissingLevels(*file, first, last - 1), 0);
    QTRY_VERIFY(wave->LayerDrawCount() > drawn); // drawn anew with the arrivals
    rig.waveImage();
    QCOMPARE(levels.MeasuredInBackground(), missing);

    // The same levels as a load of the whole file gives them.
    CMp3File again(m_dir->filePath("a.mp3").toStdString());
    again.Scan();
    for (int f : { first + 1, first + 2, (first + last) / 2 | 1, last - 1 })
        QCOMPARE(file->Frame(f)->Level(), again.MeasureLevel(f));

    // Jumps in quick succession replace the waiting frames; nothing is measured twice, and the
    // last view ends up complete.
    for (int to : { 600, 200, 1200, 900 }) {
        wave->ScrollToFrame(to);
        rig.waveImage();
    }
    QTRY_VERIFY_WITH_TIMEOUT(levels.IsIdle(), 120000);
    rig.waveImage();
    QTRY_VERIFY_WITH_TIMEOUT(levels.IsIdle(), 120000);
    const int lastShown = std::min(wave->DrawnLastFrame(), n - 1);
    QCOMPARE(MissingLevels(*file, wave->DrawnFirstFrame(), lastShown), 0);
    QCOMPARE(levels.MeasuredTwice(), 0);
    // Each level came from one measurement.
    QCOMPARE(KnownLevels(*file),
        knownAtLoad + levels.MeasuredInBackground() + levels.MeasuredNow());
    // Back at five nothing is measured: the fifth frames are known.
    const int64_t now = levels.MeasuredNow();
    wave->SetFramesPerColumn(5);
    rig.waveImage();
    QCOMPARE(levels.MeasuredNow(), now);
    QVERIFY(levels.IsIdle());
    // Without a file the panel asks nothing of anybody.
    rig.view.SetFile(nullptr);
    QVERIFY(!wave->Levels());
}

void TestZoomView::fillerAfterQuickLoad()
{
    // Nothing measured at load: zoomed out, the view asks for the fifth frames of its columns;
    // back at five, frames still on their way are not measured a second time meanwhile.
    const QString path = m_dir->filePath("q.mp3");
    auto made = PanelTestFile::Repeated("mpeg1_44k_cbr128_stereo.mp3", 60, path);
    QVERIFY(made);
    CMp3File file(path.toStdString());
    file.Scan();
    const int n = file.Count();
    Rig rig(m_settings.get(), 300);
    rig.view.SetFile(&file);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    CWavePanel *wave = rig.wave();
    wave->ZoomToFit();
    rig.waveImage();
    wave->SetFramesPerColumn(5); // the classic view paints while the filler works
    rig.waveImage();
    QTRY_VERIFY_WITH_TIMEOUT(wave->Levels()->IsIdle(), 120000);
    rig.waveImage();
    QTRY_VERIFY_WITH_TIMEOUT(wave->Levels()->IsIdle(), 120000);
    // The classic view is complete: every fifth frame it shows (columns 0 ... W - 1) has its
    // level.
    for (int f = wave->DrawnFirstFrame(); f < std::min(wave->DrawnLastFrame(), n); f += 5)
        QVERIFY2(file.Frame(f)->HasLevel(), qPrintable(QString::number(f)));
    QCOMPARE(wave->Levels()->MeasuredTwice(), 0);
    // Each level came from one measurement, in the background or while painting.
    QCOMPARE(KnownLevels(file),
        wave->Levels()->MeasuredInBackground() + wave->Levels()->MeasuredNow());
    rig.view.SetFile(nullptr);
}

void TestZoomView::overviewFillsInAsLevelsArrive()
{
    // While the background measures the file, the overview shows what is known and fills in as
    // levels arrive; the panel and the overview never measure a frame the queue has.
    const QString path = m_dir->filePath("b.mp3");
    QVERIFY(PanelTestFile::Repeated("mpeg1_44k_cbr128_stereo.mp3", 60, path));
    CMp3File file(path.toStdString());
    file.Scan();
    file.StartBackgroundLevels(5);
    Rig rig(m_settings.get(), 300);
    rig.view.SetFile(&file);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    CPosControl *pos = rig.view.PosControl();
    pos->grab();
    QTRY_VERIFY_WITH_TIMEOUT(file.BackgroundLevels()->Finished(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.wave()->Levels()->IsIdle(), 120000);
    // Every column of the overview has its level once the news has come.
    const auto known = [pos] {
        pos->grab();
        for (int x = 0; x < pos->width(); ++x) {
            if (pos->ColumnLevel(x) < 0)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(known(), 20000);
    CLevelFiller &levels = *rig.wave()->Levels();
    QCOMPARE(levels.MeasuredTwice(), 0);
    QCOMPARE(KnownLevels(file), levels.MeasuredInBackground() + levels.MeasuredNow());
    rig.view.SetFile(nullptr);
}

void TestZoomView::goToTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("frame"); // -1: refused
    QTest::addColumn<QString>("reason");
    // 44.1 kHz, 1152 samples per frame: 75 s lie in frame 2871, 75.5 s in frame 2890.
    QTest::newRow("seconds") << "75.5" << 2890 << "";
    QTest::newRow("whole seconds") << " 75 " << 2871 << "";
    QTest::newRow("seconds with a unit") << "75s" << 2871 << "";
    QTest::newRow("seconds with 秒") << "75.5 秒" << 2890 << "";
    QTest::newRow("minutes and seconds") << "1:15.5" << 2890 << "";
    QTest::newRow("hours") << "0:01:15.50" << 2890 << "";
    QTest::newRow("fr=") << "fr=2890" << 2890 << "";
    QTest::newRow("FR = with blanks") << " FR = 2890 " << 2890 << "";
    QTest::newRow("帧") << "帧 2890" << 2890 << "";
    QTest::newRow("帧 without a blank") << "帧2890" << 2890 << "";
    QTest::newRow("第 … 帧") << "第 2890 帧" << 2890 << "";
    QTest::newRow("as the window shows it") << "0:1:15(fr=2890)" << 2890 << "";
    QTest::newRow("full-width seconds") << "７５．５" << 2890 << "";
    QTest::newRow("full-width minutes") << "１：１５．５" << 2890 << "";
    QTest::newRow("full-width fr=") << "ｆｒ＝２８９０" << 2890 << "";
    QTest::newRow("full-width blank after 帧") << "帧　２８９０" << 2890 << "";
    QTest::newRow("full-width own form") << "０:１:１５（ｆｒ＝２８９０）" << 2890 << "";
    QTest::newRow("last frame") << "fr=19999" << 19999 << "";
    QTest::newRow("frame past the end") << "fr=20000" << -1 << "帧号必须在 0 到 19999 之间";
    QTest::newRow("a plain number is seconds") << "2890" << -1 << "超出了文件的长度";
    QTest::newRow("time past the end") << "9:00:00" << -1 << "超出了文件的长度";
    QTest::newRow("neither") << "abc" << -1 << "无法识别“abc”";
    QTest::newRow("negative") << "-5" << -1 << "无法识别“-5”";
    QTest::newRow("empty") << "" << -1 << "无法识别";
}

void TestZoomView::goToTexts()
{
    QFETCH(QString, text);
    QFETCH(int, frame);
    QFETCH(QString, reason);
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    int found = -1;
    QString error;
    const bool ok = CGoToDlg::Parse(text, file.get(), &found, &error);
    QVERIFY2(ok == (frame >= 0), qPrintable(error));
    if (ok)
        QCOMPARE(found, frame);
    else
        QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestZoomView::goToStartsAtTheCursor()
{
    // The field shows the cursor as the window does; taken as it is, it names the cursor frame.
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    CGoToDlg dialog(file.get(), 1186);
    QCOMPARE(dialog.Edit()->text(), QStringLiteral("0:0:30(fr=1186)"));
    QCOMPARE(dialog.Edit()->selectedText(), dialog.Edit()->text());
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Frame(), 1186);
}

QTEST_MAIN(TestZoomView)
#include "tst_zoomview.moc"
