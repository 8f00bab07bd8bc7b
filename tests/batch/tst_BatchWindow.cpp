// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's window on its real widgets (offscreen): main dialog and small dialogs, the messages
// of the operation buttons, the list pages and the preview page's state rules. Modal boxes and
// choosers are answered by a ModalCatcher.
#include "BatchTexts.h"
#include "CBatchCutterApp.h"
#include "CBatchCutterDlg.h"
#include "CBatchSettings.h"
#include "CDesktopSettings.h"
#include "CFileMeasurer.h"
#include "CHelpWindow.h"
#include "CCutRangePage.h"
#include "CMergePage.h"
#include "CPageTabCtrl.h"
#include "CSplitByTimePage.h"
#include "CSplitBySizePage.h"
#include "CWaveOut.h"
#include "CWelcomeDlg.h"
#include "ModalCatcher.h"
#include "WindowTestTools.h"
#include "resource.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

// Records the URLs that QDesktopServices::openUrl passes to the handler registered for the file
// scheme, so no real browser opens them.
class UrlCatcher final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Declared as a slot taking const QUrl &, because setUrlHandler invokes it by the name "open".
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class TestBatchWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainDialog();
    void welcomeAndSmallDialogs();
    void operationMessages_data();
    void operationMessages();
    void splitByTimeReferenceRule();
    void removeRows();
    void moveRows();
    void upDownWrap();
    void addFilesThroughChooser();
    void previewStateRules();
    void screenshots();
};

void TestBatchWindow::initTestCase()
{
    // The Chinese text checks in every test depend on this. If initTestCase fails, QtTest runs
    // none of the other test functions.
    QVERIFY(CBatchCutterApp::InstallChineseTranslation(*QCoreApplication::instance()));
}

void TestBatchWindow::mainDialog()
{
    CBatchCutterDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Batch Quorvel(Dravonel)"));
    CPageTabCtrl *tabs = Ctl<CPageTabCtrl>(&dlg, IDC_MAIN_TAB);
    QCOMPARE(tabs->count(), 4);
    // Each tab title starts with two spaces.
    const QStringList titles { "  按帧数切割", "  按大小切割", "  按时间切割", "  合并文件" };
    const QList<int> templates { IDD_CUT_RANGE_PAGE, IDD_SPLIT_BY_SIZE_PAGE, IDD_SPLIT_BY_TIME_PAGE, IDD_MERGE_PAGE };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs->tabText(i), titles[i]);
        QCOMPARE(tabs->TemplateId(i), templates[i]);
        // A page's object name is its template id as a decimal string, the same form the lookups
        // in this file use with QString::number(id).
        QCOMPARE(tabs->Page(i)->objectName(), QString::number(templates[i]));
    }
    QCOMPARE(tabs->ShownPage(), 0);
    QVERIFY(dlg.CutRangePage()->isVisible() && !dlg.MergePage()->isVisible());
    // Clicks the centre of tab 3's rectangle, so the switch goes through the tab bar as a user's
    // click would. The merge page's Add button then becomes the default button.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(3).center());
    QCOMPARE(tabs->ShownPage(), 3);
    QVERIFY(!dlg.CutRangePage()->isVisible() && dlg.MergePage()->isVisible());
    QVERIFY(Ctl<QPushButton>(dlg.MergePage(), IDC_MERGE_ADD)->isDefault());

    // At most 16 pages.
    CPageTabCtrl more;
    // Fills a separate control up to kMaxPages. The PageCount check below shows that this limit is
    // 16 and that the refused page is not counted.
    for (int i = 0; i < CPageTabCtrl::kMaxPages; ++i)
        QVERIFY(more.AddPage(QString::number(i), 200 + i, new QWidget(&more)));
    QWidget extra;
    // extra is a stack widget, passed only to be refused.
    QVERIFY(!more.AddPage(QStringLiteral("17"), 300, &extra));
    QCOMPARE(more.PageCount(), 16);

    const QList<QPair<int, QString>> buttons { { IDC_MAIN_DONATE, "捐助" }, { IDC_MAIN_HELP, "帮助" },
                                               { IDC_MAIN_ABOUT, "关于" }, { IDC_MAIN_EXIT, "退出" } };
    for (const auto &b : buttons)
        QCOMPARE(dlg.findChild<QPushButton *>(QString::number(b.first), Qt::FindDirectChildrenOnly)->text(), b.second);

    // About from the button and from the window menu: the picture, closed by a left click.
    ModalCatcher catcher;
    // The about dialog is closed by a left click inside it, at (100, 100).
    catcher.dialogHandler = [](QDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(100, 100)); };
    QTest::mouseClick(dlg.findChild<QPushButton *>(QString::number(IDC_MAIN_ABOUT), Qt::FindDirectChildrenOnly),
                      Qt::LeftButton);
    QCOMPARE(dlg.AboutAction()->text(), QStringLiteral("关于 Tamsor(&A)..."));
    QVERIFY(dlg.actions().contains(dlg.AboutAction()));
    dlg.AboutAction()->trigger();
    // Both routes show the dialog whose object name is "156", once each.
    QCOMPARE(catcher.dialogs, QStringList({ "156", "156" }));

    // Help opens the first help page beside the program in the browser (desktop setting
    // "HelpWindow" off; on, the default, it shows in Tamsor's own help window).
    QSettings desktop(QSettings::NativeFormat, QSettings::UserScope, "Belmora Software", "Tamsor");
    // With the help window off, the Help click passes a file URL to QDesktopServices, where
    // UrlCatcher records it.
    desktop.setValue(CDesktopSettings::kHelpWindowKey, false);
    desktop.sync();
    UrlCatcher urls;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    QTest::mouseClick(dlg.findChild<QPushButton *>(QString::number(IDC_MAIN_HELP), Qt::FindDirectChildrenOnly),
                      Qt::LeftButton);
    // The URL handler is removed before the second click, and the key is removed so its default
    // (help window on) applies again.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    desktop.remove(CDesktopSettings::kHelpWindowKey);
    desktop.sync();
    QTest::mouseClick(dlg.findChild<QPushButton *>(QString::number(IDC_MAIN_HELP), Qt::FindDirectChildrenOnly),
                      Qt::LeftButton);
    auto *help = dlg.findChild<CHelpWindow *>();
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    // The help window shows the same page that the first click passed to QDesktopServices.
    QCOMPARE(help->Browser()->source(), urls.urls.value(0));
    help->close();
    // Only the first click passed through UrlCatcher.
    QCOMPARE(urls.urls.size(), 1);
    QVERIFY(urls.urls[0].toLocalFile().endsWith(QStringLiteral("/tamsor-help/index.html")));
    QVERIFY(QFile::exists(urls.urls[0].toLocalFile()));
    // Neither help route showed a message box.
    QVERIFY(catcher.boxes.isEmpty());

    // "退出" closes the main dialog, then shows the donation dialog.
    catcher.dialogHandler = [&dlg](QDialog *d) {
        // Runs when the donation dialog appears; by then the main dialog must already be hidden.
        // Escape then closes the donation dialog.
        QVERIFY(!dlg.isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
    };
    QTest::mouseClick(dlg.findChild<QPushButton *>(QString::number(IDC_MAIN_EXIT), Qt::FindDirectChildrenOnly),
                      Qt::LeftButton);
    QCOMPARE(catcher.dialogs.last(), QStringLiteral("185"));
    // Exit leaves the main dialog accepted, not rejected.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestBatchWindow::welcomeAndSmallDialogs()
{
    {
        // "进入" goes on to the main dialog.
        CWelcomeDlg welcome;
        // exec blocks, so the Enter click is queued 50 ms ahead and runs inside the dialog's own
        // event loop.
        QTimer::singleShot(50, &welcome, [&welcome] { Click(&welcome, IDC_WELCOME_ENTER); });
        welcome.exec();
        QVERIFY(!welcome.ExitChosen());
        // The welcome dialog has a fixed 520 × 390 size.
        QCOMPARE(welcome.size(), QSize(520, 390));
    }
    ModalCatcher catcher;
    {
        // "捐助" opens the donation dialog above the welcome picture (Enter closes it); "退出"
        // ends the program.
        CWelcomeDlg welcome;
        // Called for each modal dialog. On the welcome dialog ("154") it presses Donate until a
        // "185" dialog has been recorded, and Exit after that. Any other dialog must carry the
        // donation title and is closed with Return.
        catcher.dialogHandler = [&catcher](QDialog *d) {
            if (d->objectName() == QLatin1String("154")) {
                Click(d, catcher.dialogs.count(QStringLiteral("185")) ? IDC_WELCOME_EXIT : IDC_WELCOME_DONATE);
            } else {
                QCOMPARE(d->windowTitle(), QStringLiteral("捐助（感谢你支持国产免费软件!)"));
                QTest::keyClick(d, Qt::Key_Return);
            }
        };
        welcome.exec();
        QVERIFY(welcome.ExitChosen());
        // The recorded order shows the welcome dialog handled twice: before the donation dialog,
        // and again after it closed.
        QCOMPARE(catcher.dialogs, QStringList({ "154", "185", "154" }));
    }
    // Qt's own buttons speak Chinese.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
}

void TestBatchWindow::operationMessages_data()
{
    // page is the 1-based tab number, folder says whether the output folder box is filled, count
    // goes to the page's spin box, output is the file expected in out (empty for none), and
    // written is the number the done message must state.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");

    QTest::addColumn<int>("written");

    // Done messages give the number of files written and their folder; refusals write nothing.
    const QString err = BatchTexts::CaptionError, done = BatchTexts::CaptionDone;
    const QString cbr = "mpeg1_44k_cbr128_stereo.mp3", mpeg2 = "mpeg2_22k_cbr64_mono.mp3", none = "noframe.mp3";
    // Cut rows pass count 0, since the cut page has no spin box.
    QTest::newRow("cut: empty folder") << 1 << false << 0 << QStringList { cbr } << err << BatchTexts::OutputFolderEmpty << "" << 0;
    QTest::newRow("cut: no source") << 1 << true << 0 << QStringList {} << err << BatchTexts::NoSourceChosen << "" << 0;
    QTest::newRow("cut: no frame") << 1 << true << 0 << QStringList { none } << err << BatchTexts::CutNoDuration << "" << 0;
    QTest::newRow("cut: done") << 1 << true << 0 << QStringList { cbr } << done << BatchTexts::CutDone
                               << "Cut_" + cbr << 1;
    QTest::newRow("size: empty folder") << 2 << false << 1 << QStringList { cbr } << err << BatchTexts::OutputFolderEmpty << "" << 0;
    QTest::newRow("size: 0 MB") << 2 << true << 0 << QStringList { cbr } << err << BatchTexts::SplitSizeZero << "" << 0;
    QTest::newRow("size: empty list") << 2 << true << 1 << QStringList {} << err << BatchTexts::ListEmpty << "" << 0;
    // With 1 MB per part, each source (24659 and 12538 bytes) fits one part, so two files are
    // written. Only the MPEG-2 part's name is checked for existence.
    QTest::newRow("size: done") << 2 << true << 1 << QStringList { cbr, mpeg2 } << done << BatchTexts::CutDone
                                << "1__" + mpeg2 << 2;
    QTest::newRow("time: nothing added") << 3 << true << 1 << QStringList {} << err << BatchTexts::ListEmpty << "" << 0;
    QTest::newRow("time: empty folder") << 3 << false << 1 << QStringList { cbr } << err << BatchTexts::OutputFolderEmpty << "" << 0;
    QTest::newRow("time: 0 seconds") << 3 << true << 0 << QStringList { cbr } << err << BatchTexts::SplitTimeZero << "" << 0;
    QTest::newRow("time: reference without time") << 3 << true << 1 << QStringList { cbr, none } << err
                                                   << BatchTexts::SplitNoReferenceDuration << "" << 0;
    // 1 s of the 1.54 s reference is all its 24659 bytes: one part.
    QTest::newRow("time: done") << 3 << true << 1 << QStringList { cbr } << done << BatchTexts::CutDone
                                << "1__" + cbr << 1;
    QTest::newRow("merge: empty folder") << 4 << false << 0 << QStringList { cbr } << err << BatchTexts::MergeFolderEmpty << "" << 0;
    QTest::newRow("merge: empty list") << 4 << true << 0 << QStringList {} << err << BatchTexts::ListEmpty << "" << 0;
    // A merge of two sources still writes one file, merge.mp3.
    QTest::newRow("merge: done") << 4 << true << 0 << QStringList { cbr, mpeg2 } << done << BatchTexts::MergeDone
                                 << "merge.mp3" << 1;
}

void TestBatchWindow::operationMessages()
{
    QFETCH(int, page);
    QFETCH(bool, folder);
    QFETCH(int, count);
    QFETCH(QStringList, files);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, output);
    QFETCH(int, written);

    QTemporaryDir dir;
    QStringList paths;
    for (const QString &f : files) {
        // noframe.mp3 is not copied from a fixture. It is made of 3000 'x' bytes so it has no
        // frames; every other name is copied from the fixtures.
        paths << (f == QLatin1String("noframe.mp3") ? Put(dir, f, QByteArray(3000, 'x'))
                                                    : PutFixture(dir, qPrintable(f)));
    }
    // An empty out leaves the folder box empty. The out folder is created anyway, so the check at
    // the end can list it.
    const QString out = folder ? dir.filePath(QStringLiteral("out")) : QString();
    QDir().mkpath(dir.filePath(QStringLiteral("out")));

    CBatchCutterDlg dlg;
    dlg.show();
    // Tabs are indexed from 0, while the page column counts from 1.
    QWidget *p = dlg.Tabs()->Page(page - 1);
    dlg.Tabs()->setCurrentIndex(page - 1);
    int run = 0;
    switch (page) {
    case 1:
        // With no files the cut page keeps no source, which gives the NoSourceChosen row.
        if (!paths.isEmpty())
            dlg.CutRangePage()->SetSource(paths.first());
        Ctl<QLineEdit>(p, IDC_CUT_FOLDER)->setText(out);
        // Every cut row ends at one second, so "cut: done" writes a one-second file.
        Ctl<QLineEdit>(p, IDC_CUT_END)->setText(QStringLiteral("00:00:01.00"));
        run = IDC_CUT_RUN;
        break;
    case 2:
        dlg.SplitBySizePage()->AddFiles(paths);
        Ctl<QLineEdit>(p, IDC_SIZE_FOLDER)->setText(out);
        Ctl<QSpinBox>(p, IDC_SIZE_SPIN)->setValue(count);
        run = IDC_SIZE_RUN;
        break;
    case 3:
        dlg.SplitByTimePage()->AddFiles(paths);
        Ctl<QLineEdit>(p, IDC_TIME_FOLDER)->setText(out);
        Ctl<QSpinBox>(p, IDC_TIME_SPIN)->setValue(count);
        run = IDC_TIME_RUN;
        break;
    default:
        dlg.MergePage()->AddFiles(paths);
        Ctl<QLineEdit>(p, IDC_MERGE_FOLDER)->setText(out);
        run = IDC_MERGE_RUN;
        break;
    }
    ModalCatcher catcher;
    // The run button's message is the only box shown, and the catcher records it.
    Click(p, run);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, caption);
    // A done box has three lines: the message, FilesWritten filled in with written, and the
    // folder. For example, "merge: done" gives MergeDone, the count 1, then <temp>/out.
    const QString expected = caption == BatchTexts::CaptionDone
        ? text + '\n' + QString::fromUtf8(BatchTexts::FilesWritten).arg(written) + '\n' + out
        : text;
    QCOMPARE(catcher.boxes[0].text, expected);
    QCOMPARE(catcher.boxes[0].icon, caption == BatchTexts::CaptionError ? QMessageBox::Critical : QMessageBox::Information);
    // The box must have an owner window.
    QVERIFY(!catcher.boxes[0].ownerless);
    QCOMPARE(catcher.boxes[0].okText, QStringLiteral("确定"));
    // Done rows check for the named output, and error rows check that out holds no files. Any
    // other row checks no file at all.
    if (!output.isEmpty())
        QVERIFY2(QFile::exists(dir.filePath("out/" + output)), qPrintable(output));
    else if (caption == BatchTexts::CaptionError)
        QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 0);
}

void TestBatchWindow::splitByTimeReferenceRule()
{
    // The part size comes from the file added last, even after its row was removed, and serves
    // every file of the list: 1 s of the MPEG-2 file (12538 bytes, 1.56 s) is 12538 bytes, which
    // cuts the 44.1 kHz file (24659 bytes) into 16384 (four blocks) + 8275.
    QTemporaryDir dir;
    const QString cbr = PutFixture(dir, "mpeg1_44k_cbr128_stereo.mp3");
    const QString mpeg2 = PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    CBatchCutterDlg dlg;
    dlg.show();
    CSplitByTimePage *page = dlg.SplitByTimePage();
    dlg.Tabs()->setCurrentIndex(2);
    page->AddFiles({ cbr, mpeg2 });
    // The reference is the MPEG-2 file because it was added last.
    QCOMPARE(page->ReferencePath(), mpeg2);
    // The length is measured asynchronously, hence QTRY; ReferenceSeconds holds whole seconds, 1
    // for this 1.56 s file.
    QTRY_COMPARE(page->ReferenceSeconds(), 1u);
    auto *list = Ctl<QTreeWidget>(page, IDC_FILE_LIST);
    // Row 1 is the MPEG-2 file: 12538 bytes show as 0.01 MB.
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("0.01 MB"));
    QTRY_COMPARE(list->topLevelItem(1)->text(2), QStringLiteral("00:00:01"));
    list->topLevelItem(1)->setSelected(true);
    ModalCatcher catcher;
    // Removing a selected row shows no box. The one box counted later is the done message.
    Click(page, IDC_TIME_REMOVE);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(page->ReferencePath(), mpeg2);

    Ctl<QLineEdit>(page, IDC_TIME_FOLDER)->setText(dir.filePath(QStringLiteral("parts")));
    Ctl<QSpinBox>(page, IDC_TIME_SPIN)->setValue(1);
    Click(page, IDC_TIME_RUN);
    // One second of the 12538-byte reference, applied to a 1-second setting, gives a 12538-byte
    // part size.
    QCOMPARE(page->LastPartSize(), 12538ull);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(catcher.boxes[0].text.startsWith(QString(BatchTexts::CutDone) + '\n'));
    const QString name = QStringLiteral("__mpeg1_44k_cbr128_stereo.mp3");
    // The two parts add up to the whole source: 16384 + 8275 = 24659 bytes.
    QCOMPARE(QFileInfo(dir.filePath("parts/1" + name)).size(), 16384);
    QCOMPARE(QFileInfo(dir.filePath("parts/2" + name)).size(), 8275);
    QVERIFY(!QFile::exists(dir.filePath("parts/3" + name)));
    // The removed MPEG-2 row is not split, even though it is still the reference.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("parts/1__mpeg2_22k_cbr64_mono.mp3"))));
    auto *progress = Ctl<QProgressBar>(page, IDC_TIME_PROGRESS);
    // The bar counts files: one file in the list, one finished.
    QCOMPARE(progress->maximum(), 1);
    QCOMPARE(progress->value(), 1);
}

void TestBatchWindow::removeRows()
{
    QTemporaryDir dir;
    const QString a = PutFixture(dir, "mpeg1_44k_cbr128_stereo.mp3");
    const QString b = PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    const QString c = PutFixture(dir, "mpeg25_8k_cbr8_mono.mp3");
    CBatchCutterDlg dlg;
    dlg.show();
    dlg.Tabs()->setCurrentIndex(1);
    CSplitBySizePage *page = dlg.SplitBySizePage();
    auto *list = Ctl<QTreeWidget>(page, IDC_FILE_LIST);
    ModalCatcher catcher;

    // Remove with no row selected gives an error box.
    Click(page, IDC_SIZE_REMOVE);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, QString(BatchTexts::NoRowSelected));
    QCOMPARE(catcher.boxes[0].title, QString(BatchTexts::CaptionError));

    // The same file may be listed twice; rows 1 and 3 go, the rest keeps its order.
    page->AddFiles({ a, b, a, c, b });
    // 24659 bytes show as 0.02 MB.
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("0.02 MB"));
    // Lengths arrive later than sizes, hence QTRY; row 3 holds c, the 3 s file.
    QTRY_COMPARE(list->topLevelItem(3)->text(2), QStringLiteral("00:00:03"));
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(3)->setSelected(true);
    Click(page, IDC_SIZE_REMOVE);
    // Removing a selection adds no box.
    QCOMPARE(catcher.boxes.size(), 1);
    QStringList left;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        left << list->topLevelItem(i)->text(0);
    // Removing rows 1 (b) and 3 (c) from a, b, a, c, b leaves a, a, b.
    QCOMPARE(left, QStringList({ a, a, b }));
    // Rows added after removals are appended at the end.
    page->AddFiles({ c });
    QCOMPARE(list->topLevelItem(3)->text(0), c);
    // Header columns: at the default size every column shows whole, the path column taking
    // what the others leave.
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("路径"));
    // The fixed columns take 100 + 80 = 180 pixels, and the path column must fit in what the
    // viewport leaves.
    QCOMPARE(list->columnWidth(1), 100);
    QCOMPARE(list->columnWidth(2), 80);
    QTRY_VERIFY(list->columnWidth(0) > 150);
    QVERIFY(list->columnWidth(0) + 180 <= list->viewport()->width());
}

void TestBatchWindow::moveRows()
{
    QTemporaryDir dir;
    const QString a = PutFixture(dir, "mpeg1_44k_cbr128_stereo.mp3");
    const QString b = PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    const QString c = PutFixture(dir, "mpeg25_8k_cbr8_mono.mp3");
    CBatchCutterDlg dlg;
    dlg.show();
    dlg.Tabs()->setCurrentIndex(3);
    CMergePage *page = dlg.MergePage();
    page->AddFiles({ a, b, c });
    auto *list = Ctl<QTreeWidget>(page, IDC_FILE_LIST);
    QCOMPARE(list->columnCount(), 2);
    // The merge list has two columns, the second fixed at 125 pixels, and the path column must fit
    // beside it.
    QCOMPARE(list->columnWidth(1), 125);
    QTRY_VERIFY(list->columnWidth(0) > 150);
    QVERIFY(list->columnWidth(0) + 125 <= list->viewport()->width());
    // The first six characters of each file name are enough to tell mpeg1_, mpeg2_ and mpeg25
    // apart.
    const auto order = [list] {
        QStringList o;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            o << QFileInfo(list->topLevelItem(i)->text(0)).fileName().left(6);
        return o.join(QLatin1Char(','));
    };
    ModalCatcher catcher;
    // Nothing chosen: nothing happens.
    Click(page, IDC_MERGE_UP);
    Click(page, IDC_MERGE_DOWN);
    QCOMPARE(catcher.boxes.size(), 0);
    QCOMPARE(page->ChosenRow(), -1);

    // Choosing row 0 by a click in the viewport sets ChosenRow.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    QCOMPARE(page->ChosenRow(), 0);
    // Up from row 0 shows a warning box titled with the program name and leaves the order
    // unchanged.
    Click(page, IDC_MERGE_UP);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, QString(BatchTexts::AlreadyFirstRow));
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Tamsor"));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(order(), QStringLiteral("mpeg1_,mpeg2_,mpeg25"));

    // The choice moves with the row: row 1 becomes selected and current, and focus returns to the
    // list, so the next click moves the same file again.
    Click(page, IDC_MERGE_DOWN);
    QCOMPARE(order(), QStringLiteral("mpeg2_,mpeg1_,mpeg25"));
    QCOMPARE(page->ChosenRow(), 1);
    QVERIFY(list->topLevelItem(1)->isSelected());
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    QCOMPARE(dlg.focusWidget(), list);
    Click(page, IDC_MERGE_DOWN);
    QCOMPARE(order(), QStringLiteral("mpeg2_,mpeg25,mpeg1_"));
    // Down from the last row shows AlreadyLastRow and leaves the order unchanged.
    Click(page, IDC_MERGE_DOWN);
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes[1].text, QString(BatchTexts::AlreadyLastRow));
    QCOMPARE(order(), QStringLiteral("mpeg2_,mpeg25,mpeg1_"));
    Click(page, IDC_MERGE_UP);
    QCOMPARE(order(), QStringLiteral("mpeg2_,mpeg1_,mpeg25"));

    // The merge follows the list order.
    Ctl<QLineEdit>(page, IDC_MERGE_FOLDER)->setText(dir.path());
    // The merge writes dir/merge.mp3 after the moves, in the order mpeg2, mpeg1, mpeg25.
    Click(page, IDC_MERGE_RUN);
    QVERIFY(catcher.boxes.last().text.startsWith(QString(BatchTexts::MergeDone) + '\n'));
    QFile fa(a), fb(b), fc(c), merged(dir.filePath(QStringLiteral("merge.mp3")));
    QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fc.open(QIODevice::ReadOnly));
    QVERIFY(merged.open(QIODevice::ReadOnly));
    // merge.mp3 must equal the sources' bytes joined in list order: b, then a, then c.
    QCOMPARE(merged.readAll(), fb.readAll() + fa.readAll() + fc.readAll());
}

void TestBatchWindow::upDownWrap()
{
    CBatchCutterDlg dlg;
    dlg.show();
    const QList<QPair<QWidget *, QPair<int, int>>> spins {
        { dlg.SplitBySizePage(), { IDC_SIZE_SPIN, IDC_SIZE_COUNT } },
        { dlg.SplitByTimePage(), { IDC_TIME_SPIN, IDC_TIME_COUNT } },
    };
    // Maxima line up with spins: 1000 for the size page, 100 for the time page.
    const QList<int> maxima { 1000, 100 };
    for (int i = 0; i < spins.size(); ++i) {
        dlg.Tabs()->setCurrentIndex(i + 1);
        auto *spin = Ctl<QSpinBox>(spins[i].first, spins[i].second.first);
        auto *box = Ctl<QLineEdit>(spins[i].first, spins[i].second.second);
        spin->setValue(0);   // the value stored by the tests before
        QCOMPARE(box->text(), QStringLiteral("0"));
        // Stepping below 0 wraps to the maximum, and stepping above it wraps to 0. The line edit
        // follows each value.
        spin->stepBy(-1);
        QCOMPARE(spin->value(), maxima[i]);
        QCOMPARE(box->text(), QString::number(maxima[i]));
        spin->stepBy(1);
        QCOMPARE(box->text(), QStringLiteral("0"));
        spin->stepBy(3);
        QCOMPARE(box->text(), QStringLiteral("3"));
    }
}

void TestBatchWindow::addFilesThroughChooser()
{
    // The add buttons and the folder buttons use Qt's own choosers.
    QTemporaryDir dir;
    PutFixture(dir, "mpeg1_44k_cbr128_stereo.mp3");
    PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    QDir().mkpath(dir.filePath(QStringLiteral("target")));
    CBatchCutterDlg dlg;
    dlg.show();
    ModalCatcher catcher;
    QString title;
    // Directory choosers get the target folder. File choosers get two quoted names, the MPEG-2 one
    // first.
    catcher.fileHandler = [&](QFileDialog *d) {
        title = d->windowTitle();
        if (d->fileMode() == QFileDialog::Directory)
            ModalCatcher::Choose(d, dir.path(), dir.filePath(QStringLiteral("target")));
        else
            ModalCatcher::Choose(d, dir.path(), QStringLiteral("\"mpeg2_22k_cbr64_mono.mp3\" \"mpeg1_44k_cbr128_stereo.mp3\""));
    };
    dlg.Tabs()->setCurrentIndex(1);
    Click(dlg.SplitBySizePage(), IDC_SIZE_ADD);
    auto *list = Ctl<QTreeWidget>(dlg.SplitBySizePage(), IDC_FILE_LIST);
    // Rows come in the order the names were given to the chooser, so the MPEG-2 file is row 0.
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), dir.filePath(QStringLiteral("mpeg2_22k_cbr64_mono.mp3")));
    Click(dlg.SplitBySizePage(), IDC_SIZE_BROWSE);
    // title holds the last chooser's title, here the folder chooser's.
    QCOMPARE(title, QStringLiteral("选择目标文件夹"));
    QCOMPARE(Ctl<QLineEdit>(dlg.SplitBySizePage(), IDC_SIZE_FOLDER)->text(), dir.filePath(QStringLiteral("target")));

    // A cancelled chooser changes nothing.
    catcher.fileHandler = nullptr;
    dlg.Tabs()->setCurrentIndex(3);
    const QString folder = Ctl<QLineEdit>(dlg.MergePage(), IDC_MERGE_FOLDER)->text();
    Click(dlg.MergePage(), IDC_MERGE_BROWSE);
    Click(dlg.MergePage(), IDC_MERGE_ADD);
    QCOMPARE(Ctl<QLineEdit>(dlg.MergePage(), IDC_MERGE_FOLDER)->text(), folder);
    QCOMPARE(Ctl<QTreeWidget>(dlg.MergePage(), IDC_FILE_LIST)->topLevelItemCount(), 0);
    // Four choosers in all were recorded: two on the size page and two on the merge page.
    QCOMPARE(catcher.dialogs.size(), 4);
}

void TestBatchWindow::previewStateRules()
{
    QTemporaryDir dir;
    PutFixture(dir, "mpeg1_44k_cbr128_stereo.mp3");
    const QString mpeg2 = PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    const QString none = Put(dir, QStringLiteral("none.mp3"), QByteArray(2000, 'x'));
    CBatchCutterDlg dlg;
    dlg.show();
    CCutRangePage *page = dlg.CutRangePage();
    auto *play = Ctl<QPushButton>(page, IDC_CUT_PLAY);
    auto *pause = Ctl<QPushButton>(page, IDC_CUT_PAUSE);
    auto *stop = Ctl<QPushButton>(page, IDC_CUT_STOP);
    auto *slider = Ctl<QSlider>(page, IDC_CUT_SLIDER);
    auto *start = Ctl<QLineEdit>(page, IDC_CUT_START);
    // Play, Pause, Stop and the slider as 0 or 1, for example "0111" while playing.
    const auto states = [&] {
        return QString("%1%2%3%4").arg(play->isEnabled()).arg(pause->isEnabled()).arg(stop->isEnabled()).arg(slider->isEnabled());
    };
    // No source: every player control is off; the time boxes hold the start value.
    QCOMPARE(states(), QStringLiteral("0000"));
    QCOMPARE(start->text(), QStringLiteral("00:00:00.00"));
    QCOMPARE(Ctl<QLineEdit>(page, IDC_CUT_END)->text(), QStringLiteral("00:00:00.00"));
    // The time text never shows a placeholder word.
    QCOMPARE(Ctl<QLabel>(page, IDC_CUT_TIME)->text(), QStringLiteral("00:00:00.00"));

    ModalCatcher catcher;
    catcher.fileHandler = [&](QFileDialog *d) {
        ModalCatcher::Choose(d, dir.path(), QStringLiteral("mpeg1_44k_cbr128_stereo.mp3"));
    };
    Click(page, IDC_CUT_BROWSE_SOURCE);
    QCOMPARE(Ctl<QLineEdit>(page, IDC_CUT_SOURCE)->text(), dir.filePath(QStringLiteral("mpeg1_44k_cbr128_stereo.mp3")));
    // Checked before the length is measured: only Play is on.
    QCOMPARE(states(), QStringLiteral("1000"));
    QTRY_VERIFY(!page->Measuring());
    // Duration is in hundredths of a second: 1.54 s gives 154, which also becomes the slider
    // maximum.
    QCOMPARE(page->Duration(), 154u);
    QCOMPARE(slider->maximum(), 154);
    QCOMPARE(slider->minimum(), 0);
    QVERIFY(page->Player());

    // Before anything played, the start takes 00:00:00.00.
    start->setText(QStringLiteral("00:00:09.99"));
    Click(page, IDC_CUT_TAKE_START);
    QCOMPARE(start->text(), QStringLiteral("00:00:00.00"));

    // Playing needs a sound device (scripts/with-pulse.sh); without one Play is refused.
    if (!CWaveOut::DeviceAvailable()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("no sound output device (run the tests inside scripts/with-pulse.sh)");
        QSKIP("no sound output device: the playing states are not checked");
    }
    Click(page, IDC_CUT_PLAY);     // playing
    QCOMPARE(states(), QStringLiteral("0111"));
    QVERIFY(page->TimerRunning());
    Click(page, IDC_CUT_PAUSE);    // paused
    QCOMPARE(states(), QStringLiteral("1110"));
    QVERIFY(page->IsPaused() && !page->TimerRunning());
    // After Pause, Stop turns Pause off and the slider on, while IsPaused stays true. The next
    // Play resumes and clears it.
    Click(page, IDC_CUT_STOP);     // stopped (Pause off), still flagged as paused
    QCOMPARE(states(), QStringLiteral("1001"));
    QVERIFY(page->IsPaused() && !page->TimerRunning());
    QCOMPARE(slider->value(), 0);
    Click(page, IDC_CUT_PLAY);     // resume, then play
    QVERIFY(!page->IsPaused() && page->TimerRunning());
    QCOMPARE(states(), QStringLiteral("0111"));

    // Another source while playing: a new player, and the page stopped at its start.
    page->SetSource(mpeg2);
    QCOMPARE(states(), QStringLiteral("1001"));
    QVERIFY(!page->TimerRunning());
    // The MPEG-2 file is 1.56 s, so the slider range becomes 0 to 156 once it is measured.
    QTRY_COMPARE(slider->maximum(), 156);

    // A source without frames: slider range 0 to 0 and the cut is refused.
    page->SetSource(none);
    // none.mp3 is 2000 'x' bytes with no frames.
    QTRY_COMPARE(slider->maximum(), 0);
    QCOMPARE(page->Duration(), 0u);
    Ctl<QLineEdit>(page, IDC_CUT_FOLDER)->setText(dir.path());
    // The cut is refused with CutNoDuration and no Cut_none.mp3 is written.
    Click(page, IDC_CUT_RUN);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, QString(BatchTexts::CutNoDuration));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Cut_none.mp3"))));
}

void TestBatchWindow::screenshots()
{
    // Pictures of every page for checking by eye: TAMSOR_SCREENSHOT_DIR=folder.
    const QString out = qEnvironmentVariable("TAMSOR_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("set TAMSOR_SCREENSHOT_DIR to write screenshots");
    QTemporaryDir dir;
    const QString a = PutFixture(dir, "mpeg1_44k_cbr128_stereo.mp3");
    const QString b = PutFixture(dir, "mpeg2_22k_cbr64_mono.mp3");
    const QString c = PutFixture(dir, "mpeg25_8k_cbr8_mono.mp3");
    CBatchCutterDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.CutRangePage()->SetSource(a);
    Ctl<QLineEdit>(dlg.CutRangePage(), IDC_CUT_FOLDER)->setText(dir.path());
    Ctl<QLineEdit>(dlg.CutRangePage(), IDC_CUT_END)->setText(QStringLiteral("00:00:01.20"));
    dlg.SplitBySizePage()->AddFiles({ a, b, c });
    Ctl<QSpinBox>(dlg.SplitBySizePage(), IDC_SIZE_SPIN)->setValue(1000);
    Ctl<QLineEdit>(dlg.SplitBySizePage(), IDC_SIZE_FOLDER)->setText(dir.path());
    dlg.SplitByTimePage()->AddFiles({ c, a });
    Ctl<QSpinBox>(dlg.SplitByTimePage(), IDC_TIME_SPIN)->setValue(30);
    dlg.MergePage()->AddFiles({ a, b, c });
    Ctl<QLineEdit>(dlg.MergePage(), IDC_MERGE_FOLDER)->setText(dir.path());
    // The pictures show measured lengths.
    QTRY_VERIFY(!dlg.CutRangePage()->Measuring());
    for (QWidget *p : { static_cast<QWidget *>(dlg.SplitBySizePage()), static_cast<QWidget *>(dlg.SplitByTimePage()) }) {
        // Waits until neither list shows the kPending text in its length column (column 2).
        QTRY_VERIFY(Ctl<QTreeWidget>(p, IDC_FILE_LIST)
                        ->findItems(QString::fromUtf8(CFileMeasurer::kPending), Qt::MatchExactly, 2).isEmpty());
    }
    for (int i = 0; i < 4; ++i) {
        dlg.Tabs()->setCurrentIndex(i);
        QTest::qWait(50);
        // Saves tamsor-page1.png to tamsor-page4.png, one for each tab.
        QVERIFY(dlg.grab().save(QStringLiteral("%1/tamsor-page%2.png").arg(out).arg(i + 1)));
    }
    // The replace question and the done report with its folder button.
    {
        ModalCatcher catcher;
        // Saves every box. A replace question has its first button clicked and is the only case
        // the handler returns true for.
        catcher.boxHandler = [&out](QMessageBox *box) {
            const bool question = box->windowTitle() == QString::fromUtf8(BatchTexts::CaptionReplace);
            box->grab().save(out + (question ? QStringLiteral("/tamsor-replace.png") : QStringLiteral("/tamsor-done.png")));
            if (question)
                box->buttons().constFirst()->click();
            return question;
        };
        dlg.Tabs()->setCurrentIndex(3);
        // The first run writes merge.mp3 and reports done. The second finds it, asks to replace,
        // then reports done: three boxes in all.
        Click(dlg.MergePage(), IDC_MERGE_RUN);
        Click(dlg.MergePage(), IDC_MERGE_RUN);
        QCOMPARE(catcher.boxes.size(), 3);
    }
    // The window grown beyond its default size: the lists grow with it.
    dlg.resize(dlg.size() + QSize(240, 120));
    dlg.Tabs()->setCurrentIndex(1);
    QVERIFY(dlg.grab().save(out + QStringLiteral("/tamsor-grown.png")));
    CWelcomeDlg welcome;
    welcome.show();
    QVERIFY(QTest::qWaitForWindowExposed(&welcome));
    QVERIFY(welcome.grab().save(out + QStringLiteral("/tamsor-welcome.png")));
}

int main(int argc, char *argv[])
{
    // Qt's file dialogs remember their last folder in the user's configuration; a folder of
    // its own keeps what other programs left there (a slow or blocking folder) out of the test.
    QTemporaryDir config;
    // Set before QApplication is constructed, so Qt's settings and file dialogs use the temporary
    // folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    // These tests hold the proportional engine; the frame-accurate mode has tst_BatchFrameMode.
    CBatchSettings().SetFrameAccurate(false);
    TestBatchWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int status = QTest::qExec(&test, argc, argv);
    // Ends without the exit handlers: Qt Multimedia's sound engine (used by the preview player)
    // is a global whose teardown at exit races libpulse's own thread and can abort the process
    // after every test has passed.
    config.remove();
    // _Exit runs no destructors and flushes no stdio, which is why the config folder is removed by
    // hand above and every C stream is flushed here.
    std::fflush(nullptr);
    std::_Exit(status);
}

#include "tst_BatchWindow.moc"
