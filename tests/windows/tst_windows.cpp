// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar, About and progress windows: what they paint (compared with their pictures pixel by
// pixel), their sizes and places, and their behaviour under the pointer and the owner.
// With QUORVEL_SCREENSHOTS=<folder> the rendered windows are also saved there as PNG files.
#include "CAboutDialog.h"
#include "CProgressDialog.h"
#include "CToolBarEx.h"
#include "resource.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Loads the picture file CToolBarEx names for a resource id and converts it to RGB32, the same
// format Grab produces, so QImage equality compares pixels only.
QImage Picture(int id)
{
    return QImage(CToolBarEx::PicturePath(id)).convertToFormat(QImage::Format_RGB32);
}

// Cuts image i out of a strip whose images lie side by side, kImageWidth apart, so cell i starts
// at column kImageWidth × i.
QImage Cell(const QImage &strip, int i)
{
    return strip.copy(CToolBarEx::kImageWidth * i, 0, CToolBarEx::kImageWidth, CToolBarEx::kImageHeight);
}

// Renders the widget into a pixmap and converts it to RGB32, so it compares directly with Picture
// and Cell.
QImage Grab(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Cuts out what the toolbar drew for button i. Buttons sit kButtonPitch apart, not kImageWidth, so
// cell and button offsets differ: button 3 starts at column 126 (42 × 3), since the buttons are
// checked to be 42 apart.
QImage Shown(const QImage &toolbar, int button)
{
    return toolbar.copy(CToolBarEx::kButtonPitch * button, 0, CToolBarEx::kImageWidth,
                        CToolBarEx::kImageHeight);
}

// Saves only when QUORVEL_SCREENSHOTS names a folder. Otherwise this does nothing, and a failed
// save is ignored.
void SaveShot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + "/" + name);
}

// One text per toolbar image, in button order. Each is used as both the action text and the
// tooltip, and is later compared with each button's tooltip.
const char *const kTips[CToolBarEx::kImageCount] = { "打开", "保存分割文件", "转换为 WAV",
    "保存切割点", "设置切割点", "添加切割点", "清除切割点", "编辑切割点", "设置", "帮助" };

} // namespace

// QTest runs each private slot as a separate test function, in the order they are declared.
class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void picturesHaveTheirSizes()
    {
        QCOMPARE(Picture(IDB_TOOLBAR_BACKGROUND).size(), QSize(24, 40));
        // The four state strips share one size, while the background is a single 24-column tile.
        for (int id : { IDB_TOOLBAR_DISABLED, IDB_TOOLBAR_HOT, IDB_TOOLBAR_NORMAL, IDB_TOOLBAR_PRESSED })
            QCOMPARE(Picture(id).size(), QSize(370, 40));
        QCOMPARE(Picture(IDB_ABOUT).size(), QSize(420, 300));
        // The four strips differ in every image: each state is visible.
        for (int i = 0; i < 10; ++i) {
            // Cell i of the normal strip must differ from the same cell of every other state, and
            // from the previous normal cell, so neighbouring images are also distinct.
            const QImage normal = Cell(Picture(IDB_TOOLBAR_NORMAL), i);
            QVERIFY(normal != Cell(Picture(IDB_TOOLBAR_HOT), i));
            QVERIFY(normal != Cell(Picture(IDB_TOOLBAR_PRESSED), i));
            QVERIFY(normal != Cell(Picture(IDB_TOOLBAR_DISABLED), i));
            // At i == 0 there is no previous cell, so the check short-circuits.
            QVERIFY(i == 0 || normal != Cell(Picture(IDB_TOOLBAR_NORMAL), i - 1));
        }
    }

    // Each loader returns false rather than keeping a bad picture, both for an id with no picture
    // and for a picture of the wrong size. Strips and the background have different sizes, so
    // swapping them fails, while any right-sized strip is accepted for any state.
    void loadersReportFailures()
    {
        CToolBarEx bar;
        QVERIFY(bar.LoadDefaultPictures());
        QVERIFY(!bar.LoadNormal(999));                   // no such picture
        QVERIFY(!bar.LoadHot(IDB_TOOLBAR_BACKGROUND));    // wrong size
        QVERIFY(!bar.LoadBackground(IDB_TOOLBAR_NORMAL)); // wrong size
        QVERIFY(bar.LoadPressed(IDB_TOOLBAR_HOT));        // any strip of the right size
        // The toolbar's object name is the decimal text of ID_VIEW_TOOLBAR.
        QCOMPARE(bar.objectName(), QString::number(ID_VIEW_TOOLBAR));
    }

    void toolbarPaintsEveryStateAtTheButtons()
    {
        QMainWindow window;
        // The toolbar is parented to the window, which deletes it.
        auto *bar = new CToolBarEx(&window);
        QVERIFY(bar->LoadDefaultPictures());
        QList<QAction *> actions;
        for (int i = 0; i < 10; ++i) {
            QAction *a = bar->addAction(QString::fromUtf8(kTips[i]));
            a->setToolTip(QString::fromUtf8(kTips[i]));
            actions << a;
        }
        window.addToolBar(bar);
        window.resize(600, 200);
        window.move(0, 0);
        window.show();
        // Waiting for exposure makes the layout final before geometries are read and grabs are
        // taken.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The toolbar is exactly as tall as the 40-pixel pictures.
        QCOMPARE(bar->height(), 40);
        QCOMPARE(bar->ButtonCount(), 10);
        for (int i = 0; i < 10; ++i) {
            // Buttons are 37 wide, 42 apart. Button 3 spans columns 126 to 162, leaving a 5-column
            // gap, 163 to 167, before button 4.
            QCOMPARE(bar->Button(i)->geometry(), QRect(42 * i, 0, 37, 40));
            QCOMPARE(bar->Button(i)->toolTip(), QString::fromUtf8(kTips[i]));
        }

        const QImage normal = Picture(IDB_TOOLBAR_NORMAL);
        const QImage hot = Picture(IDB_TOOLBAR_HOT);
        const QImage pressed = Picture(IDB_TOOLBAR_PRESSED);
        const QImage disabled = Picture(IDB_TOOLBAR_DISABLED);
        const QImage tile = Picture(IDB_TOOLBAR_BACKGROUND);

        // The pointer starts far from the toolbar so no button is hot in the first grab.
        QTest::mouseMove(&window, QPoint(590, 190)); // away from the toolbar
        actions[3]->setEnabled(false);
        QImage shot = Grab(bar);
        // Only button 3 shows its disabled image. The gap check after it reads tile columns 13 to
        // 17, because 37 % 24 = 13 with tiles laid from column 0.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(Shown(shot, i), Cell(i == 3 ? disabled : normal, i));
        // The gaps between buttons show the background.
        QCOMPARE(shot.copy(37, 0, 5, 40), tile.copy(37 % 24, 0, 5, 40));

        // Under the pointer: hot; a disabled button stays disabled.
        QTest::mouseMove(bar->Button(2), QPoint(10, 10));
        shot = Grab(bar);
        // StateOf reports the hovered, enabled button as Hot.
        QCOMPARE(bar->StateOf(2), CToolBarEx::Hot);
        QCOMPARE(Shown(shot, 2), Cell(hot, 2));
        // The hot state affects only the hovered button; its neighbour keeps its normal image.
        QCOMPARE(Shown(shot, 1), Cell(normal, 1));
        QTest::mouseMove(bar->Button(3), QPoint(10, 10));
        // Hovering a disabled button leaves it Disabled, not Hot.
        QCOMPARE(bar->StateOf(3), CToolBarEx::Disabled);
        QCOMPARE(Shown(Grab(bar), 3), Cell(disabled, 3));

        // Pressed while held; the click runs the command.
        QSignalSpy triggered(actions[5], &QAction::triggered);
        QTest::mouseMove(bar->Button(5), QPoint(18, 20));
        // The press lands at the same point the pointer was moved to.
        QTest::mousePress(bar->Button(5), Qt::LeftButton, {}, QPoint(18, 20));
        // While the left button is held, the button reports Pressed.
        QCOMPARE(bar->StateOf(5), CToolBarEx::Pressed);
        SaveShot(bar, "windows-toolbar-pressed.png");
        QCOMPARE(Shown(Grab(bar), 5), Cell(pressed, 5));
        QTest::mouseRelease(bar->Button(5), Qt::LeftButton, {}, QPoint(18, 20));
        // Releasing over the button triggers its action exactly once.
        QCOMPARE(triggered.count(), 1);
        // The pointer is still over the button after release, so it returns to the hot image
        // rather than normal.
        QCOMPARE(Shown(Grab(bar), 5), Cell(hot, 5));

        // The pointer leaves the toolbar: the button goes back to normal.
        QTest::mouseMove(&window, QPoint(590, 190));
        // Moving the pointer off the toolbar resets the last hot button to Normal.
        QCOMPARE(bar->StateOf(5), CToolBarEx::Normal);
        QCOMPARE(Shown(Grab(bar), 5), Cell(normal, 5));

        // Enabling the action again shows its normal image.
        actions[3]->setEnabled(true);
        // Re-enabling the action repaints button 3 with its normal image.
        QCOMPARE(Shown(Grab(bar), 3), Cell(normal, 3));
        SaveShot(bar, "windows-toolbar.png");
    }

    void backgroundTilesReachPastTheRightEdge()
    {
        // Width ÷ 24 + 1 tiles: at 250 pixels the eleventh tile covers columns 240 to 249.
        CToolBarEx bar;
        QVERIFY(bar.LoadDefaultPictures());
        // A fixed width of 250 is not a multiple of 24, so the last tile is only partly visible.
        bar.setFixedWidth(250);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QImage shot = Grab(&bar);
        const QImage tile = Picture(IDB_TOOLBAR_BACKGROUND);
        QCOMPARE(shot.width(), 250);
        // Ten full tiles cover columns 0 to 239.
        for (int t = 0; t < 10; ++t)
            QCOMPARE(shot.copy(24 * t, 0, 24, 40), tile);
        // The eleventh tile is clipped at the right edge, showing its first 10 columns.
        QCOMPARE(shot.copy(240, 0, 10, 40), tile.copy(0, 0, 10, 40));
    }

    void aboutDialogShowsPictureAndCloses()
    {
        QWidget owner;
        owner.resize(900, 700);
        owner.move(40, 30);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        // Given an owner, the dialog centres itself over the owner's frame, as checked below.
        CAboutDialog about(&owner);
        QVERIFY(about.HasPicture());
        QCOMPARE(about.objectName(), QString::number(IDD_ABOUTBOX));
        QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
        // The close button is found by the decimal text of IDOK as its object name.
        auto *close = about.findChild<QPushButton *>(QString::number(IDOK));
        QVERIFY(close);
        // The &C marks C as the mnemonic, which the Alt+C test relies on.
        QCOMPARE(close->text(), QString("关闭(&C)"));
        // The button font must contain a glyph for the first character, so the text is not drawn
        // as empty boxes.
        QVERIFY(QFontMetrics(close->font()).inFontUcs4(U'关'));
        QVERIFY(about.rect().contains(close->geometry()));

        bool checked = false;
        // A zero-delay timer runs once exec() has started its event loop, so the checks see the
        // shown dialog. A failing QCOMPARE only returns from the lambda, which leaves checked
        // false.
        QTimer::singleShot(0, &about, [&] {
            // The dialog is 400 wide although the picture is 420, so only the picture's left 400
            // columns appear.
            QCOMPARE(about.size(), QSize(400, 300));
            // A tolerance of one pixel allows for rounding when halving odd sizes.
            QVERIFY(qAbs(about.geometry().center().x() - owner.frameGeometry().center().x()) <= 1);
            QVERIFY(qAbs(about.geometry().center().y() - owner.frameGeometry().center().y()) <= 1);
            // The left 400 columns of the picture, the button drawn over it.
            const QImage shot = Grab(&about);
            const QImage picture = Picture(IDB_ABOUT);
            // The top 200 rows match the picture exactly, so nothing is drawn over them.
            QCOMPARE(shot.copy(0, 0, 400, 200), picture.copy(0, 0, 400, 200));
            // Inside the button's rectangle the grab differs from the picture, which shows the
            // button is painted.
            QVERIFY(shot.copy(close->geometry()) != picture.copy(close->geometry()));
            SaveShot(&about, "windows-about.png");
            checked = true;
            // Clicking close accepts the dialog, so exec() below returns Accepted.
            QTest::mouseClick(close, Qt::LeftButton);
        });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
        QVERIFY(checked);
        QVERIFY(!about.isVisible());
    }

    void aboutDialogClosesWithAltC()
    {
        CAboutDialog about;
        QTimer::singleShot(0, &about, [&] {
            // Activation is needed so the Alt+C key event reaches the dialog.
            about.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&about));
            QTest::keyClick(&about, Qt::Key_C, Qt::AltModifier);
            // The mnemonic clicks the button after a short animation.
            (void)QTest::qWaitFor([&] { return !about.isVisible(); }, 10000);
            // If the dialog is still shown, done(-1) makes exec() return -1, so the comparison
            // fails instead of blocking.
            if (about.isVisible())
                about.done(-1); // the key did nothing: end without hanging
        });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
    }

    void progressDialogDrivesItsBar()
    {
        CProgressDialog dlg;
        QCOMPARE(dlg.objectName(), QString::number(IDD_PROGRESS));
        // Both children are found by the decimal text of their resource ids.
        auto *label = dlg.findChild<QLabel *>(QString::number(IDC_PROGRESS_TEXT));
        auto *bar = dlg.findChild<QProgressBar *>(QString::number(IDC_PROGRESS_BAR));
        QVERIFY(label && bar);
        QCOMPARE(label->text(), QString("载入中， 请稍待片刻..."));

        dlg.SetRange(0, 99);
        dlg.SetStep(5);
        for (int i = 0; i < 3; ++i)
            dlg.StepIt();
        // Three steps of 5 from 0 give 15.
        QCOMPARE(bar->value(), 15);
        dlg.SetPos(97);
        dlg.StepIt();
        // 97 + 5 = 102 is held at the maximum, 99.
        QCOMPARE(dlg.Pos(), 99); // stops at the top, no wrap-around to the start
        dlg.SetPos(-5);
        // A position below the minimum is raised to 0.
        QCOMPARE(dlg.Pos(), 0);
        dlg.SetRange(0, -1); // a file without frames
        // A reversed range of 0 to -1 ends with a maximum of 0.
        QCOMPARE(dlg.Maximum(), 0);
        dlg.SetRange(0, INT_MAX);
        dlg.SetPos(INT_MAX - 1);
        dlg.SetStep(INT_MAX);
        dlg.StepIt();
        // INT_MAX - 1 + INT_MAX would overflow an int, yet StepIt ends exactly at the maximum.
        QCOMPARE(dlg.Pos(), INT_MAX);
        dlg.SetText("载入帧 12");
        QCOMPARE(dlg.Text(), QString("载入帧 12"));
    }

    void progressDialogStaysReadableWhileOwnerIsDisabled()
    {
        QMainWindow owner;
        owner.resize(800, 600);
        owner.move(100, 50);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        auto *dlg = new CProgressDialog(&owner);
        dlg->SetText("快速扫描帧 ...");
        dlg->SetRange(0, 99);
        dlg->SetPos(40);
        // ShowNow displays the dialog without entering a modal loop, as the isModal check
        // confirms.
        dlg->ShowNow();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isModal());
        QVERIFY(dlg->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(qAbs(dlg->geometry().center().x() - owner.frameGeometry().center().x()) <= 1);
        QVERIFY(qAbs(dlg->geometry().center().y() - owner.frameGeometry().center().y()) <= 1);
        QVERIFY(QFontMetrics(dlg->Label()->font()).inFontUcs4(U'载'));
        // The bar lies below the label, both inside the window, the text not cut off.
        const QRect label = dlg->Label()->geometry();
        const QRect bar = dlg->Bar()->geometry();
        QVERIFY(bar.top() >= label.bottom());
        // The label is at least as wide as its size hint, so its text fits.
        QVERIFY(dlg->Label()->sizeHint().width() <= label.width());
        // The label's parent container lies wholly inside the dialog.
        QVERIFY(dlg->rect().contains(dlg->Label()->parentWidget()->geometry()));

        const QImage enabled = Grab(dlg);
        SaveShot(dlg, "windows-progress.png");
        owner.setEnabled(false);
        // Disabling the owner also disables the owned dialog.
        QVERIFY(!dlg->isEnabled());
        // The disabled dialog's grab is identical to the enabled one, so its text keeps its
        // colours.
        QCOMPARE(Grab(dlg), enabled);
        owner.setEnabled(true);
        delete dlg; // the owner destroys it
    }

    // Made cancelable (as for a load), the window has "取消" below the bar, still usable while
    // its owner is disabled; the button and Esc ask once, and Esc never just hides the window.
    void progressDialogCanBeCancelled()
    {
        QMainWindow owner;
        owner.resize(800, 600);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // The owner is disabled before the dialog exists, so the enabled check on the cancel
        // button holds despite that.
        owner.setEnabled(false);
        auto *dlg = new CProgressDialog(&owner);
        // A cancel button exists only after SetCancelable(true).
        QVERIFY(!dlg->CancelButton());
        dlg->SetText("快速扫描帧 ...");
        dlg->SetCancelable(true);
        dlg->ShowNow();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QPushButton *cancel = dlg->CancelButton();
        QVERIFY(cancel);
        QCOMPARE(cancel->objectName(), QString::number(IDCANCEL));
        QCOMPARE(cancel->text(), QString("取消"));
        QVERIFY(cancel->isVisible() && cancel->isEnabled());
        QVERIFY(cancel->geometry().top() >= dlg->Bar()->geometry().bottom());
        // The button's bottom-right corner, mapped into dialog coordinates, lies inside the
        // dialog, so the button is not clipped.
        QVERIFY(dlg->rect().contains(cancel->mapTo(dlg, cancel->rect().bottomRight())));
        SaveShot(dlg, "windows-progress-cancel.png");

        QSignalSpy asked(dlg, &CProgressDialog::CancelRequested);
        // Esc emits CancelRequested once, keeps the dialog shown and disables the cancel button.
        QTest::keyClick(dlg, Qt::Key_Escape);
        QCOMPARE(asked.size(), 1);
        QVERIFY(dlg->isVisible());
        QVERIFY(!cancel->isEnabled());
        // After the first request, neither a click on the disabled button nor another Esc emits
        // again, so the count stays 1.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTest::keyClick(dlg, Qt::Key_Escape);
        QCOMPARE(asked.size(), 1);
        QVERIFY(dlg->isVisible());
        owner.setEnabled(true);
        delete dlg;
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
