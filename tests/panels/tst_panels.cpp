// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real view, waveform panel, position control and information panel offscreen with
// files built in memory (exact levels) and with real MP3 streams made from a committed fixture.
#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CMP3InfoPanel.h"
#include "COverviewPeaks.h"
#include "CPosControl.h"
#include "CSettingsStore.h"
#include "CWaveGeometry.h"
#include "CWavePalette.h"
#include "CWavePanel.h"
#include "CWavePlayer.h"
#include "CWorkspaceView.h"
#include "PanelTestFile.h"
#include "resource.h"

namespace {

constexpr int kHalfScale = 16384;

// A shown view whose panels are `panelWidth` pixels wide.
struct Rig {
    Rig(CSettingsStore *settings, int panelWidth, int height = 600) : view(settings)
    {
        view.resize(panelWidth + 2 * view.frameWidth(), height + 2 * view.frameWidth());
        view.show();
    }
    CWavePanel *wave() const { return view.WavePanel(); }
    CPosControl *pos() const { return view.PosControl(); }
    CMP3InfoPanel *info() const { return view.InfoPanel(); }
    QImage waveImage() const { return wave()->viewport()->grab().toImage(); }
    QImage posImage() const { return pos()->grab().toImage(); }
    QPoint at(int x) const { return QPoint(x, wave()->viewport()->height() / 2); }

    CWorkspaceView view;
};

QString FrameTime(CMp3File *file, int frame)
{
    std::string text;
    file->FormatFrameTime(frame, text);
    return QString::fromStdString(text);
}

// Rows of column x that have exactly `color`.
int RowsWithColor(const QImage &image, int x, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixelColor(x, y) == color ? 1 : 0;
    return n;
}

// Runs `act` once on the first shown widget that `find` returns, polled from a timer so that it
// also runs while the code under test sits in exec(). The poll ends with `scope`.
template <typename T>
void OnceShown(QObject *scope, std::function<T *()> find, std::function<void(T *)> act)
{
    auto *timer = new QTimer(scope);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act] {
        T *widget = find();
        if (!widget || !widget->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(widget);
    });
    timer->start(5);
}

// Opens the context menu at x, hands the shown menu to `act`, and returns after it closed.
void RightClick(Rig &rig, int x, const std::function<void(QMenu *)> &act)
{
    QObject scope;
    bool seen = false;
    OnceShown<QMenu>(
        &scope, [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
        [&](QMenu *menu) {
            seen = true;
            act(menu);
            if (menu->isVisible())
                menu->close();
        });
    QContextMenuEvent event(
        QContextMenuEvent::Mouse, rig.at(x), rig.wave()->viewport()->mapToGlobal(rig.at(x)));
    QCoreApplication::sendEvent(rig.wave()->viewport(), &event);
    QVERIFY(seen);
}

QAction *MenuAction(QMenu *menu, int id)
{
    return menu->findChild<QAction *>(QString::number(id));
}

void Choose(QMenu *menu, int id)
{
    QAction *action = MenuAction(menu, id);
    QVERIFY(action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace

class TestPanels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void layout();
    void noFile();
    void paintsWaveform();
    void cutPointsAndCursorOverCachedLayer();
    void figuresReachInfoPanel();
    void timesOfAnHour();
    void newFileStartsAtFrameZero();
    void rulerLabelsApart_data();
    void rulerLabelsApart();
    void click_data();
    void click();
    void dragMovesPointAndSortsOnRelease();
    void doubleClickInserts();
    void contextMenu();
    void scrolling();
    void scrollBarMatchesView_data();
    void scrollBarMatchesView();
    void thumbDragFollowsQuickLoad_data();
    void thumbDragFollowsQuickLoad();
    void overview();
    void overviewDrag();
    void overviewShowsEachColumnsPeak();
    void overviewColumnsCoverEveryFrame_data();
    void overviewColumnsCoverEveryFrame();
    void overviewOfShortFileUsesLastFrame();
    void fileWithoutFrames();
    void realFileWithCutPoints();
    void playbackMovesCursor();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
};

void TestPanels::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<CSettingsStore>(m_dir->filePath("settings.ini"));
}

void TestPanels::cleanup()
{
    m_settings.reset();
    m_dir.reset();
}

void TestPanels::layout()
{
    Rig rig(m_settings.get(), 640, 480);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    const QRect r = rig.view.contentsRect();
    QCOMPARE(rig.info()->geometry(), QRect(r.x(), r.y(), 640, 50));
    QCOMPARE(rig.pos()->geometry(), QRect(r.x(), r.y() + 50, 640, 70));
    QCOMPARE(rig.wave()->geometry(), QRect(r.x(), r.y() + 120, 640, 480 - 120));
    // The buttons sit at the right end of the information strip.
    auto *play = rig.info()->findChild<QPushButton *>(QString::number(IDC_INFO_PLAY));
    auto *stop = rig.info()->findChild<QPushButton *>(QString::number(IDC_INFO_STOP));
    QVERIFY(play && stop);
    QCOMPARE(play->geometry(), QRect(640 - 150, 5, 70, 23));
    QCOMPARE(stop->geometry(), QRect(640 - 80, 5, 70, 23));
    QCOMPARE(play->text(), QStringLiteral("播放"));
    QCOMPARE(stop->text(), QStringLiteral("暂停"));

    QSignalSpy commands(rig.wave(), &CWavePanel::CommandRequested);
    QTest::mouseClick(play, Qt::LeftButton);
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(commands.count(), 2);
    QCOMPARE(commands.at(0).at(0).toInt(), ID_PLAY);
    QCOMPARE(commands.at(1).at(0).toInt(), ID_STOP);
}

void TestPanels::noFile()
{
    Rig rig(m_settings.get(), 400);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    const QImage wave = rig.waveImage();
    for (const QPoint &p : { QPoint(0, 0), QPoint(10, 10), QPoint(399, wave.height() - 1) })
        QCOMPARE(wave.pixelColor(p), m_settings->BackgroundColor());
    QVERIFY(!rig.wave()->horizontalScrollBar()->isVisible());
    QCOMPARE(rig.info()->Text(), QStringLiteral("<无 MP3 文件载入>"));
    const QImage pos = rig.posImage();
    QCOMPARE(pos.pixelColor(10, 10), m_settings->BackgroundColor());
    QCOMPARE(pos.pixelColor(10, 69), m_settings->GridLineColor());

    QTest::mouseClick(rig.wave()->viewport(), Qt::LeftButton, {}, rig.at(50));
    QTest::mouseDClick(rig.wave()->viewport(), Qt::LeftButton, {}, rig.at(50));
    QCOMPARE(rig.wave()->CursorFrame(), 0);
    QVERIFY(rig.wave()->CutPoints().IsEmpty());
    RightClick(rig, 50, [](QMenu *menu) {
        for (int id : { ID_SET_CUTPOINT, ID_DELETE_CUTPOINT, ID_EDIT_CUTPOINTS, ID_PLAY, ID_STOP })
            QVERIFY(!MenuAction(menu, id)->isEnabled());
        QVERIFY(MenuAction(menu, ID_FILE_OPEN_MP3)->isEnabled());
    });
    // Play and stop do nothing before the first file.
    rig.wave()->Play();
    QVERIFY(!rig.wave()->IsPlaying());
}

void TestPanels::paintsWaveform()
{
    // 300 frames in a panel 400 wide: first 0, last 2000; bars stop after column 59.
    auto file = PanelTestFile::Synthetic(300, [](int) { return kHalfScale; });
    Rig rig(m_settings.get(), 400);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    const QImage img = rig.waveImage();
    QCOMPARE(rig.wave()->DrawnFirstFrame(), 0);
    QCOMPARE(rig.wave()->DrawnLastFrame(), 2000);
    QVERIFY(rig.wave()->horizontalScrollBar()->isVisible());
    QCOMPARE(rig.wave()->horizontalScrollBar()->maximum(), 0); // the whole file is in view

    const int h = img.height();
    const CWaveGeometry::Bar bar = CWaveGeometry::LevelBar(kHalfScale, h);
    const int y = bar.top + 1; // inside the bar, off the horizontal grid lines
    QVERIFY(y != h / 4 && y != h / 2 && y != 3 * h / 4);
    const QColor frameLine = m_settings->FrameLineColor();
    for (int x : { 1, 30, 59 })
        QCOMPARE(img.pixelColor(x, y), frameLine);
    // Frame 0 is a labelled frame: its grid line is drawn over its bar.
    QCOMPARE(img.pixelColor(0, y), m_settings->GridLineColor());
    QCOMPARE(img.pixelColor(60, y), m_settings->BackgroundColor());
    QCOMPARE(img.pixelColor(30, bar.top - 1), m_settings->BackgroundColor());
    QCOMPARE(img.pixelColor(30, bar.bottom), frameLine);
    QCOMPARE(img.pixelColor(30, bar.bottom + 1), m_settings->BackgroundColor());

    // Grid lines at the labelled frames 500, 1000 and 1500, past the end of the file too.
    for (int x : { 100, 200, 300 })
        QCOMPARE(img.pixelColor(x, h - 2), m_settings->GridLineColor());
    QCOMPARE(img.pixelColor(250, h / 4), m_settings->GridLineColor()); // horizontal grid
    // Ruler: strip colour, a short mark at frame 100, a labelled mark at frame 500.
    QCOMPARE(img.pixelColor(90, 12), m_settings->TitleBackgroundColor());
    QCOMPARE(img.pixelColor(20, 3), frameLine);
    QCOMPARE(img.pixelColor(20, 12), m_settings->TitleBackgroundColor());
    QCOMPARE(img.pixelColor(100, 15), frameLine);
    // A label is written next to each labelled mark, inside the strip.
    int textPixels = 0;
    for (int x = 103; x < 190; ++x) {
        for (int yy = 0; yy < CWaveGeometry::kTitleHeight; ++yy)
            textPixels += img.pixelColor(x, yy) != m_settings->TitleBackgroundColor() ? 1 : 0;
    }
    QVERIFY2(textPixels > 20, qPrintable(QString::number(textPixels)));
    for (int x = 0; x < 399; ++x)
        QCOMPARE(img.pixelColor(x, CWaveGeometry::kTitleHeight + 1) == frameLine, false);
}

void TestPanels::cutPointsAndCursorOverCachedLayer()
{
    auto file = PanelTestFile::Synthetic(300, [](int) { return 0; });
    Rig rig(m_settings.get(), 400);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    const int drawn = rig.wave()->LayerDrawCount();

    QVERIFY(rig.wave()->InsertCutPoint(100));
    rig.wave()->SetCursorFrame(150);
    QVERIFY(rig.wave()->InsertCutPoint(-1)); // -1 is the cursor frame
    QCOMPARE(rig.wave()->CutPoints().Points(), (std::vector<int> { 100, 150 }));
    rig.wave()->CutPoints().RemoveAtFrame(150);
    const QImage img = rig.waveImage();
    const int h = img.height();
    // Cut point at frame 100: a solid line down column 20.
    QCOMPARE(RowsWithColor(img, 20, m_settings->CutPointerColor()), h);
    // Cursor at frame 150: a dashed line down column 30.
    const int dashes = RowsWithColor(img, 30, m_settings->SelectedLineColor());
    QVERIFY2(dashes > h / 4 && dashes < h, qPrintable(QString::number(dashes)));
    // Only points and cursor changed: the waveform layer was copied, not drawn.
    QCOMPARE(rig.wave()->LayerDrawCount(), drawn);
    rig.wave()->RedrawWave();
    rig.waveImage();
    QCOMPARE(rig.wave()->LayerDrawCount(), drawn + 1);
    // A new height draws the layer anew even though the stretch is the same.
    rig.view.resize(rig.view.width(), rig.view.height() + 40);
    rig.waveImage();
    QCOMPARE(rig.wave()->LayerDrawCount(), drawn + 2);
    QCOMPARE(RowsWithColor(rig.waveImage(), 20, m_settings->CutPointerColor()), h + 40);
}

void TestPanels::figuresReachInfoPanel()
{
    auto file = PanelTestFile::Synthetic(300, [](int) { return 0; });
    Rig rig(m_settings.get(), 400);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.wave()->SetCursorFrame(125);
    rig.waveImage();
    // A file shorter than the panel: the stretch ends where the file ends.
    QCOMPARE(rig.info()->Text(),
        QStringLiteral("帧数：300；开始：0:0:0(fr=0)\n结束：0:0:7(fr=299)\n选定：0:0:3(fr=125)"));
    // Closing the file keeps the last figures on show.
    rig.view.SetFile(nullptr);
    rig.waveImage();
    QVERIFY(rig.info()->Text().startsWith(QStringLiteral("帧数：300")));
    QVERIFY(!rig.wave()->horizontalScrollBar()->isVisible());
}

void TestPanels::timesOfAnHour()
{
    // 137813 frames of 1152 samples at 44.1 kHz last 3600.0065 s: the end reads 1:0:0.
    auto file = PanelTestFile::Synthetic(137813, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    QCOMPARE(rig.info()->Text(),
        QStringLiteral("帧数：137813；开始：0:0:0(fr=0)\n结束：0:1:44(fr=4000)\n选定：0:0:0(fr=0)"));
    rig.wave()->ScrollToFrame(68900);
    rig.wave()->SetCursorFrame(68906);
    rig.waveImage();
    QCOMPARE(rig.info()->Text(),
        QStringLiteral("帧数：137813；开始：0:29:59(fr=68900)\n结束：0:31:44(fr=72900)\n"
                       "选定：0:29:59(fr=68906)"));
    rig.wave()->ScrollToFrame(file->Count());
    rig.waveImage();
    QVERIFY2(rig.info()->Text().contains(QStringLiteral("\n结束：1:0:0(fr=137812)\n")),
        qPrintable(rig.info()->Text()));
    rig.view.SetFile(nullptr);
}

void TestPanels::newFileStartsAtFrameZero()
{
    auto longFile = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    auto shortFile = PanelTestFile::Synthetic(1500, [](int) { return 0; });
    Rig rig(m_settings.get(), 400);
    rig.view.SetFile(longFile.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    QScrollBar *bar = rig.wave()->horizontalScrollBar();
    rig.wave()->ScrollToFrame(longFile->Count());
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(rig.wave()->DrawnFirstFrame() > 15000);

    // The shorter file: thumb at the left, frame 0 in the first column.
    rig.view.SetFile(nullptr);
    rig.view.SetFile(shortFile.get());
    rig.waveImage();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(rig.wave()->ScrollPosition(), 0);
    QCOMPARE(rig.wave()->DrawnFirstFrame(), 0);
    rig.wave()->ScrollToFrame(shortFile->Count());
    QCOMPARE(bar->value(), bar->maximum());

    // The long file again, without closing the short one first.
    rig.view.SetFile(longFile.get());
    rig.waveImage();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(rig.wave()->DrawnFirstFrame(), 0);
    QCOMPARE(rig.wave()->FirstVisibleFrame(), 0);
    rig.view.SetFile(nullptr);
}

void TestPanels::rulerLabelsApart_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("family"); // of the panel font; "" = the view's own
    QTest::addColumn<bool>("everyMark"); // short times: every labelled mark keeps its label
    QTest::newRow("10 minutes, 44.1 kHz") << 22970 << 44100 << 800 << "" << true;
    const struct {
        const char *name;
        int frames;
        int rate;
        int width;
    } longFiles[] = {
        { "1 hour, 44.1 kHz", 137813, 44100, 800 },
        { "1 hour, 48 kHz", 150000, 48000, 800 },
        { "1 hour, 48 kHz, wide", 150000, 48000, 1920 },
        { "3 hours, 44.1 kHz", 413438, 44100, 1000 },
        { "2 hours, 32 kHz", 200000, 32000, 800 },
    };
    // A wide face, as on desktops whose sans-serif face is wider than the test machine's.
    for (const char *family : { "", "DejaVu Sans Mono" }) {
        for (const auto &f : longFiles) {
            const QString name = *family ? QStringLiteral("%1, %2").arg(f.name, family)
                                         : QString::fromLatin1(f.name);
            QTest::newRow(qPrintable(name))
                << f.frames << f.rate << f.width << QString::fromLatin1(family) << false;
        }
    }
}

void TestPanels::rulerLabelsApart()
{
    QFETCH(int, frames);
    QFETCH(int, sampleRate);
    QFETCH(int, width);
    QFETCH(QString, family);
    QFETCH(bool, everyMark);
    auto file = PanelTestFile::Synthetic(frames, [](int) { return 0; }, sampleRate);
    Rig rig(m_settings.get(), width);
    if (!family.isEmpty()) {
        QFont font(family);
        font.setPixelSize(12);
        rig.view.SetPanelFont(font);
    }
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    // Start, a few places inside (not on a labelled mark) and the end of the file.
    for (int frame : { 0, frames / 3 + 100, frames / 2 + 300, frames - 1 }) {
        rig.wave()->ScrollToFrame(frame);
        rig.waveImage();
        const std::vector<QRect> &rects = rig.wave()->RulerLabelRects();
        const QString where = QStringLiteral("at frame %1").arg(frame);
        QVERIFY2(!rects.empty(), qPrintable(where));
        // Labels never overlap (and keep a gap); each stays inside the ruler.
        for (size_t i = 0; i < rects.size(); ++i) {
            QVERIFY2(rects[i].top() >= 0 && rects[i].bottom() < CWaveGeometry::kTitleHeight,
                qPrintable(where));
            if (i > 0) {
                QVERIFY2(!rects[i].intersects(rects[i - 1]), qPrintable(where));
                QVERIFY2(rects[i].left() > rects[i - 1].right() + 1, qPrintable(where));
            }
        }
        // With QUORVEL_SCREENSHOTS=<folder> one wide-face ruler is saved there.
        const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (!shots.isEmpty() && frame == frames - 1
            && QByteArray(QTest::currentDataTag()) == "1 hour, 48 kHz, DejaVu Sans Mono")
            rig.view.grab().save(shots + QStringLiteral("/panels-ruler-hour.png"));
        // Enough labels stay to read the ruler: one at least every 300 px.
        QVERIFY2(int(rects.size()) >= width / 300, qPrintable(where));
        if (everyMark) {
            const int first = rig.wave()->DrawnFirstFrame();
            const int last = rig.wave()->DrawnLastFrame();
            const int marks = last / CWaveGeometry::kLabelStep
                - (first + CWaveGeometry::kLabelStep - 1) / CWaveGeometry::kLabelStep + 1;
            QCOMPARE(int(rects.size()), marks);
        }
    }
    rig.view.SetFile(nullptr);
}

void TestPanels::click_data()
{
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("releaseX");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("point");
    // The cursor starts at 1234; a point sits at frame 500 (column 100).
    QTest::newRow("click") << 40 << 40 << 200 << 500;
    QTest::newRow("3 px right is a click") << 40 << 43 << 215 << 500;
    QTest::newRow("4 px right is a click") << 40 << 44 << 220 << 500;
    QTest::newRow("6 px right is not") << 40 << 46 << 1234 << 500;
    QTest::newRow("50 px left is a click") << 300 << 250 << 1250 << 500;
    QTest::newRow("press on a point arms a drag") << 101 << 101 << 1234 << 505;
    QTest::newRow("press 3 columns from a point") << 103 << 103 << 1234 << 515;
    QTest::newRow("4 columns away is a click") << 104 << 104 << 520 << 500;
}

void TestPanels::click()
{
    QFETCH(int, pressX);
    QFETCH(int, releaseX);
    QFETCH(int, cursor);
    QFETCH(int, point);
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    rig.wave()->SetCursorFrame(1234);
    rig.wave()->CutPoints().Insert(500);
    QWidget *vp = rig.wave()->viewport();
    QTest::mouseMove(vp, rig.at(pressX));
    QTest::mousePress(vp, Qt::LeftButton, {}, rig.at(pressX));
    QTest::mouseMove(vp, rig.at(releaseX));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rig.at(releaseX));
    QCOMPARE(rig.wave()->CursorFrame(), cursor);
    QCOMPARE(rig.wave()->CutPoints().Points(), std::vector<int> { point });
}

void TestPanels::dragMovesPointAndSortsOnRelease()
{
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    rig.wave()->CutPoints().Insert(500);
    rig.wave()->CutPoints().Insert(1000);
    QSignalSpy changed(rig.wave(), &CWavePanel::CutPointsChanged);
    QWidget *vp = rig.wave()->viewport();
    QTest::mouseMove(vp, rig.at(102));
    QCOMPARE(rig.wave()->IsNearPoint(), true);
    QCOMPARE(vp->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(vp, Qt::LeftButton, {}, rig.at(102));
    QTest::mouseMove(vp, rig.at(180));
    QTest::mouseMove(vp, rig.at(250));
    // While the button is held the list follows the pointer unsorted.
    QCOMPARE(rig.wave()->CutPoints().Points(), (std::vector<int> { 1250, 1000 }));
    QCOMPARE(RowsWithColor(rig.waveImage(), 250, m_settings->CutPointerColor()),
        rig.wave()->viewport()->height());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rig.at(250));
    QCOMPARE(rig.wave()->CutPoints().Points(), (std::vector<int> { 1000, 1250 }));
    QCOMPARE(rig.wave()->CursorFrame(), 0);
    QCOMPARE(changed.count(), 1);
    // Away from every point the pointer is the arrow again.
    QTest::mouseMove(vp, rig.at(400));
    QCOMPARE(rig.wave()->IsNearPoint(), false);
    QCOMPARE(vp->cursor().shape(), Qt::ArrowCursor);
}

void TestPanels::doubleClickInserts()
{
    auto file = PanelTestFile::Synthetic(300, [](int) { return 0; });
    Rig rig(m_settings.get(), 400);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    QWidget *vp = rig.wave()->viewport();
    QTest::mouseDClick(vp, Qt::LeftButton, {}, rig.at(30));
    QCOMPARE(rig.wave()->CutPoints().Points(), std::vector<int> { 150 });
    // Past the end of the file nothing is inserted.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, rig.at(60));
    QCOMPARE(rig.wave()->CutPoints().Points(), std::vector<int> { 150 });

    // A full list refuses the point with a message.
    for (int i = 0; rig.wave()->CutPoints().Count() < CCutPointList::kCapacity; ++i)
        rig.wave()->CutPoints().Insert(i);
    QString shown;
    QObject scope;
    OnceShown<QMessageBox>(
        &scope, [] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); },
        [&](QMessageBox *box) {
            shown = box->windowTitle() + "|" + box->text();
            box->accept();
        });
    QTest::mouseDClick(vp, Qt::LeftButton, {}, rig.at(10));
    QCOMPARE(shown, QStringLiteral("错误|") + CCutPointList::FullMessage());
    QCOMPARE(rig.wave()->CutPoints().Count(), CCutPointList::kCapacity);
}

void TestPanels::contextMenu()
{
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    rig.wave()->CutPoints().Insert(500);
    QSignalSpy commands(rig.wave(), &CWavePanel::CommandRequested);

    // Away from every point "删除分割点(&D)" is disabled; "插入分割点" puts a point where the
    // menu was opened (not at the cursor), the other commands go to the main window.
    rig.wave()->SetCursorFrame(7000);
    QSignalSpy changed(rig.wave(), &CWavePanel::CutPointsChanged);
    QTest::mouseMove(rig.wave()->viewport(), rig.at(300));
    RightClick(rig, 300, [](QMenu *menu) {
        QCOMPARE(menu->objectName(), QString::number(IDR_WAVE_CONTEXT));
        QCOMPARE(MenuAction(menu, ID_SET_CUTPOINT)->text(), QStringLiteral("插入分割点(&I)"));
        QCOMPARE(MenuAction(menu, ID_DELETE_CUTPOINT)->text(), QStringLiteral("删除分割点(&D)"));
        QCOMPARE(MenuAction(menu, ID_EDIT_CUTPOINTS)->text(), QStringLiteral("编辑分割点(&N) ..."));
        QVERIFY(!MenuAction(menu, ID_DELETE_CUTPOINT)->isEnabled());
        for (int id : { ID_SET_CUTPOINT, ID_EDIT_CUTPOINTS, ID_PLAY, ID_STOP, ID_FILE_OPEN_MP3 })
            QVERIFY(MenuAction(menu, id)->isEnabled());
        Choose(menu, ID_SET_CUTPOINT);
    });
    QCOMPARE(rig.wave()->CutPoints().Points(), std::vector<int>({ 500, 1500 }));
    QCOMPARE(rig.wave()->CursorFrame(), 7000);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(commands.count(), 0);
    rig.wave()->RemoveCutPointsAt(1500);
    RightClick(rig, 300, [](QMenu *menu) { Choose(menu, ID_EDIT_CUTPOINTS); });
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), ID_EDIT_CUTPOINTS);
    // Opened from the keyboard, the menu inserts at the cursor through the main window.
    {
        QObject scope;
        OnceShown<QMenu>(
            &scope, [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
            [](QMenu *menu) { Choose(menu, ID_SET_CUTPOINT); });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, rig.at(300),
            rig.wave()->viewport()->mapToGlobal(rig.at(300)));
        QCoreApplication::sendEvent(rig.wave()->viewport(), &event);
    }
    QCOMPARE(commands.count(), 2);
    QCOMPARE(commands.at(1).at(0).toInt(), ID_SET_CUTPOINT);

    // Near the point it deletes that point.
    QTest::mouseMove(rig.wave()->viewport(), rig.at(99));
    RightClick(rig, 99, [](QMenu *menu) {
        QVERIFY(MenuAction(menu, ID_DELETE_CUTPOINT)->isEnabled());
        Choose(menu, ID_DELETE_CUTPOINT);
    });
    QVERIFY(rig.wave()->CutPoints().IsEmpty());
    QCOMPARE(commands.count(), 2);
}

void TestPanels::scrolling()
{
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    QScrollBar *bar = rig.wave()->horizontalScrollBar();
    // The last position shows the last frame in the last column: (19999 - 5 x 799) / 5.
    QCOMPARE(bar->maximum(), 3200);
    QCOMPARE(bar->pageStep(), 800);
    const int drawn = rig.wave()->LayerDrawCount();

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(rig.wave()->ScrollPosition(), 1);
    QCOMPARE(rig.wave()->DrawnFirstFrame(), 5);
    QCOMPARE(rig.wave()->LayerDrawCount(), drawn + 1); // one redraw per scroll
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(rig.wave()->ScrollPosition(), 801);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(rig.wave()->ScrollPosition(), 800);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(rig.wave()->ScrollPosition(), 0);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(rig.wave()->ScrollPosition(), 3200);
    QCOMPARE(rig.wave()->DrawnFirstFrame(), 16000);
    QCOMPARE(rig.wave()->DrawnLastFrame(), 20000);
    rig.posImage();
    QCOMPARE(rig.pos()->WindowRight(), rig.pos()->width());
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(rig.wave()->ScrollPosition(), 0);
    rig.wave()->ScrollToFrame(5003);
    QCOMPARE(rig.wave()->DrawnFirstFrame(), 5000);
    QCOMPARE(rig.wave()->FirstVisibleFrame(), 5000);
    // The wheel moves through the file as well: a tenth of the view (80 columns) per notch,
    // fine-grained wheels once their steps add up to a notch.
    const auto wheel = [&rig](int delta) {
        QWheelEvent event(rig.at(10), rig.wave()->viewport()->mapToGlobal(rig.at(10)), QPoint(),
            QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(rig.wave()->viewport(), &event);
    };
    wheel(-120);
    QCOMPARE(rig.wave()->ScrollPosition(), 1080);
    QCOMPARE(rig.wave()->DrawnFirstFrame(), 5 * 1080);
    wheel(240);
    QCOMPARE(rig.wave()->ScrollPosition(), 920);
    wheel(-60);
    QCOMPARE(rig.wave()->ScrollPosition(), 920);
    wheel(-60);
    QCOMPARE(rig.wave()->ScrollPosition(), 1000);
}

void TestPanels::scrollBarMatchesView_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("perColumn"); // 0: the whole file
    QTest::addColumn<int>("maximum");
    QTest::newRow("20000 frames at 5") << 20000 << 5 << 3200;
    QTest::newRow("20000 frames at 1") << 20000 << 1 << 19200;
    QTest::newRow("whole file") << 20000 << 0 << 0;
    QTest::newRow("whole file, one frame per column") << 800 << 0 << 0;
    QTest::newRow("shorter than the panel") << 1500 << 5 << 0;
    QTest::newRow("filling the panel exactly") << 4000 << 5 << 0;
    QTest::newRow("one frame more than fits") << 4001 << 5 << 1;
}

void TestPanels::scrollBarMatchesView()
{
    // The scroll bar's range ends where the view shows the last frame, so that every position
    // is one view and the thumb shows the share of the file in view: none to move when the
    // whole file fits, at the right end after End, at the left for another file.
    QFETCH(int, frames);
    QFETCH(int, perColumn);
    QFETCH(int, maximum);
    auto file = PanelTestFile::Synthetic(frames, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    CWavePanel *wave = rig.wave();
    if (perColumn == 0)
        wave->ZoomToFit();
    else
        wave->SetFramesPerColumn(perColumn);
    QScrollBar *bar = wave->horizontalScrollBar();
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(bar->pageStep(), 800);
    QCOMPARE(CWaveGeometry::ScrollMaximum(frames, 800, wave->FramesPerColumn()), maximum);
    // Every position shows its own frames; the last one ends at the last frame.
    for (int position : { 0, maximum / 2, maximum }) {
        wave->SetScrollPosition(position);
        rig.waveImage();
        QCOMPARE(wave->ScrollPosition(), position);
        QCOMPARE(wave->DrawnFirstFrame(), position * wave->FramesPerColumn());
    }
    const int k = wave->FramesPerColumn();
    const auto lastColumn = [&] { return (frames - 1 - wave->DrawnFirstFrame()) / k; };
    QVERIFY(lastColumn() < 800);
    if (maximum > 0)
        QCOMPARE(lastColumn(), 799);
    // End: the thumb at the right end, the last frame (the cursor) in view.
    wave->SetScrollPosition(0);
    wave->MoveCursorTo(frames - 1);
    QCOMPARE(bar->value(), bar->maximum());
    rig.waveImage();
    QVERIFY(lastColumn() < 800);
    // Another file: the thumb at the left, the range of that file.
    auto other = PanelTestFile::Synthetic(30000, [](int) { return 0; });
    rig.view.SetFile(nullptr);
    rig.view.SetFile(other.get());
    rig.waveImage();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(wave->DrawnFirstFrame(), 0);
    QCOMPARE(bar->maximum(),
        CWaveGeometry::ScrollMaximum(30000, 800, wave->FramesPerColumn()));
    rig.view.SetFile(nullptr);
}

void TestPanels::thumbDragFollowsQuickLoad_data()
{
    QTest::addColumn<bool>("quickLoad");
    QTest::newRow("quick load off: follows the thumb") << false;
    QTest::newRow("quick load on: waits for the release") << true;
}

void TestPanels::thumbDragFollowsQuickLoad()
{
    QFETCH(bool, quickLoad);
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    m_settings->SetQuickLoad(quickLoad);
    QScrollBar *bar = rig.wave()->horizontalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(1000);
    QCOMPARE(rig.wave()->ScrollPosition(), quickLoad ? 0 : 1000);
    // The setting is read at every move.
    m_settings->SetQuickLoad(!quickLoad);
    bar->setSliderPosition(1200);
    QCOMPARE(rig.wave()->ScrollPosition(), quickLoad ? 1200 : 1000);
    bar->setSliderDown(false);
    QCOMPARE(rig.wave()->ScrollPosition(), 1200);
    rig.waveImage();
    QCOMPARE(rig.wave()->DrawnFirstFrame(), 6000);
}

void TestPanels::overview()
{
    // 20000 frames in 800 columns while the waveform panel shows frames 0 to 4000.
    auto file = PanelTestFile::Synthetic(20000, [](int) { return kHalfScale; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.wave()->CutPoints().Insert(2000); // x 81, inside the window
    rig.wave()->CutPoints().Insert(10000); // x 401, outside
    rig.wave()->SetCursorFrame(15000); // x 601, outside
    rig.waveImage();
    const QImage img = rig.posImage();
    QCOMPARE(rig.pos()->WindowLeft(), 1);
    QCOMPARE(rig.pos()->WindowRight(), 162);
    const QColor dimSelected = CWavePalette::Dimmed(m_settings->SelectedLineColor());
    QCOMPARE(img.pixelColor(1, 30), dimSelected);
    QCOMPARE(img.pixelColor(162, 30), dimSelected);
    QCOMPARE(img.pixelColor(100, 0), dimSelected);
    QCOMPARE(img.pixelColor(81, 5), m_settings->CutPointerColor());
    QCOMPARE(img.pixelColor(401, 5), CWavePalette::Dimmed(m_settings->CutPointerColor()));
    QCOMPARE(img.pixelColor(601, 5), dimSelected);
    // Levels: half scale fills the middle half of the 70 rows; bright inside the window only.
    QCOMPARE(img.pixelColor(100, 35), m_settings->FrameLineColor());
    QCOMPARE(img.pixelColor(300, 35), CWavePalette::Dimmed(m_settings->FrameLineColor()));
    QCOMPARE(img.pixelColor(300, 10), m_settings->BackgroundColor());
    QCOMPARE(img.pixelColor(300, 69), m_settings->GridLineColor());
}

void TestPanels::overviewDrag()
{
    auto file = PanelTestFile::Synthetic(20000, [](int) { return 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    CPosControl *pos = rig.pos();
    QCOMPARE(pos->WindowLeft(), 1);

    // A press on the left edge starts no drag, but the release still centres the pointer.
    QTest::mousePress(pos, Qt::LeftButton, {}, QPoint(1, 35));
    QVERIFY(!pos->IsDragging());
    QTest::mouseRelease(pos, Qt::LeftButton, {}, QPoint(1, 35));
    QCOMPARE(QCursor::pos(), pos->mapToGlobal(QPoint(1 + 161 / 2, 35)));

    QTest::mouseMove(pos, QPoint(50, 35));
    QCOMPARE(pos->cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(pos, Qt::LeftButton, {}, QPoint(50, 35));
    QVERIFY(pos->IsDragging());
    QCOMPARE(pos->cursor().shape(), Qt::BlankCursor);
    QCOMPARE(rig.posImage().pixelColor(1, 30), m_settings->SelectedLineColor());
    // 10 px right: left 11 shows frame 276, so the waveform panel scrolls to 55; its repaint
    // places the window anew at its real position (frame 275, x 12).
    QTest::mouseMove(pos, QPoint(60, 35));
    QCOMPARE(rig.wave()->ScrollPosition(), 55);
    QCOMPARE(pos->WindowLeft(), 12);
    QTest::mouseMove(pos, QPoint(20, 35));
    QCOMPARE(rig.wave()->ScrollPosition(), 0); // dragged past the left edge: clamped
    QCOMPARE(pos->WindowLeft(), 1);
    QTest::mouseMove(pos, QPoint(2000, 35));
    QCOMPARE(rig.wave()->ScrollPosition(), 3200);
    QCOMPARE(pos->WindowRight(), 800);
    QTest::mouseRelease(pos, Qt::LeftButton, {}, QPoint(2000, 35));
    QVERIFY(!pos->IsDragging());
    QCOMPARE(pos->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(QCursor::pos(), pos->mapToGlobal(QPoint(639 + 161 / 2, 35)));

    // A press beside the window moves it there, centred on the pointer (left edge 320: frame
    // 8001, scroll position 1600), and holding the button drags it on.
    QTest::mousePress(pos, Qt::LeftButton, {}, QPoint(400, 35));
    QVERIFY(pos->IsDragging());
    QCOMPARE(rig.wave()->FirstVisibleFrame(), 8000);
    QVERIFY(pos->WindowLeft() < 400 && 400 < pos->WindowRight());
    QTest::mouseMove(pos, QPoint(410, 35));
    QVERIFY(rig.wave()->FirstVisibleFrame() > 8000);
    QTest::mouseRelease(pos, Qt::LeftButton, {}, QPoint(410, 35));
    // Near either end the window stops at that end.
    QTest::mouseClick(pos, Qt::LeftButton, {}, QPoint(20, 35));
    QCOMPARE(rig.wave()->FirstVisibleFrame(), 0);
    QTest::mouseClick(pos, Qt::LeftButton, {}, QPoint(790, 35));
    QCOMPARE(rig.wave()->ScrollPosition(), 3200);
}

void TestPanels::overviewShowsEachColumnsPeak()
{
    // 60000 frames in 800 columns: 75 frames per column. One loud frame among the fifth frames
    // of column 400 (frames 30000 ... 30074); a frame that is no fifth frame counts nowhere.
    auto file = PanelTestFile::Synthetic(60000, [](int i) {
        return i == 30040 ? 32767 : i == 45002 ? 32767 : 0;
    });
    // Frames without a level (still being measured) leave their column as far as it is known.
    file->Frame(15000)->SetLevel(-1);
    file->Frame(15005)->SetLevel(20000);
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    const QImage img = rig.posImage();
    const QColor dim = CWavePalette::Dimmed(m_settings->FrameLineColor());
    QCOMPARE(img.pixelColor(400, 35), dim);
    QCOMPARE(img.pixelColor(400, 2), dim); // full scale: the whole height
    QCOMPARE(img.pixelColor(399, 35), m_settings->BackgroundColor());
    QCOMPARE(img.pixelColor(401, 35), m_settings->BackgroundColor());
    QCOMPARE(img.pixelColor(600, 35), m_settings->BackgroundColor());
    QCOMPARE(rig.pos()->ColumnLevel(400), 32767);
    QCOMPARE(rig.pos()->ColumnLevel(200), 20000);
    QCOMPARE(rig.pos()->ColumnLevel(600), 0);
}

void TestPanels::overviewColumnsCoverEveryFrame_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("width");
    QTest::newRow("long file") << 60000 << 800;
    QTest::newRow("uneven") << 20011 << 777;
    QTest::newRow("short file") << 100 << 800;
    QTest::newRow("N equal to W") << 800 << 800;
    QTest::newRow("one frame") << 1 << 300;
}

void TestPanels::overviewColumnsCoverEveryFrame()
{
    // The columns' frames follow each other without gaps from frame 0 to the last, and the
    // columns said to hold a frame are those whose frames include it.
    QFETCH(int, frames);
    QFETCH(int, width);
    auto file = PanelTestFile::Synthetic(frames, [](int) { return 0; });
    COverviewPeaks peaks;
    peaks.Map(file.get(), width);
    int next = 0;
    for (int x = 0; x < width; ++x) {
        const auto [first, end] = peaks.Frames(x);
        QVERIFY(first < end);
        QVERIFY(first == next || (first == next - 1 && end == next)); // several columns a frame
        next = std::max(next, end);
        const int step = peaks.SampleStep(x);
        QVERIFY(peaks.FirstSample(x) < end);
        QCOMPARE(peaks.FirstSample(x) % step, 0);
    }
    QCOMPARE(next, frames);
    for (int f : { 0, frames / 3, std::min(frames / 2 + 1, frames - 1), frames - 1 }) {
        const auto [lo, hi] = peaks.ColumnsOf(f, f);
        QVERIFY(lo <= hi);
        for (int x = 0; x < width; ++x) {
            const auto [first, end] = peaks.Frames(x);
            const bool holds = first <= f && f < end;
            QVERIFY2(holds == (lo <= x && x <= hi),
                qPrintable(QString("frame %1 column %2").arg(f).arg(x)));
        }
    }
}

void TestPanels::overviewOfShortFileUsesLastFrame()
{
    // 100 frames in 800 columns: the last columns map to frame N = 100 and show frame 99.
    auto file = PanelTestFile::Synthetic(100, [](int i) { return i == 99 ? 32767 : 0; });
    Rig rig(m_settings.get(), 800);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    rig.waveImage();
    const QImage img = rig.posImage();
    QCOMPARE(img.pixelColor(700, 35), m_settings->BackgroundColor());
    QCOMPARE(img.pixelColor(799, 35), m_settings->FrameLineColor()); // the window covers all
    QVERIFY(rig.pos()->WindowLeft() < 0);
    QCOMPARE(rig.pos()->WindowRight(), 800);
}

void TestPanels::fileWithoutFrames()
{
    const QString path = m_dir->filePath("empty.mp3");
    QFile empty(path);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    CMp3File file(path.toStdString());
    file.Scan();
    QCOMPARE(file.Count(), 0);

    Rig rig(m_settings.get(), 400);
    rig.view.SetFile(&file);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    CWavePanel *wave = rig.wave();
    const QImage img = rig.waveImage();
    // An empty ruler and grid, no bars and no labels.
    QCOMPARE(img.pixelColor(30, img.height() / 2 + 5), m_settings->BackgroundColor());
    QCOMPARE(img.pixelColor(90, 12), m_settings->TitleBackgroundColor());
    QCOMPARE(wave->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(rig.info()->Text(), QStringLiteral("帧数：0；开始：\n结束：\n选定："));
    const QImage pos = rig.posImage();
    QCOMPARE(pos.pixelColor(100, 35), m_settings->BackgroundColor());
    QCOMPARE(pos.pixelColor(100, 69), m_settings->GridLineColor());

    // Mouse, menu and commands stay harmless.
    QWidget *vp = wave->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, rig.at(40));
    QCOMPARE(wave->CursorFrame(), 0);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, rig.at(40));
    QVERIFY(wave->CutPoints().IsEmpty());
    QTest::mousePress(rig.pos(), Qt::LeftButton, {}, QPoint(100, 35));
    QTest::mouseMove(rig.pos(), QPoint(150, 35));
    QTest::mouseRelease(rig.pos(), Qt::LeftButton, {}, QPoint(150, 35));
    QVERIFY(!rig.pos()->IsDragging());
    QVERIFY(wave->InsertEqualParts(3));
    QVERIFY(wave->CutPoints().IsEmpty());
    QVERIFY(wave->InsertCutPoint(-1));
    QCOMPARE(wave->CutPoints().Points(), std::vector<int> { 0 });
    rig.waveImage();
    rig.posImage();
    wave->ScrollToFrame(100);
    QCOMPARE(wave->ScrollPosition(), 0);
    QCOMPARE(wave->BuildBlockList(), (std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 0 } }));
    RightClick(
        rig, 40, [](QMenu *menu) { QVERIFY(MenuAction(menu, ID_FILE_OPEN_MP3)->isEnabled()); });
    rig.view.SetFile(nullptr);
}

void TestPanels::realFileWithCutPoints()
{
    // A real stream of 20 copies of a 1.5-second fixture.
    auto file
        = PanelTestFile::Repeated("mpeg1_44k_cbr128_stereo.mp3", 20, m_dir->filePath("long.mp3"));
    QVERIFY(file);
    const int n = file->Count();
    QVERIFY2(n > 1000, qPrintable(QString::number(n)));
    Rig rig(m_settings.get(), 900, 420);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    CWavePanel *wave = rig.wave();
    for (int p : { 250, 600, 1000 })
        QVERIFY(wave->InsertCutPoint(p));
    wave->SetCursorFrame(420);
    QImage img = rig.waveImage();
    for (int p : { 250, 600, 1000 })
        QCOMPARE(RowsWithColor(img, p / 5, m_settings->CutPointerColor()), img.height());
    // Real levels draw bars somewhere in the first columns.
    int bars = 0;
    for (int x = 0; x < 200; ++x)
        bars += RowsWithColor(img, x, m_settings->FrameLineColor());
    QVERIFY(bars > 200);
    QVERIFY(rig.info()->Text().startsWith(QStringLiteral("帧数：%1；开始：").arg(n)));
    QVERIFY(rig.info()->Text().endsWith(QStringLiteral("选定：") + FrameTime(file.get(), 420)));

    // The player's reports move the cursor; a report past the end of the file is dropped.
    wave->OnFramePlayed(600);
    QCOMPARE(wave->CursorFrame(), 600);
    QVERIFY(RowsWithColor(rig.waveImage(), 120, m_settings->SelectedLineColor()) > 0);
    wave->OnFramePlayed(n + 100);
    QCOMPARE(wave->CursorFrame(), 600);

    if (qEnvironmentVariableIsSet("PANELS_SCREENSHOT")) {
        wave->SetCursorFrame(420);
        rig.waveImage(); // the figures of the information panel follow the panel's paint
        rig.view.grab().save(qEnvironmentVariable("PANELS_SCREENSHOT"));
    }

    // Reset empties the list and the cursor; the next paint draws the layer anew.
    const int drawn = wave->LayerDrawCount();
    wave->Reset();
    QVERIFY(wave->CutPoints().IsEmpty());
    QCOMPARE(wave->CursorFrame(), 0);
    rig.waveImage();
    QCOMPARE(wave->LayerDrawCount(), drawn + 1);
}

void TestPanels::playbackMovesCursor()
{
    auto file
        = PanelTestFile::Repeated("mpeg1_44k_cbr128_stereo.mp3", 4, m_dir->filePath("play.mp3"));
    QVERIFY(file);
    Rig rig(m_settings.get(), 400);
    rig.view.SetFile(file.get());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    CWavePanel *wave = rig.wave();
    QVERIFY(wave->Player());
    if (!wave->Player()->DeviceAvailable()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("no sound output device");
        QSKIP("no sound output device");
    }
    wave->SetCursorFrame(20);
    wave->Play();
    QVERIFY(wave->IsPlaying());
    // The dashed line follows the playing position, five frames at a time.
    QTRY_VERIFY_WITH_TIMEOUT(wave->CursorFrame() >= 30, 30000);
    QCOMPARE(wave->CursorFrame() % 5, 0);
    wave->Stop();
    wave->CloseDevice();
    QVERIFY(!wave->IsPlaying());
}

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
