// SPDX-License-Identifier: GPL-3.0-or-later
// The help window on real pages: title from the page, links followed by a real click, back and
// forward, find with wrap-around, outside links handed to the opener (and a message when it
// fails), missing pages named in a message. Also both programs' help sets (every page titled,
// every local link resolving) and Tamsor's file arguments on the page shown.
#include "CBatchCutterApp.h"
#include "CBatchCutterDlg.h"
#include "CCutRangePage.h"
#include "CHelpWindow.h"
#include "CMergePage.h"
#include "CPageTabCtrl.h"
#include "CSplitBySizePage.h"
#include "resource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {
// The index covers each kind of link the window handles: a local page, a local page with an
// anchor, two outside addresses, and a page that is never written.
const char kIndex[] =
    "<html><head><title>目录</title></head><body>\n"
    "<h1>目录</h1>\n"
    "<p><a href='page2.html'>第二页</a></p>\n"
    "<p><a href='page2.html#end'>第二页末尾</a></p>\n"
    "<p><a href='https://example.invalid/help'>网站</a> <a href='mailto:help@example.invalid'>来信</a></p>\n"
    "<p><a href='gone.html'>不存在的页</a></p>\n"
    "</body></html>\n";
// The search word appears twice on this page for findInPage, and the 'end' anchor is the target of
// the index's second link.
const char kPage2[] =
    "<html><head><title>第二页</title></head><body>\n"
    "<h1>分割文件</h1><p>第一次切割。</p><p>第二次切割。</p>\n"
    "<p><a name='end'></a><a href='index.html'>返回目录</a></p>\n"
    "</body></html>\n";

bool Write(const QString &path, const char *text)
{
    // Returns false when the file cannot be opened or nothing is written.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) > 0;
}

// The first link whose address is `href`, clicked with the mouse where the browser shows it.
bool ClickLink(QTextBrowser *browser, const QString &href)
{
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only the first fragment with exactly this href is clicked; the function returns
            // false when no fragment matches.
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // Aiming at the fragment's middle keeps the click away from its edges, where the
            // neighbouring text begins.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->ensureCursorVisible();
            // cursorRect is in viewport coordinates, so the click is sent to the viewport rather
            // than to the browser.
            const QPoint at = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
    }
    return false;
}

// Every local link of the page shown, resolved against it.
QList<QUrl> LocalLinks(QTextBrowser *browser)
{
    QList<QUrl> links;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (href.isEmpty())
                continue;
            // Relative hrefs resolve against the page shown, so page2.html becomes a file URL
            // beside it, while http and mailto addresses fail isLocalFile and are dropped. A link
            // spread over several fragments is listed once per fragment.
            const QUrl url = browser->source().resolved(QUrl(href));
            if (url.isLocalFile())
                links.append(url);
        }
    }
    return links;
}

// Answers the next message box (polled, since it sits in exec()) and keeps its text.
std::shared_ptr<QString> AnswerNextMessage(QObject *scope)
{
    // The text is shared because the lambda, which outlives this call, fills it in and the caller
    // reads it afterwards.
    auto text = std::make_shared<QString>();
    // The timer is parented to scope, so a timer that never sees a box is deleted along with
    // scope.
    auto *timer = new QTimer(scope);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        // The timer keeps firing inside the box's own event loop, so it finds the box while the
        // code that opened it is still blocked. It stores the text as "title|text", the form the
        // tests compare against.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *text = box->windowTitle() + QLatin1Char('|') + box->text();
            timer->stop();
            timer->deleteLater();
            box->accept();
        }
    });
    timer->start(10);
    return text;
}
}

class TestHelpWindow final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_index;

private Q_SLOTS:
    // Both pages go in one folder so their relative links resolve to each other; gone.html is
    // never written.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_index = m_dir.filePath(QStringLiteral("index.html"));
        QVERIFY(Write(m_index, kIndex));
        QVERIFY(Write(m_dir.filePath(QStringLiteral("page2.html")), kPage2));
    }

    void navigation()
    {
        CHelpWindow help;
        help.show();
        // Clicks land by position, so the window has to be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QVERIFY(help.OpenPage(m_index));
        QCOMPARE(help.windowTitle(), QStringLiteral("目录"));
        QVERIFY(!help.BackButton()->isEnabled());
        QVERIFY(!help.ForwardButton()->isEnabled());

        QVERIFY(ClickLink(help.Browser(), QStringLiteral("page2.html")));
        // The title is polled until the clicked link's page has loaded.
        QTRY_COMPARE(help.windowTitle(), QStringLiteral("第二页"));
        QVERIFY(help.BackButton()->isEnabled());
        QTest::mouseClick(help.BackButton(), Qt::LeftButton);
        QCOMPARE(help.windowTitle(), QStringLiteral("目录"));
        QVERIFY(help.ForwardButton()->isEnabled());
        QTest::mouseClick(help.ForwardButton(), Qt::LeftButton);
        QCOMPARE(help.windowTitle(), QStringLiteral("第二页"));
        QVERIFY(!help.ForwardButton()->isEnabled());
        // Alt+Left in the browser goes back, just as the back button does.
        QTest::keyClick(help.Browser(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(help.windowTitle(), QStringLiteral("目录"));

        // A link into a page opens that page.
        QVERIFY(ClickLink(help.Browser(), QStringLiteral("page2.html#end")));
        QTRY_COMPARE(help.Browser()->source().fileName(), QStringLiteral("page2.html"));
        QCOMPARE(help.Browser()->source().fragment(), QStringLiteral("end"));
    }

    void findInPage()
    {
        CHelpWindow help;
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QVERIFY(help.OpenPage(m_dir.filePath(QStringLiteral("page2.html"))));
        const QString text = help.Browser()->toPlainText();
        // The positions come from the plain text, the same coordinates that selectionStart
        // reports.
        const int first = int(text.indexOf(QStringLiteral("切割")));
        const int second = int(text.indexOf(QStringLiteral("切割"), first + 1));
        QVERIFY(first >= 0 && second > first);

        // Ctrl+F on the window moves the focus to the find box.
        QTest::keyClick(&help, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(help.FindBox()->hasFocus());
        help.FindBox()->insert(QStringLiteral("切割"));
        QTest::keyClick(help.FindBox(), Qt::Key_Return);
        QCOMPARE(help.Browser()->textCursor().selectedText(), QStringLiteral("切割"));
        QCOMPARE(help.Browser()->textCursor().selectionStart(), first);
        QTest::mouseClick(help.FindNextButton(), Qt::LeftButton);
        QCOMPARE(help.Browser()->textCursor().selectionStart(), second);
        // Past the last place the search starts again at the top, and the other way round.
        QTest::mouseClick(help.FindNextButton(), Qt::LeftButton);
        QCOMPARE(help.Browser()->textCursor().selectionStart(), first);
        QTest::mouseClick(help.FindPreviousButton(), Qt::LeftButton);
        QCOMPARE(help.Browser()->textCursor().selectionStart(), second);
        QVERIFY(help.FindStatus()->text().isEmpty());

        help.FindBox()->setText(QStringLiteral("不存在的词"));
        // A failed find returns false and reports the failure in the status label.
        QVERIFY(!help.Find(false));
        QCOMPARE(help.FindStatus()->text(), QStringLiteral("未找到"));
        // The last match stays selected.
        QCOMPARE(help.Browser()->textCursor().selectionStart(), second);
    }

    void outsideLinks()
    {
        CHelpWindow help;
        QList<QUrl> opened;
        bool canOpen = true;
        // The opener records each address and answers with canOpen, which the test later sets to
        // false to make opening fail.
        help.SetExternalOpener([&](const QUrl &url) {
            opened.append(url);
            return canOpen;
        });
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QVERIFY(help.OpenPage(m_index));

        QVERIFY(ClickLink(help.Browser(), QStringLiteral("https://example.invalid/help")));
        QVERIFY(ClickLink(help.Browser(), QStringLiteral("mailto:help@example.invalid")));
        QCOMPARE(opened, QList<QUrl>({ QUrl("https://example.invalid/help"),
                                       QUrl("mailto:help@example.invalid") }));
        // Outside links never replace the page shown.
        QCOMPARE(help.Browser()->source(), QUrl::fromLocalFile(m_index));

        // No browser: the user is told which address could not be opened.
        canOpen = false;
        // The handler is armed before the click, because the message box blocks inside ClickLink
        // until the timer answers it.
        auto message = AnswerNextMessage(&help);
        QVERIFY(ClickLink(help.Browser(), QStringLiteral("https://example.invalid/help")));
        QVERIFY(message->startsWith(QStringLiteral("错误|")));
        QVERIFY(message->contains(QStringLiteral("https://example.invalid/help")));
        QCOMPARE(help.Browser()->source(), QUrl::fromLocalFile(m_index));

        // A link to a page that is not there names the file and stays on the page.
        message = AnswerNextMessage(&help);
        QVERIFY(ClickLink(help.Browser(), QStringLiteral("gone.html")));
        QCOMPARE(*message, QStringLiteral("错误|")
                               + CHelpWindow::MissingPageText(m_dir.filePath(QStringLiteral("gone.html"))));
        QCOMPARE(help.Browser()->source(), QUrl::fromLocalFile(m_index));
    }

    void showHelpReusesTheWindowAndNamesMissingPages()
    {
        QWidget owner;
        owner.show();
        // ShowHelp returns the window it shows, or null when the page is missing, as checked
        // below.
        CHelpWindow *first = CHelpWindow::ShowHelp(&owner, m_index);
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        CHelpWindow *again = CHelpWindow::ShowHelp(&owner, m_dir.filePath(QStringLiteral("page2.html")));
        // A second call for the same owner reuses the one window and loads the new page into it.
        QCOMPARE(again, first);
        QCOMPARE(owner.findChildren<CHelpWindow *>().size(), 1);
        QCOMPARE(first->windowTitle(), QStringLiteral("第二页"));

        const QString missing = m_dir.filePath(QStringLiteral("nowhere/index.html"));
        auto message = AnswerNextMessage(&owner);
        QVERIFY(!CHelpWindow::ShowHelp(&owner, missing));
        QCOMPARE(*message, QStringLiteral("错误|") + CHelpWindow::MissingPageText(missing));
        // The message shows the path with the platform's own separators.
        QVERIFY(message->contains(QDir::toNativeSeparators(missing)));
    }

    void programHelpPages_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("Quorvel") << QStringLiteral(QUORVEL_HELP_DIR);
        QTest::newRow("Tamsor") << QStringLiteral(TAMSOR_HELP_DIR);
    }

    void programHelpPages()
    {
        QFETCH(QString, folder);
        // With QDir::Files, only files matching *.html are listed, and each one is opened in turn
        // in the same window.
        const QStringList pages = QDir(folder).entryList({ QStringLiteral("*.html") }, QDir::Files);
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        CHelpWindow help;
        for (const QString &page : pages) {
            QVERIFY(help.OpenPage(QDir(folder).filePath(page)));
            // The title is trimmed so that whitespace alone does not count as a title.
            QVERIFY2(!help.Browser()->documentTitle().trimmed().isEmpty(), qPrintable(page));
            QCOMPARE(help.windowTitle(), help.Browser()->documentTitle().trimmed());
            // toLocalFile drops any fragment, so an anchored link is checked by the existence of
            // its page file.
            for (const QUrl &link : LocalLinks(help.Browser()))
                QVERIFY2(QFile::exists(link.toLocalFile()), qPrintable(page + " -> " + link.toString()));
            // The navigation line: links to the other pages, set apart from each other.
            const QTextBlock nav = help.Browser()->document()->begin();
            int links = 0;
            for (auto it = nav.begin(); !it.atEnd(); ++it)
                links += it.fragment().charFormat().isAnchor() ? 1 : 0;
            QVERIFY2(links >= 3, qPrintable(page + ": " + nav.text()));
            QVERIFY2(nav.text().contains(QStringLiteral(" · ")), qPrintable(page + ": " + nav.text()));
        }
    }

    // F1 anywhere in Tamsor's window opens its help.
    void tamsorF1OpensItsHelp()
    {
        CBatchCutterDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The key goes to the dialog itself when no widget has focus, so it always reaches the
        // window.
        QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_F1);
        // The help window is found as a child of the dialog, so that is where it has to be
        // created.
        QTRY_VERIFY(dialog.findChild<CHelpWindow *>());
        CHelpWindow *help = dialog.findChild<CHelpWindow *>();
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("Tamsor 帮助"));
    }

    void tamsorFileArguments()
    {
        const QString a = QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
        const QString b = QStringLiteral(FIXTURE_DIR "/mpeg1_32k_cbr128_stereo.mp3");
        CBatchCutterDlg dialog;
        // The cut page holds one source: the first file.
        CBatchCutterApp::AddFilesToCurrentPage(dialog, { a, b });
        // Widgets are looked up by object names formed from their resource IDs.
        auto *source = dialog.CutRangePage()->findChild<QLineEdit *>(QString::number(IDC_CUT_SOURCE));
        QVERIFY(source);
        QCOMPARE(source->text(), a);
        // A list page takes them all, in order.
        dialog.Tabs()->setCurrentWidget(dialog.MergePage());
        CBatchCutterApp::AddFilesToCurrentPage(dialog, { a, b });
        auto *list = dialog.MergePage()->findChild<QTreeWidget *>(QString::number(IDC_FILE_LIST));
        QVERIFY(list);
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), a);
        QCOMPARE(list->topLevelItem(1)->text(0), b);
        auto *sizeList = dialog.SplitBySizePage()->findChild<QTreeWidget *>(QString::number(IDC_FILE_LIST));
        // Only the current page receives the files; the size page's list, on another tab, stays
        // empty.
        QCOMPARE(sizeList->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
