// SPDX-License-Identifier: GPL-3.0-or-later
// The save wizard on its real widgets: pages by tag mode, every page's controls, checks and
// messages, the run on page 6 with its cancel question, and page 7's folder opening.
#include <QApplication>
#include <QStandardPaths>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "CMp3File.h"
#include "CNameComposer.h"
#include "CSaveWizard.h"
#include "CSaveWizardStep06.h"
#include "DialogAnswer.h"
#include "EventWait.h"
#include "OutputFixtures.h"
#include "SaveJob.h"
#include "resource.h"

namespace {

// Drives CSaveWizard through its pages with real clicks and keystrokes, checking each page's
// controls and the SaveJob fields those controls write. init gives every test a temporary folder
// with a 30-frame song.mp3, an empty out folder and a SaveJob that splits the song into three
// ten-frame segments. MakeWizard opens the wizard in a given tag mode, with a folder opener that
// only records the URLs it gets. Next and GoTo move forward through whichever of Next or Commit is
// shown. Message boxes and modal dialogs are answered by handlers set before the click that opens
// them, and tests that reach page 6 wait for page 7 before reading the written pieces back.
template <typename T>
T *Control(QWidget *page, int id)
{
    return page->findChild<T *>(QString::number(id));
}

// Tags follow the 128-byte ID3v1 layout: marker at 0, title at 3, artist at 33, year at 93 (four
// bytes), comment at 97, genre at 127.
QByteArray Field(const SegmentRecord &segment, int offset, int width)
{
    return QByteArray(reinterpret_cast<const char *>(segment.tag.data()) + offset, width);
}

} // namespace

// Each slot gets a fresh job and files from init, and cleanup frees them before the next test.
class WizardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesByTagMode_data();
    void pagesByTagMode();
    void page1();
    void page2Controls();
    void page2Checks();
    void page3Tags();
    void page3YearAndSetAll();
    void page3TitleCheck_data();
    void page3TitleCheck();
    void page3EmptyYearStaysEmpty();
    void page4Folder();
    void page5Selection();
    void runToTheEnd_data();
    void runToTheEnd();
    void folderThatCannotBeOpenedIsReported();
    void composedNamesByTagMode_data();
    void composedNamesByTagMode();
    void cancelAnsweredNo();
    void cancelAnsweredYes();
    void failedPiecesAreListed();

private:
    void MakeWizard(int id3Mode);
    void RunToPage7();
    void Next();
    void GoTo(int id);
    void Shot(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    // The job keeps a raw pointer to this file, so a test that replaces the file must also reset
    // m_job->file.
    std::unique_ptr<CMp3File> m_file;
    std::unique_ptr<SaveJob> m_job;
    std::unique_ptr<CSaveWizard> m_wizard;
    // URLs the wizard asked to open, filled by the opener set in MakeWizard.
    QList<QUrl> m_opened;
};

void WizardTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString source = m_dir->filePath("song.mp3");
    // Thirty frames give exactly the ten frames each of the three segments below asks for.
    QVERIFY(fixtures::Write(source, fixtures::Frames(0, 30)));
    m_file = std::make_unique<CMp3File>(QFile::encodeName(source).toStdString());
    m_file->Scan();
    QVERIFY(QDir().mkpath(m_dir->filePath("out")));
    // The ranges include both ends: {10, 19} is ten frames, which the piece contents checked later
    // confirm.
    m_job = std::make_unique<SaveJob>(SaveJob::Make({{0, 9}, {10, 19}, {20, 29}}, m_file.get(),
                                                    source, m_dir->filePath("out")));
    // The member outlives each test, so URLs from an earlier run are cleared here.
    m_opened.clear();
}

void WizardTest::cleanup()
{
    // The wizard goes first, then the job it was built from, then the file the job points to.
    m_wizard.reset();
    m_job.reset();
    m_file.reset();
}

void WizardTest::MakeWizard(int id3Mode)
{
    // Mode 0 shows the tag page 3; modes 1 and 2 leave it out, as pagesByTagMode checks.
    m_wizard = std::make_unique<CSaveWizard>(*m_job, id3Mode);
    // Returning true reports a successful opening; folderThatCannotBeOpenedIsReported puts in an
    // opener that returns false.
    m_wizard->SetFolderOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    m_wizard->show();
    // Clicks and screenshots need the window to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_wizard.get()));
}

// Presses Next (or the commit button that stands in for it before the writing starts).
void WizardTest::Next()
{
    QAbstractButton *next = m_wizard->button(QWizard::NextButton);
    QAbstractButton *commit = m_wizard->button(QWizard::CommitButton);
    QAbstractButton *button = commit->isVisible() ? commit : next;
    QVERIFY(button->isEnabled());
    button->click();
}

void WizardTest::GoTo(int id)
{
    // Comparing with < works because page ids only rise, even when page 3 is skipped.
    while (m_wizard->currentId() < id) {
        const int before = m_wizard->currentId();
        Next();
        // Stops the loop when a page refuses to advance, for example on a failed check, instead of
        // clicking forever.
        QVERIFY(m_wizard->currentId() != before);
    }
}

// Screenshots of the pages for the documentation, when asked for.
void WizardTest::Shot(const QString &name)
{
    // With the variable unset or empty no picture is taken; set, page 3 is saved as
    // output-wizard-3.png in that folder.
    const QString dir = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    if (!dir.isEmpty())
        m_wizard->grab().save(QDir(dir).filePath("output-wizard-" + name + ".png"));
}

void WizardTest::pagesByTagMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("0: tag page") << 0 << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("1: no tag page") << 1 << QList<int>{1, 2, 4, 5, 6, 7};
    QTest::newRow("2: no tag page") << 2 << QList<int>{1, 2, 4, 5, 6, 7};
}

void WizardTest::pagesByTagMode()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, pages);
    MakeWizard(mode);
    QCOMPARE(m_wizard->pageIds(), pages);
    // From page 2 one Next lands on the third listed page: 3 in mode 0, 4 in modes 1 and 2.
    GoTo(2);
    Next();
    QCOMPARE(m_wizard->currentId(), pages[2]);
}

void WizardTest::page1()
{
    MakeWizard(0);
    QCOMPARE(m_wizard->currentId(), 1);
    QWizardPage *page = m_wizard->currentPage();
    // Pages and controls are named by their numeric resource ids, which is how Control finds them.
    QCOMPARE(page->objectName(), QString::number(IDD_WIZARD_STEP01));
    QCOMPARE(m_wizard->windowTitle(), QString("欢迎使用 mp3 文件分割向导"));
    auto *title = Control<QLabel>(page, IDC_WIZ_TITLE);
    QCOMPARE(title->text(), QString("欢迎使用 mp3 文件分割保存向导"));
    QCOMPARE(title->font().family(), QString("Tahoma"));
    QCOMPARE(title->font().pointSize(), 14);
    // A non-zero width shows the side image was loaded.
    QVERIFY(Control<QLabel>(page, IDB_WIZARD_SIDE)->pixmap().width() > 0);
    QStringList texts;
    for (QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains("5. 保存你的 mp3 分割文件"));
    QVERIFY(texts.contains("当你准备好后，点击 \"下一步\" 按钮继续 ..."));
    // On the first page Back is off, Next is on and Help is hidden.
    QVERIFY(!m_wizard->button(QWizard::BackButton)->isEnabled());
    QVERIFY(m_wizard->button(QWizard::NextButton)->isEnabled());
    QVERIFY(!m_wizard->button(QWizard::HelpButton)->isVisible());
    Shot("1");
}

void WizardTest::page2Controls()
{
    MakeWizard(0);
    GoTo(2);
    QWizardPage *page = m_wizard->currentPage();
    QCOMPARE(m_wizard->windowTitle(), QString("mp3 文件分割向导 - 输入名称"));
    auto *base = Control<QLineEdit>(page, IDC_WIZ_BASE_NAME);
    auto *start = Control<QLineEdit>(page, IDC_WIZ_START_NUMBER);
    auto *numbered = Control<QRadioButton>(page, IDC_WIZ_NUMBERED);
    auto *composed = Control<QRadioButton>(page, IDC_WIZ_COMPOSED);
    auto *list = Control<QListWidget>(page, IDC_WIZ_TOKENS);
    auto *insert = Control<QPushButton>(page, IDC_WIZ_INSERT_TOKEN);
    auto *remove = Control<QPushButton>(page, IDC_WIZ_DELETE_TOKEN);
    // The base name starts as the source file name with its extension, and numbering starts at 0.
    QCOMPARE(base->text(), QString("song.mp3"));
    QCOMPARE(start->text(), QString("0"));
    QVERIFY(numbered->isChecked());
    auto tokens = [list] {
        QStringList t;
        for (int i = 0; i < list->count(); ++i)
            t << list->item(i)->text();
        return t;
    };
    QCOMPARE(tokens(), (QStringList{"艺术家", "标题", "专辑"}));
    QVERIFY(start->isEnabled() && Control<QLabel>(page, IDC_WIZ_START_LABEL)->isEnabled());
    // Numbered naming disables the token list and its buttons; composed naming reverses this and
    // disables the start number.
    QVERIFY(!list->isEnabled() && !insert->isEnabled() && !remove->isEnabled());
    QVERIFY(m_wizard->button(QWizard::BackButton)->isEnabled());
    Shot("2");

    composed->click();
    QVERIFY(!start->isEnabled() && !Control<QLabel>(page, IDC_WIZ_START_LABEL)->isEnabled());
    QVERIFY(list->isEnabled() && insert->isEnabled() && remove->isEnabled());

    // Insert with nothing selected appends; "年  代" yields "年份".
    list->clearSelection();
    WhenModal<QDialog>([](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QString("插入信息"));
        // The title choice is checked by default, which is why the untouched dialog below inserts
        // a title token.
        QVERIFY(Control<QRadioButton>(dialog, IDC_FORMAT_TITLE)->isChecked());
        Control<QRadioButton>(dialog, IDC_FORMAT_YEAR)->click();
        Control<QPushButton>(dialog, IDOK)->click();
    });
    insert->click();
    QCOMPARE(tokens(), (QStringList{"艺术家", "标题", "专辑", "年份"}));
    // Insert before the selected entry; the untouched dialog yields "标题".
    list->setCurrentRow(1);
    WhenModal<QDialog>([](QDialog *dialog) { Control<QPushButton>(dialog, IDOK)->click(); });
    insert->click();
    QCOMPARE(tokens(), (QStringList{"艺术家", "标题", "标题", "专辑", "年份"}));
    // Cancel inserts nothing.
    WhenModal<QDialog>([](QDialog *dialog) { Control<QPushButton>(dialog, IDCANCEL)->click(); });
    insert->click();
    QCOMPARE(tokens().size(), 5);
    // Delete: nothing without a selection, the selected entry otherwise.
    list->clearSelection();
    remove->click();
    QCOMPARE(tokens().size(), 5);
    list->setCurrentRow(0);
    remove->click();
    QCOMPARE(tokens(), (QStringList{"标题", "标题", "专辑", "年份"}));

    // Going back to numbered naming enables the start number and disables the list again.
    numbered->click();
    QVERIFY(start->isEnabled() && !list->isEnabled());
}

void WizardTest::page2Checks()
{
    // Mode 1 has no page 3, so leaving page 2 goes straight to page 4.
    MakeWizard(1);
    GoTo(2);
    QWizardPage *page = m_wizard->currentPage();
    auto *base = Control<QLineEdit>(page, IDC_WIZ_BASE_NAME);
    auto *start = Control<QLineEdit>(page, IDC_WIZ_START_NUMBER);

    // A name of spaces only counts as empty: the error is shown and the wizard stays on page 2.
    base->setText("   ");
    BoxSeen seen;
    AnswerBox(&seen);
    Next();
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("错误"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.text, QString("请您在点击下一步前输入主名称！"));
    QCOMPARE(m_wizard->currentId(), 2);

    // A start number that is not whole is reported, the old one kept, and the page goes on.
    base->setText(" live ");
    // A negative number is still whole, so it is accepted, and the base name is stored trimmed to
    // "live".
    start->setText("-2");
    Control<QRadioButton>(page, IDC_WIZ_COMPOSED)->click();
    Next();
    QCOMPARE(m_wizard->currentId(), 4);
    QCOMPARE(m_job->baseName, QString("live"));
    QCOMPARE(m_job->startNumber, -2);
    QCOMPARE(m_job->namingMode, int(SaveJob::Composed));
    // Back returns to page 2 since page 3 is absent in this mode.
    m_wizard->back();
    // "x1" is not a whole number: one error, startNumber stays -2, and the page still moves on to
    // 4.
    start->setText("x1");
    BoxSeen integer;
    AnswerBox(&integer);
    Next();
    QCOMPARE(integer.count, 1);
    QCOMPARE(integer.title, QString("错误"));
    QCOMPARE(m_wizard->currentId(), 4);
    QCOMPARE(m_job->startNumber, -2);
    // Next twice leaves one copy of the tokens.
    QCOMPARE(m_job->nameTokens, (QStringList{"艺术家", "标题", "专辑"}));
}

void WizardTest::page3Tags()
{
    MakeWizard(0);
    GoTo(3);
    QWizardPage *page = m_wizard->currentPage();
    QCOMPARE(m_wizard->windowTitle(), QString("mp3 文件分割向导 - 设置 id3 标签信息"));
    auto *list = Control<QTreeWidget>(page, IDC_WIZ_SEGMENTS);
    auto *title = Control<QLineEdit>(page, IDC_WIZ_TAG_TITLE);
    auto *year = Control<QLineEdit>(page, IDC_WIZ_TAG_YEAR);
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->headerItem()->text(2), QString("时长(秒)"));
    // 417-byte frames at 128 kbit/s: 9 x 417 x 8 / 128000 = 0 seconds, 9 frames.
    QCOMPARE(list->topLevelItem(1)->text(0), QString("10"));
    QCOMPARE(list->topLevelItem(1)->text(1), QString("19"));
    QCOMPARE(list->topLevelItem(1)->text(2), QString("0"));

    // No row selected: edits disabled, year 2005, nothing written.
    QVERIFY(!title->isEnabled());
    QCOMPARE(year->text(), QString("2005"));
    QVERIFY(!Control<QLineEdit>(page, IDC_WIZ_TAG_COMMENT)->isEnabled());

    // A segment without a year shows an empty year, and a title edit leaves the year empty.
    list->setCurrentItem(list->topLevelItem(0));
    QVERIFY(title->isEnabled());
    QCOMPARE(year->text(), QString());
    Shot("3");
    // Each keystroke is written into the tag at once: "T0" fills the title field followed by a
    // zero byte.
    QTest::keyClicks(title, "T0");
    QCOMPARE(Field(m_job->segments[0], 3, 3), QByteArray("T0\0", 3));
    QCOMPARE(Field(m_job->segments[0], 93, 4), QByteArray(4, '\0'));
    // Typing a title does not write the TAG marker; bytes 0 to 2 stay zero.
    QCOMPARE(Field(m_job->segments[0], 0, 3), QByteArray(3, '\0'));
    // Untouched: zero bytes, and genre 255, none (0 would show as "Blues").
    QVERIFY(std::all_of(m_job->segments[1].tag.begin(), m_job->segments[1].tag.end() - 1,
                        [](uint8_t b) { return b == 0; }));
    QCOMPARE(m_job->segments[1].tag[127], uint8_t(255));
    // Another row shows its own values; coming back shows the typed ones.
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(title->text(), QString());
    list->setCurrentItem(list->topLevelItem(0));
    QCOMPARE(title->text(), QString("T0"));
    // Chinese text is stored as GBK.
    title->clear();
    // A single key event carries the character as its text, so the title receives it.
    QTest::sendKeyEvent(QTest::Click, title, Qt::Key_unknown, QString("歌"), Qt::NoModifier);
    // The character becomes two bytes, followed by the terminating zero.
    QCOMPARE(Field(m_job->segments[0], 3, 3), QByteArray("\xB8\xE8\0", 3));
}

void WizardTest::page3YearAndSetAll()
{
    MakeWizard(0);
    GoTo(3);
    QWizardPage *page = m_wizard->currentPage();
    auto *list = Control<QTreeWidget>(page, IDC_WIZ_SEGMENTS);
    auto *year = Control<QLineEdit>(page, IDC_WIZ_TAG_YEAR);
    auto *comment = Control<QLineEdit>(page, IDC_WIZ_TAG_COMMENT);
    list->setCurrentItem(list->topLevelItem(2));
    year->selectAll();
    QTest::keyClicks(year, "1998");
    // Four digits fill the whole year field, so no zero byte follows them.
    QCOMPARE(Field(m_job->segments[2], 93, 4), QByteArray("1998"));
    QTest::keyClicks(comment, "c1");
    QCOMPARE(Field(m_job->segments[2], 97, 3), QByteArray("c1\0", 3));

    // A year that is not a whole number: reported; year and comment keep their values.
    BoxSeen seen;
    AnswerBox(&seen);
    // Adding a letter makes the year not a whole number; the box appears and the stored year stays
    // 1998.
    QTest::keyClick(year, Qt::Key_A);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("错误"));
    QCOMPARE(Field(m_job->segments[2], 93, 4), QByteArray("1998"));

    // "设置全部": the same tag, year bytes as typed, on every segment.
    WhenModal<QDialog>([](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QString("ID3 标签"));
        QTest::keyClicks(Control<QLineEdit>(dialog, IDC_WIZ_TAG_TITLE), "All");
        QTest::keyClicks(Control<QLineEdit>(dialog, IDC_WIZ_TAG_YEAR), "05");
        QTest::keyClicks(Control<QLineEdit>(dialog, IDC_WIZ_TAG_ARTIST), "Art");
        Control<QPushButton>(dialog, IDOK)->click();
    });
    Control<QPushButton>(page, IDC_WIZ_SET_ALL)->click();
    for (const SegmentRecord &segment : m_job->segments) {
        // Set-all writes the TAG marker along with the title.
        QCOMPARE(Field(segment, 0, 6), QByteArray("TAGAll"));
        QCOMPARE(Field(segment, 33, 4), QByteArray("Art\0", 4));
        // The year is stored as typed, "05" then two zeros, while the field below shows the number
        // 5.
        QCOMPARE(Field(segment, 93, 4), QByteArray("05\0\0", 4));
        QCOMPARE(segment.tag[127], uint8_t(255)); // no genre (0 would show as "Blues")
    }
    QCOMPARE(Control<QLineEdit>(page, IDC_WIZ_TAG_TITLE)->text(), QString("All"));
    QCOMPARE(year->text(), QString("5"));
}

void WizardTest::page3EmptyYearStaysEmpty()
{
    MakeWizard(0);
    GoTo(2);
    // Composed naming matters for the name composed at the end; this test never presses Next on
    // page 3.
    Control<QRadioButton>(m_wizard->currentPage(), IDC_WIZ_COMPOSED)->click();
    Next();
    QWizardPage *page = m_wizard->currentPage();
    auto *list = Control<QTreeWidget>(page, IDC_WIZ_SEGMENTS);
    auto *year = Control<QLineEdit>(page, IDC_WIZ_TAG_YEAR);
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClicks(year, "1998");
    QCOMPARE(Field(m_job->segments[1], 93, 4), QByteArray("1998"));
    // Clearing the year is no error and empties the field; other edits keep it empty.
    const BoxSeen seen = BoxesDuring([&] {
        year->selectAll();
        QTest::keyClick(year, Qt::Key_Backspace);
        QTest::keyClicks(Control<QLineEdit>(page, IDC_WIZ_TAG_TITLE), "T");
        QTest::keyClicks(Control<QLineEdit>(page, IDC_WIZ_TAG_COMMENT), "c");
    });
    QCOMPARE(seen.count, 0);
    // Clearing the year zeroes all four bytes, and the later title and comment edits keep them
    // zero.
    QCOMPARE(Field(m_job->segments[1], 93, 4), QByteArray(4, '\0'));
    QCOMPARE(Field(m_job->segments[1], 97, 2), QByteArray("c\0", 2));
    // Selecting another row and coming back reloads the field from the tag, and empty bytes show
    // as empty text.
    list->setCurrentItem(list->topLevelItem(0));
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(year->text(), QString());
    // A composed name with the year token gets no "_0".
    m_job->nameTokens = {"标题", "年份"};
    // Title "T" and an empty year give "T" + "_" + "" + ".MP3"; an empty year adds no "0".
    QCOMPARE(QFileInfo(CNameComposer::ComposePath(*m_job, 1)).fileName(), QString("T_.MP3"));
}

void WizardTest::page3TitleCheck_data()
{
    QTest::addColumn<bool>("composed");
    QTest::newRow("composed names need every title") << true;
    QTest::newRow("numbered names need none") << false;
}

void WizardTest::page3TitleCheck()
{
    QFETCH(bool, composed);
    MakeWizard(0);
    GoTo(2);
    if (composed)
        Control<QRadioButton>(m_wizard->currentPage(), IDC_WIZ_COMPOSED)->click();
    Next();
    QWizardPage *page = m_wizard->currentPage();
    auto *list = Control<QTreeWidget>(page, IDC_WIZ_SEGMENTS);
    // Titles go on rows 0 and 2 only, leaving segment 1 without one.
    for (int row : {0, 2}) {
        list->setCurrentItem(list->topLevelItem(row));
        QTest::keyClicks(Control<QLineEdit>(page, IDC_WIZ_TAG_TITLE), "t");
    }
    BoxSeen seen;
    // Only the composed case is expected to raise a box, so only that case answers one.
    if (composed)
        AnswerBox(&seen);
    Next();
    if (composed) {
        QCOMPARE(seen.text, QString("请您在点击下一步前输入每个区块的标题！"));
        QCOMPARE(seen.title, QString("错误"));
        QCOMPARE(m_wizard->currentId(), 3);
    } else {
        QCOMPARE(m_wizard->currentId(), 4);
    }
}

void WizardTest::page4Folder()
{
    MakeWizard(2);
    GoTo(4);
    QWizardPage *page = m_wizard->currentPage();
    auto *folder = Control<QLineEdit>(page, IDC_WIZ_FOLDER);
    // The field starts with the job's output folder in native separators.
    QCOMPARE(folder->text(), QDir::toNativeSeparators(m_dir->filePath("out")));
    Shot("4");

    struct Case {
        QString text;
        QString message;
    };
    // A blank entry and a folder that does not exist each get their own message and keep the
    // wizard on page 4.
    const Case cases[] = {{"   ", "请首先输入或选择一个目录！"},
                          {m_dir->filePath("nowhere"), "抱歉，目录不存在，请确认目录已存在！"}};
    for (const Case &c : cases) {
        folder->setText(c.text);
        BoxSeen seen;
        AnswerBox(&seen);
        Next();
        QCOMPARE(seen.text, c.message);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(m_wizard->currentId(), 4);
    }

    // "?" opens the platform's folder dialog, titled and starting in the typed folder; a cancel
    // changes nothing.
    folder->setText(m_dir->filePath("out"));
    bool shown = false;
    WhenModal<QFileDialog>([this, &shown](QFileDialog *dialog) {
        shown = true;
        QCOMPARE(dialog->windowTitle(), QString("用于存储您分割文件的目录"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QCOMPARE(dialog->directory().absolutePath(), QDir(m_dir->filePath("out")).absolutePath());
        // Rejecting the dialog must leave the typed text exactly as it was.
        dialog->reject();
    });
    Control<QPushButton>(page, IDC_WIZ_BROWSE)->click();
    QVERIFY(shown);
    QCOMPARE(folder->text(), m_dir->filePath("out"));

    // The chooser's answer replaces the text; no answer leaves it.
    const QString chosen = m_dir->filePath("chosen");
    QVERIFY(QDir().mkpath(chosen));
    QStringList asked;
    QString answer = chosen;
    // The chooser takes the dialog's place and gets the parent, the title and the starting folder;
    // an empty return means no choice.
    m_wizard->SetFolderChooser([&](QWidget *, const QString &title, const QString &start) {
        asked << title << start;
        return answer;
    });
    Control<QPushButton>(page, IDC_WIZ_BROWSE)->click();
    QCOMPARE(asked, (QStringList{"用于存储您分割文件的目录", m_dir->filePath("out")}));
    // The wizard writes the choice in native separators, hence the conversion before comparing.
    QCOMPARE(QDir::fromNativeSeparators(folder->text()), chosen);
    // answer is captured by reference, so clearing it makes the next call return nothing.
    answer.clear();
    Control<QPushButton>(page, IDC_WIZ_BROWSE)->click();
    QCOMPARE(QDir::fromNativeSeparators(folder->text()), chosen);
    // Surrounding spaces are trimmed before the folder is checked and stored.
    folder->setText("  " + chosen + " ");
    Next();
    QCOMPARE(m_wizard->currentId(), 5);
    QCOMPARE(m_job->outputFolder, chosen);
}

void WizardTest::page5Selection()
{
    MakeWizard(2);
    GoTo(5);
    QWizardPage *page = m_wizard->currentPage();
    auto *list = Control<QTreeWidget>(page, IDC_WIZ_CHOICE_LIST);
    QCOMPARE(list->topLevelItemCount(), 3);
    // Every segment starts checked.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(list->topLevelItem(i)->checkState(0), Qt::Checked);
    Shot("5");
    for (int i = 0; i < 3; ++i)
        list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    BoxSeen seen;
    AnswerBox(&seen);
    Next();
    // With nothing checked the page shows an error and stays put.
    QCOMPARE(seen.text, QString("在您点击“下一步”前必须选中一个项目"));
    QCOMPARE(m_wizard->currentId(), 5);

    // A name that would overwrite the file being split is refused before anything is written.
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    m_job->outputFolder = m_dir->path();
    m_job->namingMode = SaveJob::Composed;
    m_job->nameTokens = {"标题"};
    const char title[] = "song";
    // Segment 1's tag is all zero until now, so the four copied bytes are followed by zeros and
    // end the title.
    for (int i = 0; i < 4; ++i)
        m_job->segments[1].tag[size_t(3 + i)] = uint8_t(title[i]);
    const QString source = m_dir->filePath("song.mp3");
    QVERIFY(QFile::rename(source, m_dir->filePath("song.MP3")));
    // The new CMp3File replaces the old one, so the job's pointer is reset right after.
    m_file = std::make_unique<CMp3File>(QFile::encodeName(m_dir->filePath("song.MP3")).toStdString());
    m_job->file = m_file.get();
    BoxSeen clash;
    AnswerBox(&clash);
    Next();
    QCOMPARE(clash.count, 1);
    QVERIFY(clash.text.contains("song.MP3"));
    QCOMPARE(m_wizard->currentId(), 5);
    // The check boxes are copied into the job even though the page refused to move on.
    QCOMPARE(m_job->segments[0].selected, false);
    QCOMPARE(m_job->segments[1].selected, true);
}

void WizardTest::runToTheEnd_data()
{
    QTest::addColumn<bool>("openFolder");
    QTest::newRow("open the folder") << true;
    QTest::newRow("leave it closed") << false;
}

void WizardTest::runToTheEnd()
{
    QFETCH(bool, openFolder);
    MakeWizard(0);
    GoTo(5);
    Control<QTreeWidget>(m_wizard->currentPage(), IDC_WIZ_CHOICE_LIST)
            ->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    Next();
    // A picture of page 6 at the end of the first file.
    connect(m_wizard->ProgressPage()->Saver(), &CSegmentSaver::FramePosition, this,
            [this](int frame) {
                if (frame == 9)
                    Shot("6");
            },
            Qt::BlockingQueuedConnection);
    QVERIFY(WaitUntil([this] { return m_wizard->currentId() == 7; }));
    QVERIFY(!m_wizard->button(QWizard::BackButton)->isEnabled());
    QVERIFY(m_wizard->button(QWizard::FinishButton)->isEnabled());
    QCOMPARE(m_wizard->buttonText(QWizard::CancelButton), QString("关闭"));
    QWizardPage *page = m_wizard->currentPage();
    QCOMPARE(Control<QLabel>(page, IDC_WIZ_TITLE)->text(), QString("恭喜你！ mp3 文件已经保存！"));
    auto *check = Control<QCheckBox>(page, IDC_WIZ_OPEN_FOLDER);
    QCOMPARE(check->text(), QString("完成后打开文件夹"));
    // Opening the folder is off by default.
    QVERIFY(!check->isChecked());
    Shot("7");

    // Page 6 showed its bars full width for the file written.
    auto *progress = m_wizard->ProgressPage();
    QCOMPARE(Control<QProgressBar>(progress, IDC_WIZ_FILE_PROGRESS)->value(), 100);
    QCOMPARE(Control<QProgressBar>(progress, IDC_WIZ_TOTAL_PROGRESS)->maximum(), 27);
    // The label holds the last path written, piece 2, since piece 1 was not selected.
    QCOMPARE(Control<QLabel>(progress, IDC_WIZ_CURRENT_PATH)->text(),
             CNameComposer::Paths(*m_job)[2]);

    // Mode 0 appends the page 3 tag even to untouched segments: marker, zeros and genre 255.
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag[127] = char(255); // no genre (0 would show as "Blues")
    const QString out = m_dir->filePath("out") + QDir::separator();
    // Numbered names are base name, dot, segment number, ".MP3"; the unselected segment's number
    // is skipped, not reused.
    QCOMPARE(fixtures::Read(out + "song.mp3.0.MP3"), fixtures::Frames(0, 10) + tag);
    QVERIFY(!QFileInfo::exists(out + "song.mp3.1.MP3"));
    QCOMPARE(fixtures::Read(out + "song.mp3.2.MP3"), fixtures::Frames(20, 10) + tag);

    check->setChecked(openFolder);
    m_wizard->button(QWizard::FinishButton)->click();
    // Finish accepts the wizard whether or not the folder is opened.
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    if (openFolder)
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_dir->filePath("out"))});
    else
        QVERIFY(m_opened.isEmpty());
}

// From page 1 with every segment selected to page 7 after the writing.
void WizardTest::RunToPage7()
{
    // From page 5 the commit into page 6 starts the writing, and page 7 follows once it ends.
    GoTo(6);
    QVERIFY(WaitUntil([this] { return m_wizard->currentId() == 7; }));
}

void WizardTest::folderThatCannotBeOpenedIsReported()
{
    MakeWizard(2);
    m_wizard->SetFolderOpener([this](const QUrl &url) {
        m_opened << url;
        return false;
    });
    RunToPage7();
    Control<QCheckBox>(m_wizard->currentPage(), IDC_WIZ_OPEN_FOLDER)->setChecked(true);
    // The box comes from the Finish click, so the count is taken around that click.
    const BoxSeen seen =
            BoxesDuring([this] { m_wizard->button(QWizard::FinishButton)->click(); });
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_dir->filePath("out"))});
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("错误"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // The message gives the folder in native separators.
    QCOMPARE(seen.text, "无法打开文件夹：\n" + QDir::toNativeSeparators(m_dir->filePath("out")));
    // The files are saved all the same: the wizard closes as after any Finish.
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
}

void WizardTest::composedNamesByTagMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sourceTag");
    QTest::addColumn<QStringList>("names");
    const QStringList numbered{"song.mp3.0.MP3", "song.mp3.1.MP3", "song.mp3.2.MP3"};
    // Mode 1 composes artist, title and album from the source tag; album is empty, hence the
    // trailing "_", and repeats get " (2)" and " (3)". The list is sorted by name, and a space
    // sorts before a dot, so "Art_Src_.MP3" comes last.
    QTest::newRow("1: the source's tag gives the fields")
            << 1 << true << QStringList{"Art_Src_ (2).MP3", "Art_Src_ (3).MP3", "Art_Src_.MP3"};
    // Without a source tag, mode 1 falls back to numbered names.
    QTest::newRow("1 without a source tag: numbered names") << 1 << false << numbered;
    QTest::newRow("2: no tag, numbered names") << 2 << true << numbered;
}

void WizardTest::composedNamesByTagMode()
{
    QFETCH(int, mode);
    QFETCH(bool, sourceTag);
    QFETCH(QStringList, names);
    const QString source = m_dir->filePath("song.mp3");
    const QByteArray tag = fixtures::Id3v1("Src", "Art", 0);
    if (sourceTag) {
        // The source is rewritten with the tag appended and scanned again, and the job is pointed
        // at the new file object.
        QVERIFY(fixtures::Write(source, fixtures::Frames(0, 30) + tag));
        m_file = std::make_unique<CMp3File>(QFile::encodeName(source).toStdString());
        m_file->Scan();
        m_job->file = m_file.get();
    }
    MakeWizard(mode);
    GoTo(2);
    Control<QRadioButton>(m_wizard->currentPage(), IDC_WIZ_COMPOSED)->click();
    RunToPage7();
    QCOMPARE(m_wizard->ProgressPage()->Failures().size(), size_t(0));
    const QDir out(m_dir->filePath("out"));
    // Hidden files are listed too, so nothing else may sit beside the pieces.
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    // The pieces hold their frames and, in mode 1, the source's tag.
    const QByteArray after = mode == 1 && sourceTag ? tag : QByteArray();
    // Piece 1 holds frames 10 to 19, followed by the source's tag only in mode 1 with a source
    // tag.
    QCOMPARE(fixtures::Read(CNameComposer::Paths(*m_job)[1]), fixtures::Frames(10, 10) + after);
}

void WizardTest::cancelAnsweredNo()
{
    MakeWizard(2);
    GoTo(5);
    Next();
    QCOMPARE(m_wizard->currentId(), 6);
    // While writing, Back and Commit are off and only Cancel can be used.
    QVERIFY(!m_wizard->button(QWizard::BackButton)->isEnabled());
    QVERIFY(!m_wizard->button(QWizard::CommitButton)->isEnabled());
    QVERIFY(m_wizard->button(QWizard::CancelButton)->isEnabled());
    BoxSeen seen;
    // Answering No lets the writing finish: the wizard reaches page 7 and stays open.
    AnswerBox(&seen, QMessageBox::No);
    m_wizard->button(QWizard::CancelButton)->click();
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("确认"));
    QCOMPARE(seen.text, QString("您确信要取消？"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QVERIFY(WaitUntil([this] { return m_wizard->currentId() == 7; }));
    QVERIFY(m_wizard->isVisible());
    for (const QString &path : CNameComposer::Paths(*m_job))
        QCOMPARE(QFileInfo(path).size(), qint64(10 * fixtures::kFrameSize));
}

void WizardTest::cancelAnsweredYes()
{
    MakeWizard(2);
    GoTo(5);
    Next();
    // The saver waits on its first report until this thread answers; the question pauses it.
    BoxSeen seen;
    AnswerBox(&seen, QMessageBox::Yes);
    m_wizard->button(QWizard::CancelButton)->click();
    QCOMPARE(seen.count, 1);
    // Answering Yes stops the saver and closes the wizard as rejected.
    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
    QVERIFY(m_wizard->ProgressPage()->Saver()->IsFinished());
    const std::vector<QString> paths = CNameComposer::Paths(*m_job);
    // Paused before its first frame, the first file stays empty.
    QCOMPARE(QFileInfo(paths[0]).size(), qint64(0));
    QVERIFY(!QFileInfo::exists(paths[1]));
    QVERIFY(!QFileInfo::exists(paths[2]));
    // A cancelled run never asks for the folder to be opened.
    QVERIFY(m_opened.isEmpty());
}

void WizardTest::failedPiecesAreListed()
{
    // An existing path passes page 4 even when it is a file; every piece then fails.
    MakeWizard(2);
    GoTo(4);
    // The path of song.mp3 exists, so page 4 accepts it, and writing each piece under it then
    // fails.
    Control<QLineEdit>(m_wizard->currentPage(), IDC_WIZ_FOLDER)->setText(m_dir->filePath("song.mp3"));
    GoTo(6);
    QVERIFY(WaitUntil([this] { return m_wizard->currentId() == 7; }));
    QWizardPage *page = m_wizard->currentPage();
    // The title reports how many pieces failed, here all 3.
    QCOMPARE(Control<QLabel>(page, IDC_WIZ_TITLE)->text(), QString("有 3 个 mp3 文件未能保存："));
    // The failure list is found by its object name and holds one entry per failed piece, each
    // starting with that piece's path.
    auto *failures = page->findChild<QListWidget *>("failures");
    QVERIFY(failures->isVisible());
    QCOMPARE(failures->count(), 3);
    QVERIFY(failures->item(0)->text().startsWith(CNameComposer::Paths(*m_job)[0]));
    Shot("7-failed");
}

int main(int argc, char *argv[])
{
    // The file dialogs' remembered state stays out of the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Qt's own buttons in Chinese, as the program shows them.
    QTranslator translator;
    // If the translation cannot be loaded, it is not installed and Qt's buttons keep their default
    // texts.
    if (translator.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
    WizardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wizard.moc"
