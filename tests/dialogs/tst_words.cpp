// SPDX-License-Identifier: GPL-3.0-or-later
// The words of the windows of the waveform workspace, the output dialogs, the settings sheet
// and the help pages: one term for a cut point ("分割点"), no English words left, and help pages
// that describe the program as it is, with a key table the help window shows with its borders.
#include "CAllID3TagDlg.h"
#include "CGoToDlg.h"
#include "CHelpWindow.h"
#include "CInsertFormatStringDlg.h"
#include "CMergerDlg.h"
#include "CSaveBlockDlg.h"
#include "CSettingsDlg.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "CWorkspaceView.h"
#include "PanelTestFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

namespace {

// Terms that name a cut point other than "分割点".
const QRegularExpression kOtherTerms(QStringLiteral("切割点|剪切点|切点|标记"));
// Latin words that are names, units or key names rather than English.
const QStringList kAllowed = { "MP3", "mp3", "ID3", "id3", "kbps", "Wav", "wav", "WAV", "Wave",
                               "MPEG", "Hz", "KB", "Ctrl", "fr", "Tahoma" };

// Every text a user reads in `root` and its children: titles, labels, buttons, group boxes,
// tabs, list headers, tooltips.
QStringList TextsOf(QWidget *root)
{
    // The window's own title and tooltip come first, then the texts of its descendants;
    // findChildren searches recursively by default, so widgets inside group boxes, tabs and
    // layouts are reached too.
    QStringList texts { root->windowTitle(), root->toolTip() };
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Each widget's tooltip is taken whatever its class, while the casts below add only the
        // texts that class shows.
        texts << w->toolTip();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
        // Only the column headers of a tree are read, not the texts of its items.
        if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                texts << tree->headerItem()->text(i);
        }
    }
    // Widgets without a tooltip add empty strings; dropping them keeps the later non-empty check
    // in dialogs() meaningful.
    texts.removeAll(QString());
    return texts;
}

// The first text that uses another term or an English word, empty when none does.
QString FirstFault(const QStringList &texts)
{
    // A word is a Latin letter followed by at least one more letter or digit, so a lone
    // accelerator letter such as the "I" in "(&I)" never matches; the optional dot catches
    // abbreviations.
    static const QRegularExpression words(QStringLiteral("[A-Za-z][A-Za-z0-9]+\\.?"));
    for (const QString &text : texts) {
        // The term check runs before the word check, so a text is reported as soon as it holds
        // another term, whatever its Latin words.
        if (text.contains(kOtherTerms))
            return text;
        for (auto it = words.globalMatch(text); it.hasNext();) {
            QString word = it.next().captured();
            // A dotted word fails even when the word itself is allowed, e.g. "Hz." is rejected
            // although "Hz" passes.
            if (word.endsWith(u'.'))
                return text; // "No."
            if (!kAllowed.contains(word))
                return text;
        }
    }
    // The empty string means no fault; callers test isEmpty() and otherwise print the offending
    // text.
    return QString();
}

QString HelpPage(const QString &name)
{
    // QUORVEL_HELP_DIR is joined to "/" by literal concatenation at compile time; `name` is
    // appended unchecked.
    return QStringLiteral(QUORVEL_HELP_DIR "/") + name;
}

} // namespace

class TestWords final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogs_data();
    void dialogs();
    void waveContextMenu();
    void helpPages_data();
    void helpPages();
    void helpDescribesTheProgram_data();
    void helpDescribesTheProgram();
    void keyTableHasBordersInTheHelpWindow();
};

// Runs once before every other test function, so all dialogs built later already see the Chinese
// translation of Qt's standard texts.
void TestWords::initTestCase()
{
    // Qt's own buttons in Chinese, as the program shows them.
    static QTranslator qtbase;
    // The translator is static because installTranslator keeps only a pointer to it; a local one
    // would be destroyed while still installed.
    QVERIFY(qtbase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&qtbase);
}

void TestWords::dialogs_data()
{
    // The row's number selects the dialog in dialogs()' switch; the row names are only labels.
    QTest::addColumn<int>("which");
    QTest::newRow("MP3 合并") << 0;
    QTest::newRow("保存区块为") << 1;
    QTest::newRow("设置") << 2;
    QTest::newRow("转到") << 3;
    QTest::newRow("ID3 标签") << 4;
    QTest::newRow("插入信息") << 5;
}

void TestWords::dialogs()
{
    QFETCH(int, which);
    QTemporaryDir dir;
    CSettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    // The store and the synthetic file exist only because some of the dialog constructors take
    // them.
    auto file = PanelTestFile::Synthetic(300, [](int) { return 0; });
    std::unique_ptr<QWidget> dialog;
    switch (which) {
    case 0: dialog = std::make_unique<CMergerDlg>(); break;
    case 1:
        dialog = std::make_unique<CSaveBlockDlg>(
            file.get(), std::vector<std::pair<int, int>> { { 0, 100 }, { 100, 300 } });
        break;
    case 2: dialog = std::make_unique<CSettingsDlg>(store); break;
    case 3: dialog = std::make_unique<CGoToDlg>(file.get(), 10); break;
    case 4: dialog = std::make_unique<CAllID3TagDlg>(); break;
    // The default branch covers row 5 and any other number.
    default: dialog = std::make_unique<CInsertFormatStringDlg>(); break;
    }
    const QString fault = FirstFault(TextsOf(dialog.get()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Guards against a dialog that shows no text at all, which would otherwise pass the fault
    // check trivially.
    QVERIFY(!TextsOf(dialog.get()).isEmpty());
}

void TestWords::waveContextMenu()
{
    QTemporaryDir dir;
    CSettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    auto file = PanelTestFile::Synthetic(3000, [](int) { return 0; });
    CWorkspaceView view(&store);
    view.resize(600, 400);
    view.SetFile(file.get());
    view.show();
    // The viewport must be shown before mapToGlobal gives a real screen position and a popup can
    // appear.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStringList texts;
    // The timer is queued before the event is sent so that it fires from the event loop running
    // while the menu is open; closing the menu lets sendEvent return.
    QTimer::singleShot(0, [&texts] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // With no popup, texts stays empty and the check for the cut-point entry below fails
        // instead of crashing.
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            texts << action->text().section(u'\t', 0, 0);
        menu->close();
    });
    QWidget *viewport = view.WavePanel()->viewport();
    QContextMenuEvent event(
        QContextMenuEvent::Mouse, QPoint(50, 50), viewport->mapToGlobal(QPoint(50, 50)));
    QCoreApplication::sendEvent(viewport, &event);
    // The entry is compared with its accelerator marker "(&I)" included, as QAction::text()
    // returns it.
    QVERIFY(texts.contains(QStringLiteral("插入分割点(&I)")));
    const QString fault = FirstFault(texts);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    view.SetFile(nullptr);
}

void TestWords::helpPages_data()
{
    QTest::addColumn<QString>("page");
    // Rows come from the .html files found in the help folder at run time; an empty folder gives
    // no rows.
    for (const QString &page :
         QDir(QStringLiteral(QUORVEL_HELP_DIR)).entryList({ QStringLiteral("*.html") }))
        QTest::newRow(qPrintable(page)) << page;
}

void TestWords::helpPages()
{
    QFETCH(QString, page);
    QFile f(HelpPage(page));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTextDocument document;
    // The page is parsed as HTML and only its plain text is checked, so English tag and attribute
    // names do not count.
    document.setHtml(QString::fromUtf8(f.readAll()));
    const QString text = document.toPlainText();
    const QRegularExpressionMatch other = kOtherTerms.match(text);
    QVERIFY2(!other.hasMatch(), qPrintable(other.captured()));
    // Help pages may contain other Latin words; only these three English phrases are banned there.
    for (const char *english : { "Space bar", "BPS", "No." })
        QVERIFY2(!text.contains(QLatin1String(english)), english);
}

void TestWords::helpDescribesTheProgram_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("words");
    QTest::newRow("the exact-cut setting") << "settings.html" << "精确无缝切割（推荐）";
    QTest::newRow("the setting in the overview") << "index.html" << "精确无缝切割（推荐）";
    QTest::newRow("the command line") << "open.html" << "quorvel 文件名.mp3";
    QTest::newRow("the context menu") << "cutpoints.html" << "插入分割点";
    QTest::newRow("go to: seconds") << "tools.html" << "fr=2890";
    QTest::newRow("the merge list") << "tools.html" << "拖到新的位置";
    QTest::newRow("keys: the wheel") << "keys.html" << "十分之一";
}

void TestWords::helpDescribesTheProgram()
{
    QFETCH(QString, page);
    QFETCH(QString, words);
    QFile f(HelpPage(page));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(f.readAll()));
    // The phrase is searched in the plain text, so markup inside it in the source page does not
    // matter.
    QVERIFY2(document.toPlainText().contains(words), qPrintable(words));
}

void TestWords::keyTableHasBordersInTheHelpWindow()
{
    // The help window takes the pages' style sheet: the key tables get borders and room in
    // their cells, and fill the page's width.
    CHelpWindow help;
    help.resize(760, 560);
    QVERIFY(help.OpenPage(HelpPage(QStringLiteral("keys.html"))));
    int tables = 0;
    // Only direct children of the root frame are inspected; tables nested in other frames are not
    // counted.
    for (QTextFrame *frame : help.Browser()->document()->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        ++tables;
        QCOMPARE(table->columns(), 2);
        QCOMPARE(table->format().width().type(), QTextLength::PercentageLength);
        // Cell (1, 0) is the first cell of the second row; its border may come from the cell
        // format or from the table, so either one passes.
        const QTextTableCellFormat cell = table->cellAt(1, 0).format().toTableCellFormat();
        QVERIFY(cell.leftBorder() > 0 || table->format().border() > 0);
        QVERIFY(cell.leftPadding() > 0);
    }
    // Requiring at least four tables keeps the test from passing on a page whose tables are not
    // found at all.
    QVERIFY(tables >= 4);
}

QTEST_MAIN(TestWords)
#include "tst_words.moc"
