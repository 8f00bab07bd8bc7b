// SPDX-License-Identifier: GPL-3.0-or-later
// The keys and commands of the waveform view on the real main window, offscreen: cursor keys,
// zoom keys, Insert and Delete as undoable steps, "转到" with its real dialog, and the window
// size, zoom and follow toggle kept for the next session.
#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "CCutPointCommands.h"
#include "CFrameTimeText.h"
#include "CGoToDlg.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "PanelTestFile.h"
#include "resource.h"

namespace {

// Runs `answer` on the next modal window of type T once it is shown.
template <typename T>
void AnswerNext(QObject *scope, std::function<void(T *)> answer)
{
    auto *timer = new QTimer(scope);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(w);
    });
    timer->start(10);
}

} // namespace

class TestZoomWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cursorKeys_data();
    void cursorKeys();
    void zoomKeys();
    void insertAndDeleteAreUndoable();
    void goToDialog();
    void windowRemembered();

private:
    void MakeFrame(bool fixedSize = true);
    CWavePanel *Panel() const { return m_frame->WavePanel(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_frame.get(), static_cast<Qt::Key>(key), modifiers);
    }

    QTemporaryDir m_files;
    QString m_path; // 30 s of real MP3 frames
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainFrame> m_frame;
};

void TestZoomWindow::initTestCase()
{
    m_path = m_files.filePath("long.mp3");
    QVERIFY(PanelTestFile::Repeated("mpeg1_44k_cbr128_stereo.mp3", 20, m_path));
}

void TestZoomWindow::MakeFrame(bool fixedSize)
{
    m_frame = std::make_unique<CMainFrame>(m_dir->filePath("settings.ini"));
    m_frame->SetNativeDialogs(false);
    if (fixedSize)
        m_frame->resize(1000, 600);
    m_frame->show();
    QApplication::setActiveWindow(m_frame.get());
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
}

void TestZoomWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    MakeFrame();
    QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
    m_frame->OpenMp3File(m_path);
    QVERIFY(loaded.wait(120000));
    QVERIFY(m_frame->CurrentFile());
    // The progress window took the focus while the file loaded: keys go to the frame again.
    m_frame->activateWindow();
    QApplication::setActiveWindow(m_frame.get());
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    for (int p : { 300, 600 })
        QVERIFY(Panel()->InsertCutPoint(p));
}

void TestZoomWindow::cleanup()
{
    m_frame.reset();
    m_dir.reset();
}

void TestZoomWindow::cursorKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // -1: the last frame
    const int none = Qt::NoModifier;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << 100 << 101;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << 100 << 99;
    QTest::newRow("Left at the start") << int(Qt::Key_Left) << none << 0 << 0;
    // 1152 samples at 44.1 kHz: frame 100 starts at 2.612 s; 3.612 s lie in frame 138,
    // 1.612 s in frame 61.
    QTest::newRow("Shift+Right: a second") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 100
                                           << 138;
    QTest::newRow("Shift+Left: a second") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 100
                                          << 61;
    QTest::newRow("Shift+Left near the start") << int(Qt::Key_Left) << int(Qt::ShiftModifier)
                                               << 20 << 0;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << 500 << 0;
    QTest::newRow("End") << int(Qt::Key_End) << none << 500 << -1;
    QTest::newRow("Ctrl+Right: next cut point") << int(Qt::Key_Right) << int(Qt::ControlModifier)
                                                << 100 << 300;
    QTest::newRow("Ctrl+Right from a cut point") << int(Qt::Key_Right)
                                                 << int(Qt::ControlModifier) << 300 << 600;
    QTest::newRow("Ctrl+Right after the last") << int(Qt::Key_Right) << int(Qt::ControlModifier)
                                               << 700 << 700;
    QTest::newRow("Ctrl+Left: previous cut point") << int(Qt::Key_Left)
                                                   << int(Qt::ControlModifier) << 450 << 300;
    QTest::newRow("Ctrl+Left before the first") << int(Qt::Key_Left) << int(Qt::ControlModifier)
                                                << 100 << 100;
}

void TestZoomWindow::cursorKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, from);
    QFETCH(int, to);
    if (to < 0)
        to = m_frame->CurrentFile()->Count() - 1;
    Panel()->SetCursorFrame(from);
    Key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Panel()->CursorFrame(), to);
    // The cursor is in view afterwards.
    Panel()->viewport()->grab();
    QVERIFY(Panel()->DrawnFirstFrame() <= to && to <= Panel()->DrawnLastFrame());
}

void TestZoomWindow::zoomKeys()
{
    CWavePanel *panel = Panel();
    QCOMPARE(panel->FramesPerColumn(), 5);
    Key(Qt::Key_Plus);
    QCOMPARE(panel->FramesPerColumn(), 2);
    Key(Qt::Key_Minus);
    QCOMPARE(panel->FramesPerColumn(), 5);
    Key(Qt::Key_Minus); // 1180 frames fit at five: nothing wider
    QCOMPARE(panel->FramesPerColumn(), 5);
    Key(Qt::Key_Plus);
    Key(Qt::Key_Equal);
    QCOMPARE(panel->FramesPerColumn(), 1);

    // Page keys move view and cursor by one screen of the zoom.
    panel->SetCursorFrame(100);
    panel->ScrollToFrame(0);
    panel->viewport()->grab();
    const int screen = panel->VisibleColumns();
    Key(Qt::Key_PageDown);
    QCOMPARE(panel->CursorFrame(), 100 + screen);
    // A screen on, as far as the end allows: the last frame in the last column.
    const int last = m_frame->CurrentFile()->Count() - 1;
    QCOMPARE(panel->FirstVisibleFrame(), std::min(screen, last - (screen - 1)));
    panel->viewport()->grab();
    QVERIFY(last - panel->DrawnFirstFrame() < screen); // the last frame is in view
    Key(Qt::Key_PageUp);
    QCOMPARE(panel->CursorFrame(), 100);
    QCOMPARE(panel->FirstVisibleFrame(), 0);

    // The View menu's items: the whole file, then the segment under the cursor.
    QVERIFY(m_frame->OnCommand(ID_ZOOM_FIT));
    panel->viewport()->grab();
    QCOMPARE(panel->DrawnFirstFrame(), 0);
    QVERIFY(panel->DrawnLastFrame() >= m_frame->CurrentFile()->Count() - 1);
    panel->SetCursorFrame(450);
    QVERIFY(m_frame->OnCommand(ID_ZOOM_SEGMENT));
    panel->viewport()->grab();
    // 300 frames fill a 1000-column panel at one frame per column (pulled back at the end).
    QCOMPARE(panel->FramesPerColumn(), 1);
    QVERIFY(panel->DrawnFirstFrame() <= 300);
    QVERIFY(panel->DrawnLastFrame() >= 600);
}

void TestZoomWindow::insertAndDeleteAreUndoable()
{
    CWavePanel *panel = Panel();
    QAction *undo = m_frame->Action(ID_EDIT_UNDO);
    panel->SetCursorFrame(450);
    Key(Qt::Key_Insert);
    QCOMPARE(panel->CutPoints().Points(), (std::vector<int> { 300, 450, 600 }));
    QCOMPARE(undo->text(), QStringLiteral("撤销 插入分割点"));
    // Delete removes the point at the cursor (here found after Ctrl+Right onto it).
    panel->SetCursorFrame(100);
    Key(Qt::Key_Right, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    QCOMPARE(panel->CutPoints().Points(), (std::vector<int> { 450, 600 }));
    QCOMPARE(undo->text(), QStringLiteral("撤销 删除分割点"));
    // Delete away from every point changes nothing and adds no step.
    panel->SetCursorFrame(1000);
    Key(Qt::Key_Delete);
    QCOMPARE(panel->CutPoints().Points(), (std::vector<int> { 450, 600 }));
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(panel->CutPoints().Points(), (std::vector<int> { 300, 450, 600 }));
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(panel->CutPoints().Points(), (std::vector<int> { 300, 600 }));
}

void TestZoomWindow::goToDialog()
{
    CWavePanel *panel = Panel();
    QStringList errors;
    // A wrong text is refused with a message; the dialog stays open for the right one.
    AnswerNext<CGoToDlg>(this, [this, &errors](CGoToDlg *dialog) {
        // The field shows the cursor as the window does.
        QCOMPARE(dialog->Edit()->text(),
                 CFrameTimeText::Start(m_frame->CurrentFile(), Panel()->CursorFrame()));
        AnswerNext<QMessageBox>(this, [&errors, dialog](QMessageBox *box) {
            errors << box->text();
            box->accept();
            QTimer::singleShot(0, dialog, [dialog] {
                dialog->Edit()->setText(QStringLiteral("0:00:20.00"));
                dialog->accept();
            });
        });
        dialog->Edit()->setText(QStringLiteral("二十秒"));
        QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
    });
    Key(Qt::Key_G, Qt::ControlModifier);
    QTRY_COMPARE(panel->CursorFrame(), 765); // 20 s lie in frame 765
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(QStringLiteral("无法识别")));
    // A frame number; Cancel leaves the cursor.
    AnswerNext<CGoToDlg>(this, [](CGoToDlg *dialog) {
        dialog->Edit()->setText(QStringLiteral("帧 42"));
        dialog->accept();
    });
    QVERIFY(m_frame->OnCommand(ID_GO_TO));
    QCOMPARE(panel->CursorFrame(), 42);
    AnswerNext<CGoToDlg>(this, [](CGoToDlg *dialog) { dialog->reject(); });
    QVERIFY(m_frame->OnCommand(ID_GO_TO));
    QCOMPARE(panel->CursorFrame(), 42);
}

void TestZoomWindow::windowRemembered()
{
    QAction *follow = m_frame->Action(ID_FOLLOW_PLAYBACK);
    QVERIFY(follow->isCheckable());
    QVERIFY(follow->isChecked()); // on by default
    follow->trigger();
    QVERIFY(!Panel()->FollowPlayback());
    QVERIFY(m_frame->OnCommand(ID_ZOOM_IN));
    m_frame->Settings()->SetPrelistenBeforeMs(1500);
    m_frame->resize(820, 540);
    m_frame->move(40, 30);
    // The cut points made in init() go unsaved.
    AnswerNext<QMessageBox>(this, [](QMessageBox *box) { box->button(QMessageBox::Discard)->click(); });
    QVERIFY(m_frame->close());
    m_frame.reset();

    MakeFrame(false);
    QCOMPARE(m_frame->size(), QSize(820, 540));
    QVERIFY(!m_frame->Action(ID_FOLLOW_PLAYBACK)->isChecked());
    QVERIFY(!Panel()->FollowPlayback());
    QCOMPARE(Panel()->FramesPerColumn(), 2);
    QCOMPARE(m_frame->Settings()->PrelistenBeforeMs(), 1500);
    QCOMPARE(m_frame->Settings()->PrelistenAfterMs(), 2000);
    // Maximised comes back maximised.
    m_frame->showMaximized();
    QVERIFY(m_frame->close());
    m_frame.reset();
    m_frame = std::make_unique<CMainFrame>(m_dir->filePath("settings.ini"));
    QVERIFY(m_frame->isMaximized() || m_frame->windowState().testFlag(Qt::WindowMaximized));
}

QTEST_MAIN(TestZoomWindow)
#include "tst_zoomwindow.moc"
