// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven for real, offscreen: command enabling, title, recent menu, opening by
// recent entry and drop, the loading task and its progress window, the cut point commands with
// their real dialogs and message boxes (answered from timers), the note on levels still being
// measured, help and web site, the toolbar and status bar toggles, shut-down, and the
// single-instance lock of the real executable.
#include "CAddListDlg.h"
#include "CCommandTable.h"
#include "CCutPointCommands.h"
#include "CDesktopSettings.h"
#include "CHelpWindow.h"
#include "CLevelFiller.h"
#include "CLevelIndicator.h"
#include "CLevelProgress.h"
#include "CLoadThread.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CProgressDialog.h"
#include "CSaveWizard.h"
#include "CSettingsStore.h"
#include "CSplitterApp.h"
#include "CToolBarEx.h"
#include "CWavePanel.h"
#include "CWorkspaceView.h"
#include "SaveJob.h"
#include "CMP3InfoPanel.h"
#include "resource.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <sys/stat.h>
#include <functional>
#include <memory>

namespace {

const QString kFixture = QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
const QString kFixture2 = QStringLiteral(FIXTURE_DIR "/mpeg1_48k_cbr128_stereo.mp3");
// Waits for work to end (a load, a measurement of a small fixture): long enough for a machine
// under heavy load; a wait that succeeds returns as soon as the work has ended.
const int kLongWait = 120000;

const int kNeedsFile[] = { ID_FILE_SAVE_SPLIT, ID_SAVE_BLOCK,     ID_CONVERT_WAV,
                           ID_MP3_INFO,        ID_PLAY,           ID_STOP,
                           ID_PLAY_OR_STOP,    ID_ADD_CUTPOINTS,  ID_SET_CUTPOINT,
                           ID_CLEAR_CUTPOINTS, ID_SAVE_CUTPOINTS, ID_LOAD_CUTPOINTS,
                           ID_EDIT_CUTPOINTS };
const int kAlwaysEnabled[] = { ID_FILE_OPEN_MP3, ID_MERGE,      ID_SETTINGS,      ID_APP_EXIT,
                               ID_VIEW_TOOLBAR,  ID_VIEW_STATUS_BAR, ID_HELP_INDEX, ID_APP_ABOUT,
                               ID_VISIT_WEBSITE };

// Runs `answer` on the next modal window of type T once it is shown (polled from a timer, so
// that it also works while the code under test sits in exec()). A poll that finds none within
// a minute or more ends, so that it cannot answer a window of a later test.
template<typename T>
void AnswerNext(std::function<void(T *)> answer, QObject *scope = nullptr)
{
    auto *timer = new QTimer(scope);
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, tries] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (++*tries > 6000) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(w);
    });
    timer->start();
}

// Answers the next message box with `button` and stores its caption, text and icon.
struct BoxSeen {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;
};
void AnswerBox(BoxSeen *seen, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    AnswerNext<QMessageBox>([seen, button](QMessageBox *box) {
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        ++seen->count;
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

// Accepts `dialog` with `path`. The name is typed into the dialog's own field: selectFile() alone
// leaves the field alone while it has the focus and then depends on the folder having been read.
void ChooseFile(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
    static_cast<QDialog *>(dialog)->accept();
}

// Answers the next file dialog with `path` (empty: cancel).
void AnswerFileDialog(const QString &path)
{
    AnswerNext<QFileDialog>([path](QFileDialog *dialog) {
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        ChooseFile(dialog, path);
    });
}

// Answers the next question about unsaved cut points with `button` (保存, 不保存 or 取消),
// recording the box like AnswerBox; `after` runs just before the answer (it may wait for the next
// window the answer brings up).
void AnswerUnsaved(BoxSeen *seen, QMessageBox::StandardButton button,
                   std::function<void()> after = {}, QObject *scope = nullptr)
{
    AnswerNext<QMessageBox>([seen, button, after](QMessageBox *box) {
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        ++seen->count;
        QStringList texts;
        for (QMessageBox::StandardButton b : { QMessageBox::Save, QMessageBox::Discard,
                                               QMessageBox::Cancel })
            texts << (box->button(b) ? box->button(b)->text() : QString());
        if (texts != QStringList({ "保存", "不保存", "取消" }))
            seen->text = "wrong buttons: " + texts.join(u',');
        if (after)
            after();
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    }, scope);
}

QMimeData *UrlData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// Delivers a drop of `paths` on the main window as the window system would.
void Drop(CMainFrame *frame, const QStringList &paths)
{
    std::unique_ptr<QMimeData> data(UrlData(paths));
    const QPoint at = frame->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
}

// Counts the times a label is shown, with its text each time.
class ShowCounter final : public QObject {
public:
    int shows = 0;
    QStringList texts;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            ++shows;
            if (auto *label = qobject_cast<QLabel *>(watched))
                texts << label->text();
        }
        return QObject::eventFilter(watched, event);
    }
};

QStringList RecentTexts(CMainFrame *frame)
{
    QStringList texts;
    for (QAction *a : frame->RecentMenu()->actions())
        texts << a->text();
    return texts;
}

} // namespace

// Stands in for the desktop's browser: records the addresses it is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> m_seen;
public slots:
    void open(const QUrl &url) { m_seen.append(url); }
};

class TestMainFrame : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainFrame> m_frame;

    QString SettingsFile() const { return m_dir->filePath(QStringLiteral("quorvel.ini")); }

    void MakeFrame()
    {
        m_frame = std::make_unique<CMainFrame>(SettingsFile());
        m_frame->SetNativeDialogs(false);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    // Opens the waveform panel's context menu and returns whether "插入标记" and "播放" are
    // enabled, then closes it.
    QList<bool> ContextMenuStates()
    {
        QList<bool> states;
        QObject scope;
        auto *poll = new QTimer(&scope);
        connect(poll, &QTimer::timeout, poll, [poll, &states] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll->stop();
            for (int id : { ID_SET_CUTPOINT, ID_PLAY })
                states << menu->findChild<QAction *>(QString::number(id))->isEnabled();
            menu->close();
        });
        poll->start(5);
        QWidget *viewport = m_frame->WavePanel()->viewport();
        const QPoint at = viewport->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &event);
        return states;
    }

    // Opens `path` and waits until the loading task has ended (handed the file over, refused or
    // cancelled it). False when it did not end; callers check before they touch the window's
    // file.
    [[nodiscard]] bool OpenAndWait(const QString &path)
    {
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenMp3File(path);
        return (loaded.count() > 0 || loaded.wait(kLongWait)) && !m_frame->IsLoading();
    }

    // `copies` of kFixture back to back in the test's folder; empty on failure.
    QString LongFile(int copies)
    {
        const QString path = m_dir->filePath(QStringLiteral("long%1.mp3").arg(copies));
        QFile fixture(kFixture);
        QFile out(path);
        if (!fixture.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return QString();
        const QByteArray bytes = fixture.readAll();
        for (int i = 0; i < copies; ++i) {
            if (out.write(bytes) != bytes.size())
                return QString();
        }
        return path;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        MakeFrame();
    }

    void cleanup()
    {
        m_frame.reset();
        m_dir.reset();
    }

    void menusHoldEveryCommandWithItsTexts()
    {
        const QList<QAction *> popups = m_frame->menuBar()->actions();
        QStringList titles;
        for (QAction *a : popups)
            titles << a->text();
        QCOMPARE(titles, QStringList({ "文件(&F)", "编辑(&E)", "分割点(&C)", "查看(&V)", "帮助(&H)" }));
        // The recent submenu is the fourth item of the first popup.
        QCOMPARE(popups.at(0)->menu()->actions().at(3)->menu(), m_frame->RecentMenu());
        QCOMPARE(m_frame->RecentMenu()->title(), QStringLiteral("最近打开文件(&R)"));

        QAction *open = m_frame->Action(ID_FILE_OPEN_MP3);
        QCOMPARE(open->text(), QStringLiteral("打开 MP3 文件(&O) ...\tCtrl+O"));
        QCOMPARE(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(open->statusTip(), QStringLiteral("打开一个 mp3 文件到当前工作空间"));
        QCOMPARE(open->toolTip(), QStringLiteral("打开"));
        QCOMPARE(m_frame->Action(ID_PLAY_OR_STOP)->shortcut(), QKeySequence(Qt::Key_Space));
        QCOMPARE(m_frame->Action(ID_MP3_INFO)->statusTip(), QStringLiteral("显示 MP3 文件信息"));
        QCOMPARE(m_frame->Action(ID_VIEW_STATUS_BAR)->statusTip(), QStringLiteral("显示或隐藏这状态栏 "));
        // The Help menu names the program.
        QStringList helpItems;
        for (QAction *a : popups.last()->menu()->actions())
            helpItems << a->text();
        QCOMPARE(helpItems,
                 QStringList({ "帮助主题(&H)", "", "关于 Quorvel(&A)...", "访问我们的网站(&V) ..." }));

        // Every command of the table is an action found by its number, in a menu or as a key.
        for (const CommandInfo &info : CCommandTable::Commands()) {
            QAction *a = m_frame->Action(info.id);
            QVERIFY2(a, qPrintable(QString::number(info.id)));
            QCOMPARE(a->objectName(), QString::number(info.id));
            QCOMPARE(a->text(), QString::fromUtf8(info.menuText));
        }

        // The toolbar: ten buttons in the fixed order.
        QList<int> order;
        for (QAction *a : m_frame->ToolBar()->actions())
            order << a->objectName().toInt();
        QCOMPARE(order, QList<int>({ ID_FILE_OPEN_MP3, ID_FILE_SAVE_SPLIT, ID_CONVERT_WAV,
                                     ID_SAVE_CUTPOINTS, ID_SET_CUTPOINT, ID_ADD_CUTPOINTS,
                                     ID_CLEAR_CUTPOINTS, ID_EDIT_CUTPOINTS, ID_SETTINGS,
                                     ID_HELP_INDEX }));
    }

    void commandsNeedAFile()
    {
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Quorvel Version 2.51"));
        for (int id : kNeedsFile) {
            QVERIFY2(!m_frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
            QVERIFY(!m_frame->OnCommand(id)); // refused, not run
        }
        for (int id : kAlwaysEnabled)
            QVERIFY2(m_frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(!m_frame->ToolBar()->Button(1)->isEnabled()); // save split files
        QVERIFY(m_frame->ToolBar()->Button(0)->isEnabled());   // open

        QVERIFY(OpenAndWait(kFixture));
        for (int id : kNeedsFile)
            QVERIFY2(m_frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(m_frame->ToolBar()->Button(1)->isEnabled());
    }

    void titleNamesTheFileBeforeItHasLoaded()
    {
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenMp3File(kFixture);
        QCOMPARE(m_frame->windowTitle(), "[Quorvel Version 2.51] - " + kFixture);
        QVERIFY(m_frame->IsLoading());
        QVERIFY(loaded.wait(kLongWait));
        QCOMPARE(m_frame->windowTitle(), "[Quorvel Version 2.51] - " + kFixture);
    }

    void recentMenuFollowsTheList()
    {
        // A fresh installation: one disabled "(无)".
        QCOMPARE(RecentTexts(m_frame.get()), QStringList({ "(无)" }));
        QVERIFY(!m_frame->RecentMenu()->actions().at(0)->isEnabled());

        CSettingsStore *settings = m_frame->Settings();
        for (int i = 0; i < 11; ++i)
            settings->AddRecentFile(QStringLiteral("/music/%1.mp3").arg(i));
        settings->AddRecentFile(QStringLiteral("/music/5.mp3"));
        settings->AddRecentFile(QStringLiteral("/music/R&B.mp3"));
        m_frame->RebuildRecentMenu();
        const QList<QAction *> items = m_frame->RecentMenu()->actions();
        QCOMPARE(items.size(), 10);
        QStringList paths;
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items.at(i)->objectName(), QString::number(ID_RECENT_FIRST + i));
            QVERIFY(items.at(i)->isEnabled());
            paths << items.at(i)->data().toString();
        }
        QCOMPARE(paths, QStringList({ "/music/2.mp3", "/music/3.mp3", "/music/4.mp3",
                                      "/music/6.mp3", "/music/7.mp3", "/music/8.mp3",
                                      "/music/9.mp3", "/music/10.mp3", "/music/5.mp3",
                                      "/music/R&B.mp3" }));
        // A "&" in a path is shown, not taken as a mnemonic.
        QCOMPARE(items.at(9)->text(), QStringLiteral("/music/R&&B.mp3"));

        // Opening the same file twice moves it to the end instead of adding it again.
        QVERIFY(OpenAndWait(kFixture));
        QVERIFY(OpenAndWait(kFixture2));
        QVERIFY(OpenAndWait(kFixture));
        const QStringList after = m_frame->Settings()->RecentFiles();
        QCOMPARE(after.size(), 10);
        QCOMPARE(after.mid(8), QStringList({ kFixture2, kFixture }));
        QCOMPARE(m_frame->RecentMenu()->actions().at(9)->data().toString(), kFixture);
    }

    void recentEntryOpensOrReportsAMissingFile()
    {
        m_frame->Settings()->AddRecentFile(m_dir->filePath("gone.mp3"));
        m_frame->Settings()->AddRecentFile(kFixture);
        m_frame->RebuildRecentMenu();

        BoxSeen box;
        AnswerBox(&box);
        QVERIFY(m_frame->OnCommand(ID_RECENT_FIRST));
        QCOMPARE(box.count, 1);
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(box.text, QStringLiteral("文件不存在"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(!m_frame->IsLoading());
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Quorvel Version 2.51"));
        QCOMPARE(m_frame->Settings()->RecentFiles().size(), 2); // the entry stays

        // Triggering the entry from the menu opens the file (the menu is rebuilt meanwhile).
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->RecentMenu()->actions().at(1)->trigger();
        QVERIFY(loaded.wait(kLongWait));
        QVERIFY(m_frame->CurrentFile());
        QCOMPARE(QString::fromStdString(m_frame->CurrentFile()->FileName()), kFixture);
        QCOMPARE(m_frame->Settings()->RecentFiles().last(), kFixture);
    }

    void dropOpensOneFileOnly_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("error");
        QTest::newRow("two files") << QStringList({ kFixture2, kFixture2 })
                                   << QStringLiteral("请只从资源管理器拖曳一个文件！");
        QTest::newRow("missing file") << QStringList({ "/nonexistent/x.mp3" })
                                      << QStringLiteral("文件不存在");
    }

    void dropOpensOneFileOnly()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, error);
        QVERIFY(OpenAndWait(kFixture));
        CMp3File *before = m_frame->CurrentFile();
        const QString title = m_frame->windowTitle();

        BoxSeen box;
        AnswerBox(&box);
        Drop(m_frame.get(), paths);
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(box.text, error);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(m_frame->CurrentFile(), before);
        QCOMPARE(m_frame->windowTitle(), title);
        QVERIFY(!m_frame->IsLoading());
    }

    void dropOfOneFileOpensIt()
    {
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        Drop(m_frame.get(), { kFixture2 });
        QVERIFY(loaded.wait(kLongWait));
        QCOMPARE(QString::fromStdString(m_frame->CurrentFile()->FileName()), kFixture2);
        QCOMPARE(m_frame->windowTitle(), "[Quorvel Version 2.51] - " + kFixture2);
    }

    // A ".ptl" file or CUE sheet handed over (file manager, command line, a drop) opens the MP3
    // file it belongs to first, unless that one is open already; then its points are read.
    void handedPointsOpenTheirFileFirst_data()
    {
        QTest::addColumn<QString>("handed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<std::vector<int>>("expected");
        const QByteArray ptl("\xD6\xA1=40\r\n\xD6\xA1=5\r\n");
        // INDEX 01 at 1 s lies in frame 38 at 44.1 kHz (1152 samples a frame).
        const QByteArray cue("FILE \"song.mp3\" MP3\nTRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                             "TRACK 02 AUDIO\n  INDEX 01 00:01:00\n");
        QTest::newRow("ptl, nothing open") << "song.ptl" << ptl << false << std::vector<int> { 5, 40 };
        QTest::newRow("ptl, its file open") << "song.ptl" << ptl << true << std::vector<int> { 5, 40 };
        QTest::newRow("cue, another file open") << "disc.cue" << cue << false << std::vector<int> { 38 };
    }

    void handedPointsOpenTheirFileFirst()
    {
        QFETCH(QString, handed);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, openBefore);
        QFETCH(std::vector<int>, expected);
        const QString song = m_dir->filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(kFixture, song));
        const QString path = m_dir->filePath(handed);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(OpenAndWait(openBefore ? song : kFixture2));
        const CMp3File *before = m_frame->CurrentFile();

        bool asked = false;
        if (handed.endsWith(QStringLiteral(".ptl"))) {
            AnswerNext<CAddListDlg>([&asked](CAddListDlg *choice) {
                asked = true;
                choice->findChild<QRadioButton *>(QString::number(IDC_ADDLIST_REPLACE))->click();
                choice->findChild<QPushButton *>(QString::number(IDOK))->click();
            }, this);
        }
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenFromOutside(path);
        if (!openBefore)
            QVERIFY(loaded.count() > 0 || loaded.wait(kLongWait));
        QTRY_COMPARE(m_frame->WavePanel()->CutPoints().Points(), expected);
        QVERIFY(m_frame->CurrentFile());
        QCOMPARE(QString::fromStdString(m_frame->CurrentFile()->FileName()), song);
        QCOMPARE(m_frame->CurrentFile() == before, openBefore);
        QCOMPARE(asked, handed.endsWith(QStringLiteral(".ptl")));
    }

    void loadingShowsProgressAndHandsOver_data()
    {
        QTest::addColumn<bool>("quickLoad");
        QTest::newRow("levels") << false;
        QTest::newRow("quick load") << true;
    }

    void loadingShowsProgressAndHandsOver()
    {
        QFETCH(bool, quickLoad);
        m_frame->Settings()->SetQuickLoad(quickLoad);
        m_frame->Settings()->SetBackgroundLevels(false); // levels measured before the hand-over

        // What the user sees while the task runs, seen from the window's side of each step.
        bool disabledWhileLoading = false;
        QString textAtRange;
        QList<int> positions;
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenMp3File(kFixture);
        CLoadThread *task = m_frame->Loader();
        QVERIFY(task);
        QCOMPARE(task->QuickLoad(), quickLoad);
        QSignalSpy texts(task, &CLoadThread::ProgressText);
        QSignalSpy ranges(task, &CLoadThread::ProgressRange);
        connect(task, &CLoadThread::ProgressRange, this, [&] {
            CProgressDialog *progress = m_frame->LoadProgress();
            QVERIFY(progress && progress->isVisible());
            disabledWhileLoading = !m_frame->isEnabled();
            textAtRange = progress->Text();
            connect(progress->Bar(), &QProgressBar::valueChanged, this,
                    [&positions](int v) { positions << v; });
        }, Qt::BlockingQueuedConnection);
        QVERIFY(loaded.wait(kLongWait));

        CMp3File *file = m_frame->CurrentFile();
        QVERIFY(file);
        const int count = file->Count();
        QVERIFY(count > 20);
        QVERIFY(disabledWhileLoading);
        QVERIFY(m_frame->isEnabled());
        QVERIFY(!m_frame->LoadProgress());
        QCOMPARE(textAtRange, QStringLiteral("载入帧 ..."));
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("快速扫描帧 ..."));
        QCOMPARE(texts.at(1).at(0).toString(), QStringLiteral("载入帧 ..."));
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.at(0).at(1).toInt(), count - 1);
        // The bar steps through 0, 5, 10, ... and ends on the last multiple of 5 below N.
        QVERIFY(!positions.isEmpty());
        for (int i = 0; i < positions.size(); ++i) {
            QCOMPARE(positions.at(i) % 5, 0);
            if (i > 0)
                QVERIFY(positions.at(i) > positions.at(i - 1));
        }
        QCOMPARE(positions.last(), (count - 1) / 5 * 5);
        QCOMPARE(m_frame->WavePanel()->File(), file);
    }

    // With background levels (the default) the window takes the file as soon as its index is
    // built: the bar follows the scan's bytes, the window is usable at once, and every fifth
    // level fills in afterwards (none with quick loading).
    void backgroundLevelsFillInAfterTheHandOver_data()
    {
        QTest::addColumn<bool>("quickLoad");
        QTest::newRow("levels") << false;
        QTest::newRow("quick load") << true;
    }

    void backgroundLevelsFillInAfterTheHandOver()
    {
        QFETCH(bool, quickLoad);
        QVERIFY(m_frame->Settings()->BackgroundLevels());
        m_frame->Settings()->SetQuickLoad(quickLoad);
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenMp3File(kFixture);
        CLoadThread *task = m_frame->Loader();
        QVERIFY(task && task->BackgroundLevels());
        QSignalSpy texts(task, &CLoadThread::ProgressText);
        QSignalSpy ranges(task, &CLoadThread::ProgressRange);
        QVERIFY(loaded.wait(kLongWait));
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.at(0).at(0).toString(), CLoadThread::ScanText());
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.at(0).at(1).toInt(), CLoadThread::kScanSteps);
        QVERIFY(m_frame->isEnabled());
        CMp3File *file = m_frame->CurrentFile();
        QVERIFY(file && file->Count() > 20);
        QCOMPARE(m_frame->WavePanel()->File(), file);
        QCOMPARE(file->BackgroundLevels() != nullptr, !quickLoad);
        if (quickLoad)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(file->BackgroundLevels()->Finished(), kLongWait);
        for (int i = 0; i < file->Count(); i += CLoadThread::kLevelStep)
            QVERIFY2(file->Frame(i)->HasLevel(), qPrintable(QString::number(i)));
    }

    // The status bar's text on the measurement, from the counts of one look at it.
    void levelProgressText_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("text");
        const QString measuring = QStringLiteral("正在测量波形电平… %1%");
        QTest::newRow("none") << false << 0 << 0 << QString();
        QTest::newRow("no frames") << true << 0 << 0 << QString();
        QTest::newRow("started") << true << 1000 << 0 << measuring.arg(0);
        QTest::newRow("part") << true << 1000 << 421 << measuring.arg(42);
        QTest::newRow("rounded down") << true << 3 << 2 << measuring.arg(66);
        QTest::newRow("all handled, workers ending") << true << 7 << 7 << measuring.arg(100);
        QTest::newRow("counts beyond an int's hundredth")
                << true << 2000000000 << 1999999999 << measuring.arg(99);
        QTest::newRow("finished") << false << 1000 << 1000 << QString();
        QTest::newRow("stopped early") << false << 1000 << 300 << QString();
    }

    void levelProgressText()
    {
        QFETCH(bool, running);
        QFETCH(int, total);
        QFETCH(int, done);
        QFETCH(QString, text);
        CLevelProgress progress;
        progress.Update(running, total, done);
        QCOMPARE(progress.Text(), text);
        QCOMPARE(progress.Visible(), !text.isEmpty());
        progress.Clear();
        QVERIFY(!progress.Visible());
        QVERIFY(progress.Text().isEmpty());
    }

    // The note on its own, over a measurement the test steers: it shows the share done from
    // the first poll while the measurement runs, follows it, and goes when it ends; a hand-over
    // (Restart) takes it away at once and polls only while something runs.
    void levelIndicatorShowsTheShareWhileRunning()
    {
        bool running = true;
        int done = 420;
        CLevelIndicator indicator([&](CLevelProgress &progress) { progress.Update(running, 1000, done); });
        indicator.Restart();
        QVERIFY(indicator.IsPolling());
        QVERIFY(!indicator.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(indicator.isVisible(), kLongWait);
        QCOMPARE(indicator.text(), QStringLiteral("正在测量波形电平… 42%"));
        done = 990;
        QTRY_COMPARE_WITH_TIMEOUT(indicator.text(), QStringLiteral("正在测量波形电平… 99%"), kLongWait);
        running = false;
        done = 1000;
        QTRY_VERIFY_WITH_TIMEOUT(!indicator.IsPolling(), kLongWait);
        QVERIFY(!indicator.isVisible());
        QVERIFY(indicator.text().isEmpty());

        // Finished before the hand-over (a small file): never polled, never shown.
        indicator.Restart();
        QVERIFY(!indicator.IsPolling());
        // Running, then another file whose measurement has ended: the note goes at once.
        running = true;
        done = 0;
        indicator.Restart();
        QTRY_VERIFY_WITH_TIMEOUT(indicator.isVisible(), kLongWait);
        running = false;
        indicator.Restart();
        QVERIFY(!indicator.isVisible());
        QVERIFY(!indicator.IsPolling());
    }

    // The window's note follows the open file's own measurement (small fixtures; the test waits
    // for the measurement to end, however long that takes): whatever it showed meanwhile was
    // the share done, it is gone once the measurement has ended, another file takes it away at
    // once, and with the setting off nothing is measured and nothing shows.
    void levelIndicatorFollowsTheMeasurement_data()
    {
        QTest::addColumn<bool>("backgroundLevels");
        QTest::addColumn<bool>("openAnother");
        QTest::newRow("measured to the end") << true << false;
        QTest::newRow("another file opened") << true << true;
        QTest::newRow("setting off") << false << false;
    }

    void levelIndicatorFollowsTheMeasurement()
    {
        QFETCH(bool, backgroundLevels);
        QFETCH(bool, openAnother);
        CLevelIndicator *indicator = m_frame->LevelIndicator();
        QVERIFY(indicator && !indicator->isVisible());
        ShowCounter shown;
        indicator->installEventFilter(&shown);
        m_frame->Settings()->SetBackgroundLevels(backgroundLevels);
        QVERIFY(OpenAndWait(kFixture));
        CMp3File *file = m_frame->CurrentFile();
        QVERIFY(file);
        const CLevelFiller *filler = file->BackgroundLevels();
        if (!backgroundLevels) {
            QVERIFY(!filler);
            QVERIFY(!indicator->IsPolling());
            QCOMPARE(shown.shows, 0);
            return;
        }
        QVERIFY(filler);
        if (openAnother) {
            QVERIFY(OpenAndWait(kFixture2));
            QVERIFY(!indicator->isVisible());
            file = m_frame->CurrentFile();
            QVERIFY(file);
            filler = file->BackgroundLevels();
            QVERIFY(filler);
        }
        QTRY_VERIFY_WITH_TIMEOUT(filler->Finished(), kLongWait);
        QTRY_VERIFY_WITH_TIMEOUT(!indicator->IsPolling(), kLongWait);
        QVERIFY(!indicator->isVisible());
        static const QRegularExpression text(QStringLiteral("^正在测量波形电平… (100|[1-9]?[0-9])%$"));
        for (const QString &seen : shown.texts)
            QVERIFY2(text.match(seen).hasMatch(), qPrintable(seen));
    }

    // "取消" in the progress window (pressed as soon as it shows, while the main window is
    // disabled) ends the load without a message: the file open before stays open and
    // unchanged, with its title and recent list, whichever way levels are measured.
    void cancelledLoadKeepsThePreviousFile_data()
    {
        QTest::addColumn<bool>("backgroundLevels");
        QTest::newRow("background levels") << true;
        QTest::newRow("levels before the hand-over") << false;
    }

    void cancelledLoadKeepsThePreviousFile()
    {
        QFETCH(bool, backgroundLevels);
        m_frame->Settings()->SetBackgroundLevels(backgroundLevels);
        QVERIFY(OpenAndWait(kFixture));
        CMp3File *before = m_frame->CurrentFile();
        QVERIFY(before);
        const int count = before->Count();
        const QString title = m_frame->windowTitle();
        const QStringList recent = m_frame->Settings()->RecentFiles();

        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenMp3File(kFixture2);
        CLoadThread *task = m_frame->Loader();
        QVERIFY(task);
        bool clicked = false;
        bool buttonUsable = false;
        connect(task, &CLoadThread::ProgressText, this, [&] {
            CProgressDialog *progress = m_frame->LoadProgress();
            if (clicked || !progress)
                return;
            QPushButton *cancel = progress->CancelButton();
            buttonUsable = !m_frame->isEnabled() && cancel && cancel->isVisible()
                && cancel->isEnabled() && cancel->text() == QStringLiteral("取消");
            if (cancel)
                QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        }, Qt::BlockingQueuedConnection);
        QVERIFY(loaded.wait(kLongWait));
        QVERIFY(clicked);
        QVERIFY(buttonUsable);
        QVERIFY(task->Cancelled());
        QCOMPARE(m_frame->CurrentFile(), before);
        QCOMPARE(before->Count(), count);
        QCOMPARE(QString::fromStdString(before->FileName()), kFixture);
        QCOMPARE(m_frame->WavePanel()->File(), before);
        QCOMPARE(m_frame->windowTitle(), title);
        QCOMPARE(m_frame->Settings()->RecentFiles(), recent);
        QVERIFY(m_frame->isEnabled());
        QVERIFY(!m_frame->IsLoading());
        QVERIFY(!m_frame->LoadProgress());
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget()); // no message box
        // The window still works: another load of the same file goes through.
        QVERIFY(OpenAndWait(kFixture2));
        QCOMPARE(QString::fromStdString(m_frame->CurrentFile()->FileName()), kFixture2);
    }

    // The task on its own (no window reads levels before the checks): which levels are known at
    // the hand-over, and every progress step.
    void loadTaskComputesEveryFifthLevel_data()
    {
        QTest::addColumn<bool>("quickLoad");
        QTest::newRow("levels") << false;
        QTest::newRow("quick load") << true;
    }

    void loadTaskComputesEveryFifthLevel()
    {
        QFETCH(bool, quickLoad);
        CLoadThread task(QFile::encodeName(kFixture).toStdString(), quickLoad);
        QList<int> steps;
        bool handedOver = false;
        // Direct: run on the task's thread, so every step is seen and nothing waits on the GUI.
        connect(&task, &CLoadThread::ProgressPosted, &task,
                [&] { steps << task.TakeProgress(); }, Qt::DirectConnection);
        connect(&task, &CLoadThread::LoadFinished, &task, [&](CLoadThread *t) {
            handedOver = t == &task && t->File() != nullptr;
        }, Qt::DirectConnection);
        QCOMPARE(task.Resume(), 1);
        QVERIFY(task.Wait(kLongWait));
        QVERIFY(handedOver);
        std::unique_ptr<CMp3File> file = task.TakeFile();
        QVERIFY(file && !task.File());
        const int count = file->Count();
        QVERIFY(count > 20);
        QList<int> expected;
        for (int i = 0; i < count; i += 5)
            expected << i;
        QCOMPARE(steps, expected);
        for (int i = 0; i < count; ++i) {
            const bool known = i == 0 || (!quickLoad && i % 5 == 0);
            QVERIFY2(file->Frame(i)->HasLevel() == known, qPrintable(QString::number(i)));
        }
    }

    void loadTaskOfAnEmptyFileHandsOverNoFrames()
    {
        const QString path = m_dir->filePath("empty.mp3");
        QFile(path).open(QIODevice::WriteOnly);
        CLoadThread task(QFile::encodeName(path).toStdString(), false);
        QSignalSpy ranges(&task, &CLoadThread::ProgressRange);
        QSignalSpy posted(&task, &CLoadThread::ProgressPosted);
        QCOMPARE(task.Resume(), 1);
        QVERIFY(task.Wait(kLongWait));
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.at(0).at(0).toInt(), 0);
        QCOMPARE(ranges.at(0).at(1).toInt(), -1);
        QCOMPARE(posted.size(), 0);
        QVERIFY(task.File());
        QCOMPARE(task.File()->Count(), 0);
    }

    // A file without frames, a folder, a missing or unreadable file: refused with a message that
    // says why, and the window stays exactly as it was, with or without a file open before.
    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withFile");
        for (bool withFile : { false, true }) {
            for (const char *kind : { "empty", "text", "folder", "missing", "pipe", "unreadable" }) {
                const QString name = QStringLiteral("%1, %2")
                        .arg(QLatin1String(kind), withFile ? "file open" : "no file");
                QTest::newRow(qPrintable(name)) << QString::fromLatin1(kind) << withFile;
            }
        }
    }

    void refusedFileChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withFile);
        const QString path = m_dir->filePath(QStringLiteral("refused.mp3"));
        const QString name = QDir::toNativeSeparators(path);
        QString message = QStringLiteral("文件中没有找到 MP3 音频帧：\n") + name;
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
            message = QStringLiteral("无法打开文件：\n%1\n原因：这是一个文件夹，不是文件").arg(name);
        } else if (kind == "pipe") {
            // A pipe without a writer: refused at once instead of waiting for one.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            message = QStringLiteral("无法打开文件：\n%1\n原因：不是普通文件（例如命名管道或设备）")
                              .arg(name);
        } else if (kind == "missing") {
            message = QStringLiteral("无法打开文件：\n%1\n原因：文件或文件夹不存在").arg(name);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind != "empty")
                f.write(QByteArray("this is not an mp3 file\n").repeated(50));
            f.close();
            if (kind == "unreadable") {
                QVERIFY(f.setPermissions(QFileDevice::WriteOwner));
                if (f.open(QIODevice::ReadOnly)) {
                    // The text such a refusal would show; the refusal itself needs another user.
                    QCOMPARE(CMainFrame::RefusalText(path, EACCES),
                             QStringLiteral("无法打开文件：\n%1\n原因：没有访问权限").arg(name));
                    QSKIP("this user reads files without read permission");
                }
                message = QStringLiteral("无法打开文件：\n%1\n原因：没有访问权限").arg(name);
            }
        }

        CWavePanel *panel = m_frame->WavePanel();
        if (withFile) {
            QVERIFY(OpenAndWait(kFixture));
            panel->SetCursorFrame(20);
            QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
            panel->ScrollToFrame(10);
            panel->RepaintNow();
        }
        const QString title = m_frame->windowTitle();
        CMp3File *file = m_frame->CurrentFile();
        const std::vector<int> points = panel->CutPoints().Points();
        const int cursor = panel->CursorFrame();
        const int scroll = panel->ScrollPosition();
        const QStringList recent = m_frame->Settings()->RecentFiles();
        const QStringList recentMenu = RecentTexts(m_frame.get());
        const QString info = m_frame->View()->InfoPanel()->Text();
        const QList<bool> menuStates = ContextMenuStates();
        QCOMPARE(menuStates.size(), 2);
        QCOMPARE(menuStates.at(0), withFile);

        // With a file, its changed cut point goes unsaved (不保存) before the refusal is told.
        BoxSeen box;
        BoxSeen question;
        if (withFile)
            AnswerUnsaved(&question, QMessageBox::Discard, [&box] { AnswerBox(&box); });
        else
            AnswerBox(&box);
        QVERIFY(OpenAndWait(path));
        QTRY_COMPARE_WITH_TIMEOUT(box.count, 1, kLongWait);
        QCOMPARE(question.count, withFile ? 1 : 0);
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(box.text, message);
        QCOMPARE(box.icon, QMessageBox::Critical);

        QCOMPARE(m_frame->windowTitle(), title);
        QCOMPARE(m_frame->CurrentFile(), file);
        QCOMPARE(panel->File(), file);
        QCOMPARE(panel->CutPoints().Points(), points);
        QCOMPARE(panel->CursorFrame(), cursor);
        QCOMPARE(panel->ScrollPosition(), scroll);
        QCOMPARE(m_frame->Settings()->RecentFiles(), recent);
        QCOMPARE(RecentTexts(m_frame.get()), recentMenu);
        panel->RepaintNow();
        QCOMPARE(m_frame->View()->InfoPanel()->Text(), info);
        QCOMPARE(ContextMenuStates(), menuStates);
        QVERIFY(m_frame->isEnabled());
        for (int id : kNeedsFile)
            QCOMPARE(m_frame->Action(id)->isEnabled(), withFile);

        // The file open before stays usable; a real file opens afterwards as usual.
        if (withFile) {
            panel->SetCursorFrame(30);
            QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
            QCOMPARE(panel->CutPoints().Count(), 2);
            AnswerUnsaved(&question, QMessageBox::Discard);
        }
        QVERIFY(OpenAndWait(kFixture2));
        QCOMPARE(QString::fromStdString(m_frame->CurrentFile()->FileName()), kFixture2);
        QVERIFY(panel->CutPoints().IsEmpty());
        QVERIFY(m_frame->Action(ID_SET_CUTPOINT)->isEnabled());
        QCOMPARE(m_frame->Settings()->RecentFiles().last(), kFixture2);
    }

    void openingAnotherFileDropsFileAndCutPoints()
    {
        QVERIFY(OpenAndWait(kFixture));
        CWavePanel *panel = m_frame->WavePanel();
        panel->SetCursorFrame(20);
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        QCOMPARE(panel->CutPoints().Points(), std::vector<int>({ 20 }));

        BoxSeen question;
        AnswerUnsaved(&question, QMessageBox::Discard);
        QVERIFY(OpenAndWait(kFixture2));
        QCOMPARE(question.count, 1);
        QCOMPARE(QString::fromStdString(m_frame->CurrentFile()->FileName()), kFixture2);
        QCOMPARE(panel->File(), m_frame->CurrentFile());
        QVERIFY(panel->CutPoints().IsEmpty());
        QCOMPARE(panel->CursorFrame(), 0);
        QCOMPARE(m_frame->windowTitle(), "[Quorvel Version 2.51] - " + kFixture2);
    }

    // Cut points changed since they were last saved or loaded are asked about before they go:
    // on 退出, on closing the window and on opening another file. 保存 writes a ".ptl" file
    // first and goes on (a cancelled file dialog goes nowhere), 不保存 goes on, 取消 stays.
    void unsavedCutPointsAreAskedAbout_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<bool>("goesOn");
        for (const char *action : { "exit", "close", "open" }) {
            const QString name = QString::fromLatin1(action);
            QTest::newRow(qPrintable(name + ", 保存")) << name << int(QMessageBox::Save) << true << true;
            QTest::newRow(qPrintable(name + ", 保存, no file chosen"))
                    << name << int(QMessageBox::Save) << false << false;
            QTest::newRow(qPrintable(name + ", 不保存")) << name << int(QMessageBox::Discard) << false << true;
            QTest::newRow(qPrintable(name + ", 取消")) << name << int(QMessageBox::Cancel) << false << false;
        }
    }

    void unsavedCutPointsAreAskedAbout()
    {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(bool, chooseFile);
        QFETCH(bool, goesOn);
        QVERIFY(OpenAndWait(kFixture));
        CWavePanel *panel = m_frame->WavePanel();
        panel->SetCursorFrame(20);
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        QVERIFY(m_frame->CutPointCommands()->IsModified());

        const QString ptl = m_dir->filePath(QStringLiteral("unsaved.ptl"));
        BoxSeen question;
        bool fileDialog = false;
        AnswerUnsaved(&question, QMessageBox::StandardButton(answer), [&] {
            if (answer != QMessageBox::Save)
                return;
            AnswerNext<QFileDialog>([&](QFileDialog *dialog) {
                fileDialog = true;
                if (chooseFile)
                    ChooseFile(dialog, ptl);
                else
                    dialog->reject();
            });
        });
        if (action == "open") {
            QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
            m_frame->OpenMp3File(kFixture2);
            QCOMPARE(m_frame->IsLoading(), goesOn);
            if (goesOn)
                QVERIFY(loaded.wait(kLongWait));
        } else if (action == "exit") {
            QVERIFY(m_frame->OnCommand(ID_APP_EXIT));
        } else {
            QCOMPARE(m_frame->close(), goesOn);
        }
        QCOMPARE(question.count, 1);
        QCOMPARE(question.caption, QStringLiteral("保存分割点"));
        QCOMPARE(question.text, QStringLiteral("分割点已经修改，尚未保存到文件。\n要保存分割点吗？"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(fileDialog, answer == QMessageBox::Save);
        QCOMPARE(QFile::exists(ptl), answer == QMessageBox::Save && chooseFile);
        if (QFile::exists(ptl)) {
            QFile written(ptl);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), QByteArray("\xD6\xA1=20\r\n"));
        }
        CMp3File *file = m_frame->CurrentFile();
        QVERIFY(file);
        if (action == "open") {
            QCOMPARE(QString::fromStdString(file->FileName()), goesOn ? kFixture2 : kFixture);
            QCOMPARE(panel->CutPoints().Points(), goesOn ? std::vector<int>() : std::vector<int>({ 20 }));
        } else {
            QCOMPARE(m_frame->isVisible(), !goesOn);
            QCOMPARE(panel->CutPoints().Points(), std::vector<int>({ 20 }));
        }
    }

    // No question while the list is as it was opened, saved or loaded (undo back to that state
    // included).
    void unchangedCutPointsAreNotAskedAbout()
    {
        QObject scope;
        BoxSeen question;
        AnswerUnsaved(&question, QMessageBox::Cancel, {}, &scope);
        QVERIFY(OpenAndWait(kFixture));
        CWavePanel *panel = m_frame->WavePanel();
        const CCutPointCommands *commands = m_frame->CutPointCommands();
        QVERIFY(!commands->IsModified());
        panel->SetCursorFrame(20);
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        QVERIFY(commands->IsModified());
        QVERIFY(m_frame->OnCommand(ID_EDIT_UNDO));
        QVERIFY(!commands->IsModified());
        QVERIFY(m_frame->OnCommand(ID_EDIT_REDO));
        QVERIFY(commands->IsModified());

        const QString ptl = m_dir->filePath(QStringLiteral("kept.ptl"));
        AnswerFileDialog(ptl);
        QVERIFY(m_frame->OnCommand(ID_SAVE_CUTPOINTS));
        QVERIFY(!commands->IsModified());
        panel->SetCursorFrame(30);
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        QVERIFY(commands->IsModified());
        AnswerNext<QFileDialog>([ptl](QFileDialog *dialog) {
            AnswerNext<CAddListDlg>([](CAddListDlg *choice) { choice->accept(); });
            ChooseFile(dialog, ptl);
        });
        QVERIFY(m_frame->OnCommand(ID_LOAD_CUTPOINTS));
        QCOMPARE(panel->CutPoints().Points(), std::vector<int>({ 20 }));
        QVERIFY(!commands->IsModified());

        QVERIFY(OpenAndWait(kFixture2));
        QVERIFY(m_frame->close());
        QCOMPARE(question.count, 0);
    }

    // The save wizard proposes the remembered output folder while it exists, else the folder
    // of the source (a fresh profile remembers a music folder that may not be there).
    void wizardProposesAnExistingFolder_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("remembered folder exists") << true;
        QTest::newRow("remembered folder missing") << false;
    }

    void wizardProposesAnExistingFolder()
    {
        QFETCH(bool, exists);
        const QString remembered = m_dir->filePath(QStringLiteral("音乐"));
        if (exists)
            QVERIFY(QDir().mkpath(remembered));
        m_frame->Settings()->SetDefaultFolder(remembered);
        QVERIFY(OpenAndWait(kFixture));
        QString proposed;
        AnswerNext<CSaveWizard>([&proposed](CSaveWizard *wizard) {
            for (int i = 0; i < 5 && wizard->currentId() != CSaveWizard::Step04; ++i)
                wizard->next();
            if (auto *edit = wizard->currentPage()->findChild<QLineEdit *>(QString::number(IDC_WIZ_FOLDER)))
                proposed = edit->text();
            wizard->reject();
        });
        QVERIFY(m_frame->OnCommand(ID_FILE_SAVE_SPLIT));
        QCOMPARE(proposed, QDir::toNativeSeparators(exists ? remembered : QFileInfo(kFixture).absolutePath()));
        QCOMPARE(SaveJob::ProposedFolder(QString(), kFixture), QFileInfo(kFixture).absolutePath());
    }

    // Each opened file starts at frame 0 with the scroll thumb at the left, whatever the file
    // before was scrolled to.
    void openingStartsAtFrameZero()
    {
        QFile in(kFixture);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString longPath = m_dir->filePath(QStringLiteral("long.mp3"));
        QFile out(longPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        for (int i = 0; i < 150; ++i)
            out.write(bytes);
        out.close();

        QVERIFY(OpenAndWait(longPath));
        CWavePanel *panel = m_frame->WavePanel();
        QScrollBar *bar = panel->horizontalScrollBar();
        panel->SetScrollPosition(bar->maximum());
        panel->SetCursorFrame(m_frame->CurrentFile()->Count() - 1);
        panel->RepaintNow();
        QVERIFY(panel->DrawnFirstFrame() > 1000);

        QVERIFY(OpenAndWait(kFixture));
        panel->RepaintNow();
        QCOMPARE(bar->value(), bar->minimum());
        QCOMPARE(panel->FirstVisibleFrame(), 0);
        QCOMPARE(panel->DrawnFirstFrame(), 0);

        QVERIFY(OpenAndWait(longPath));
        panel->RepaintNow();
        QCOMPARE(bar->value(), bar->minimum());
        QCOMPARE(panel->DrawnFirstFrame(), 0);
        QCOMPARE(panel->CursorFrame(), 0);
    }

    void setCutPointUsesTheCursor()
    {
        QVERIFY(OpenAndWait(kFixture));
        CWavePanel *panel = m_frame->WavePanel();
        panel->SetCursorFrame(30);
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        panel->SetCursorFrame(10);
        m_frame->Action(ID_SET_CUTPOINT)->trigger();
        QCOMPARE(panel->CutPoints().Points(), std::vector<int>({ 10, 30 }));
    }

    void clearAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void clearAsksFirst()
    {
        QFETCH(bool, yes);
        QVERIFY(OpenAndWait(kFixture));
        CWavePanel *panel = m_frame->WavePanel();
        panel->InsertCutPoint(10);
        panel->InsertCutPoint(40);

        BoxSeen box;
        AnswerBox(&box, yes ? QMessageBox::Yes : QMessageBox::No);
        QVERIFY(m_frame->OnCommand(ID_CLEAR_CUTPOINTS));
        QCOMPARE(box.count, 1);
        QCOMPARE(box.caption, QStringLiteral("警告"));
        QCOMPARE(box.text, QStringLiteral("您确定清除全部的分割点？"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(panel->CutPoints().Count(), yes ? 0 : 2);
    }

    void saveCutPointsWritesThePtlFile()
    {
        QVERIFY(OpenAndWait(kFixture));
        CWavePanel *panel = m_frame->WavePanel();
        panel->InsertCutPoint(25);
        panel->InsertCutPoint(5);

        // No extension typed: ".ptl" is added.
        AnswerFileDialog(m_dir->filePath("points"));
        QVERIFY(m_frame->OnCommand(ID_SAVE_CUTPOINTS));
        QFile f(m_dir->filePath("points.ptl"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xD6\xA1=5\r\n\xD6\xA1=25\r\n"));

        // Cancel writes nothing.
        AnswerFileDialog(QString());
        QVERIFY(m_frame->OnCommand(ID_SAVE_CUTPOINTS));
        QCOMPARE(QDir(m_dir->path()).entryList({ "*.ptl" }).size(), 1);
    }

    void saveCutPointsReportsAFailure()
    {
        QVERIFY(OpenAndWait(kFixture));
        m_frame->WavePanel()->InsertCutPoint(5);
        // A folder takes the chosen name after the dialog has closed: no one, not even root,
        // can write the file then.
        const QString target = m_dir->filePath("taken.ptl");
        BoxSeen box;
        AnswerNext<QFileDialog>([&box, target](QFileDialog *dialog) {
            AnswerBox(&box);
            ChooseFile(dialog, target);
            QDir().mkdir(target);
        });
        QVERIFY(m_frame->OnCommand(ID_SAVE_CUTPOINTS));
        QCOMPARE(box.count, 1);
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(box.text.startsWith(QStringLiteral("无法保存分割点文件")));
    }

    void loadCutPointsAsksHowToAdd_data()
    {
        QTest::addColumn<int>("answer"); // -1 cancel, else the radio to tick
        QTest::addColumn<std::vector<int>>("expected");
        QTest::newRow("replace") << int(IDC_ADDLIST_REPLACE) << std::vector<int>({ 5, 40 });
        QTest::newRow("add") << int(IDC_ADDLIST_APPEND) << std::vector<int>({ 5, 20, 40 });
        QTest::newRow("cancel") << -1 << std::vector<int>({ 20 });
    }

    void loadCutPointsAsksHowToAdd()
    {
        QFETCH(int, answer);
        QFETCH(std::vector<int>, expected);
        QVERIFY(OpenAndWait(kFixture));
        CWavePanel *panel = m_frame->WavePanel();
        panel->InsertCutPoint(20);
        const QString path = m_dir->filePath("list.ptl");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xD6\xA1=40\r\n\xD6\xA1=5\r\n");
        f.close();

        bool sawDialog = false;
        AnswerNext<QFileDialog>([path, answer, &sawDialog](QFileDialog *dialog) {
            AnswerNext<CAddListDlg>([answer, &sawDialog](CAddListDlg *choice) {
                sawDialog = true;
                QCOMPARE(choice->windowTitle(), QStringLiteral("请选择"));
                if (answer < 0) {
                    choice->findChild<QPushButton *>(QString::number(IDCANCEL))->click();
                    return;
                }
                choice->findChild<QRadioButton *>(QString::number(answer))->click();
                choice->findChild<QPushButton *>(QString::number(IDOK))->click();
            });
            ChooseFile(dialog, path);
        });
        QVERIFY(m_frame->OnCommand(ID_LOAD_CUTPOINTS));
        QVERIFY(sawDialog);
        QCOMPARE(panel->CutPoints().Points(), expected);
    }

    void loadCutPointsStopsAtTheCapacity()
    {
        const QString longFile = LongFile(30); // about 1800 frames
        QVERIFY(!longFile.isEmpty());
        QVERIFY(OpenAndWait(longFile));
        const QString path = m_dir->filePath("big.ptl");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= CCutPointList::kCapacity + 6; ++i)
            f.write(QByteArray("\xD6\xA1=") + QByteArray::number(i) + "\r\n");
        f.close();

        BoxSeen box;
        AnswerNext<QFileDialog>([path, &box](QFileDialog *dialog) {
            AnswerNext<CAddListDlg>([&box](CAddListDlg *choice) {
                AnswerBox(&box);
                choice->accept();
            });
            ChooseFile(dialog, path);
        });
        QVERIFY(m_frame->OnCommand(ID_LOAD_CUTPOINTS));
        QCOMPARE(box.count, 1); // told once, not once per value left out
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(m_frame->WavePanel()->CutPoints().Count(), CCutPointList::kCapacity);
    }

    void addListDialogChoices()
    {
        CAddListDlg dialog;
        dialog.show();
        QCOMPARE(dialog.objectName(), QString::number(IDD_ADD_LIST));
        auto *replace = dialog.findChild<QRadioButton *>(QString::number(IDC_ADDLIST_REPLACE));
        auto *add = dialog.findChild<QRadioButton *>(QString::number(IDC_ADDLIST_APPEND));
        QVERIFY(replace && add);
        QCOMPARE(replace->text(), QStringLiteral("清除旧的分割点并从文件增加新的分割点"));
        QCOMPARE(add->text(), QStringLiteral("增加新的分割点到当前分割点列表"));
        QVERIFY(replace->isChecked());
        QCOMPARE(dialog.Choice(), int(CAddListDlg::ReplacePoints));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(dialog.Choice(), int(CAddListDlg::AddPoints));
        QTest::mouseClick(replace, Qt::LeftButton);
        QCOMPARE(dialog.Choice(), int(CAddListDlg::ReplacePoints));
        auto *ok = dialog.findChild<QPushButton *>(QString::number(IDOK));
        QVERIFY(ok && ok->isDefault());
        QCOMPARE(ok->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(dialog.findChild<QPushButton *>(QString::number(IDCANCEL))->text(),
                 QStringLiteral("取消(&C)"));
    }

    void toolbarAndStatusBarToggle()
    {
        QAction *tool = m_frame->Action(ID_VIEW_TOOLBAR);
        QAction *status = m_frame->Action(ID_VIEW_STATUS_BAR);
        QVERIFY(tool->isChecked() && status->isChecked());
        tool->trigger();
        QVERIFY(m_frame->ToolBar()->isHidden());
        QVERIFY(!tool->isChecked());
        QVERIFY(m_frame->OnCommand(ID_VIEW_TOOLBAR));
        QVERIFY(!m_frame->ToolBar()->isHidden());
        QVERIFY(tool->isChecked());
        QVERIFY(m_frame->OnCommand(ID_VIEW_STATUS_BAR));
        QVERIFY(m_frame->statusBar()->isHidden());
        QVERIFY(!status->isChecked());
        status->trigger();
        QVERIFY(!m_frame->statusBar()->isHidden());
        QVERIFY(status->isChecked());
    }

    void helpAndWebSiteOpenInTheBrowser()
    {
        // With the desktop setting "HelpWindow" off, help goes to the browser as it always did.
        QSettings desktop(QSettings::NativeFormat, QSettings::UserScope,
                          QCoreApplication::organizationName(), QCoreApplication::applicationName());
        desktop.setValue(CDesktopSettings::kHelpWindowKey, false);
        desktop.sync();
        UrlCatcher catcher;
        const QList<QUrl> &opened = catcher.m_seen;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QDesktopServices::setUrlHandler("https", &catcher, "open");

        QVERIFY(m_frame->OnCommand(ID_HELP_INDEX));
        QVERIFY(m_frame->OnCommand(ID_HELP));
        QVERIFY(m_frame->OnCommand(ID_VISIT_WEBSITE));
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");

        QCOMPARE(opened.size(), 3);
        QVERIFY(opened.at(0).isLocalFile());
        QVERIFY(opened.at(0).toLocalFile().endsWith("/help/index.html"));
        QVERIFY(QFile::exists(opened.at(0).toLocalFile()));
        QCOMPARE(opened.at(1), opened.at(0));
        QCOMPARE(opened.at(2), QUrl(CMainFrame::WebAddress()));
        QCOMPARE(opened.at(2).scheme(), QStringLiteral("https"));

        // By default help shows in the program's own window, titled with the page's topic.
        desktop.remove(CDesktopSettings::kHelpWindowKey);
        desktop.sync();
        QVERIFY(m_frame->OnCommand(ID_HELP_INDEX));
        auto *help = m_frame->findChild<CHelpWindow *>();
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        QVERIFY(help->Browser()->source().toLocalFile().endsWith("/help/index.html"));
        QCOMPARE(help->windowTitle(), help->Browser()->documentTitle());
        QVERIFY(!help->windowTitle().isEmpty());
        QCOMPARE(opened.size(), 3);
        help->close();
    }

    void contextHelpShowsItsPrompt()
    {
        QVERIFY(m_frame->OnCommand(ID_CONTEXT_HELP));
        QCOMPARE(m_frame->statusBar()->currentMessage(), QStringLiteral("选择一个对象取得帮助"));
        QTest::keyClick(m_frame.get(), Qt::Key_Escape);
        QTRY_VERIFY(m_frame->statusBar()->currentMessage().isEmpty());
    }

    void shutDownSavesTheSettings()
    {
        m_frame->Settings()->SetQuickLoad(true);
        QVERIFY(OpenAndWait(kFixture));
        m_frame.reset();
        CSettingsStore reread(SettingsFile());
        QVERIFY(reread.QuickLoad());
        QCOMPARE(reread.RecentFiles(), QStringList({ kFixture }));
    }

    void destroyingWhileLoadingWaitsForTheTask()
    {
        m_frame->OpenMp3File(kFixture);
        QVERIFY(m_frame->IsLoading());
        // Closing is refused while the load runs; destroying serves the task until it ends.
        QVERIFY(!m_frame->close());
        m_frame.reset();
    }

    void secondCopyEndsSilently()
    {
        // In-process: a lock held by a running process is refused.
        const QString lockPath = m_dir->filePath("lock");
        QLockFile first(lockPath);
        QVERIFY(CSplitterApp::TryLockInstance(first));
        QLockFile second(lockPath);
        QVERIFY(!CSplitterApp::TryLockInstance(second));
        first.unlock();
        QVERIFY(CSplitterApp::TryLockInstance(second));
        second.unlock();

        // The real program, twice, with a runtime and a settings folder of the test's own.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", runtime.filePath("config"));
        const QString lock = runtime.filePath("Quorvel MUTEX.lock");

        QProcess one;
        one.setProcessEnvironment(env);
        one.start(QUORVEL_EXE, {});
        QVERIFY(one.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), kLongWait);

        QProcess two;
        two.setProcessEnvironment(env);
        two.start(QUORVEL_EXE, {});
        QVERIFY(two.waitForFinished(kLongWait));
        QCOMPARE(two.exitStatus(), QProcess::NormalExit);
        QCOMPARE(two.exitCode(), 0);
        QVERIFY(two.readAllStandardOutput().isEmpty());
        QCOMPARE(one.state(), QProcess::Running);

        // Once the first copy is gone (even without cleaning up), a new one starts.
        one.kill();
        QVERIFY(one.waitForFinished(10000));
        QProcess three;
        three.setProcessEnvironment(env);
        three.start(QUORVEL_EXE, {});
        QVERIFY(three.waitForStarted());
        QVERIFY(!three.waitForFinished(1500));
        QCOMPARE(three.state(), QProcess::Running);
        three.kill();
        QVERIFY(three.waitForFinished(10000));
    }
};

// Qt's file dialog keeps its history in the user's configuration: give the test its own, so that
// no folder visited here (such as /dev) leaks into other programs' dialogs, or theirs into ours.
int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    TestMainFrame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainframe.moc"
