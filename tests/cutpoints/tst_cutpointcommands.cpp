// SPDX-License-Identifier: GPL-3.0-or-later
// The cut point commands of the real main window, offscreen: undo and redo of panel and menu
// edits (Ctrl+Z / Ctrl+Y, the Edit menu's texts), CUE import by command and by drop with its
// titles reaching page 3 of the save wizard, CUE and label export read back, the silence
// search marked in the panel and applied as one step, points that would make a piece without
// audio frames refused from every source, imports that find nothing, and the save wizard that
// never writes a piece without audio.
#include "CAddListDlg.h"
#include "CCueSheet.h"
#include "CCutPointCommands.h"
#include "CCutPointImport.h"
#include "CCutPointRules.h"
#include "CFrameGrid.h"
#include "CLabelFile.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CSaveWizard.h"
#include "CSettingsStore.h"
#include "CSilenceDlg.h"
#include "CWavePanel.h"
#include "SaveJob.h"
#include "resource.h"

#include "../dialogs/ModalHelper.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWizard>

#include <tuple>

#include <memory>

using Ints = std::vector<int>;
using Verdict = CCutPointRules::Verdict;

namespace {

const QString kSilence = QStringLiteral(FIXTURE_DIR "/silence/pauses_floor_digital.mp3");
const QString kShort = QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");
const QString kInfo = QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_info.mp3");
// Waits for work to end (a load, a search, a save of small fixtures), long enough for a machine
// under heavy load; a wait that succeeds returns as soon as the work has ended.
const int kLongWait = 120000;

// Two tracks after the first, disc and track texts, in UTF-8.
const char kSheet[] = "PERFORMER \"乐队\"\n"
                      "TITLE \"专辑\"\n"
                      "FILE \"pauses_floor_digital.mp3\" MP3\n"
                      "  TRACK 01 AUDIO\n    TITLE \"第一首\"\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    TITLE \"第二首\"\n    INDEX 01 00:02:00\n"
                      "  TRACK 03 AUDIO\n    TITLE \"第三首\"\n    PERFORMER \"歌手\"\n"
                      "    INDEX 01 00:05:30\n";

void Drop(CMainFrame *frame, const QString &path)
{
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path) });
    const QPoint at = frame->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
}

} // namespace

class TestCutPointCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    QString m_chosen; // what the injected file chooser answers

    CWavePanel *Panel() const { return m_frame->WavePanel(); }
    Ints Points() const { return Panel()->CutPoints().Points(); }
    QString UndoText() const { return m_frame->Action(ID_EDIT_UNDO)->text(); }
    QString RedoText() const { return m_frame->Action(ID_EDIT_REDO)->text(); }

    // False when the load did not end with a file; callers check before they use it.
    [[nodiscard]] bool OpenAndWait(const QString &path)
    {
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenMp3File(path);
        return loaded.wait(kLongWait) && m_frame->CurrentFile();
    }
    int FrameCount() const { return m_frame->CurrentFile()->Count(); }
    QString Status() const { return m_frame->statusBar()->currentMessage(); }

    QString WriteSheet(const QByteArray &bytes, const QString &name = QStringLiteral("list.cue"))
    {
        const QString path = m_dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Frames the sheet's positions (in CUE frames) map to in the open file.
    Ints SheetFrames(std::initializer_list<int> cueFrames) const
    {
        const CFrameGrid grid = CFrameGrid::Of(*m_frame->CurrentFile());
        Ints frames;
        for (int c : cueFrames)
            frames.push_back(int(grid.FrameOfCueFrames(c)));
        return frames;
    }

    // The keys as a user presses them: to the widget that has the focus in the main window,
    // which is active again once a modal window has closed (offscreen, it is activated here).
    static QWidget *KeyTarget(QWidget *window)
    {
        if (!window->isActiveWindow()) {
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                qWarning("main window not active");
        }
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : window;
    }
    void KeyUndo() { QTest::keyClick(KeyTarget(m_frame.get()), Qt::Key_Z, Qt::ControlModifier); }
    void KeyRedo() { QTest::keyClick(KeyTarget(m_frame.get()), Qt::Key_Y, Qt::ControlModifier); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_frame = std::make_unique<CMainFrame>(m_dir->filePath(QStringLiteral("quorvel.ini")));
        m_frame->SetNativeDialogs(false);
        m_frame->CutPointCommands()->SetFileChooser(
            [this](bool, const QString &, const QString &) { return m_chosen; });
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        QVERIFY(OpenAndWait(kSilence));
        // Ctrl+Z and Ctrl+Y reach the window's actions while it is the active window.
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    }

    void cleanup()
    {
        m_frame.reset();
        m_dir.reset();
    }

    void editMenuFollowsTheHistory()
    {
        QStringList titles;
        for (QAction *a : m_frame->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles.mid(0, 2), QStringList({ "文件(&F)", "编辑(&E)" }));
        QMenu *edit = m_frame->menuBar()->actions().at(1)->menu();
        QCOMPARE(edit->actions(), QList<QAction *>({ m_frame->Action(ID_EDIT_UNDO),
                                                     m_frame->Action(ID_EDIT_REDO) }));
        QCOMPARE(m_frame->Action(ID_EDIT_UNDO)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(m_frame->Action(ID_EDIT_REDO)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
        QCOMPARE(UndoText(), QStringLiteral("撤销"));
        QCOMPARE(RedoText(), QStringLiteral("重做"));
        QVERIFY(!m_frame->Action(ID_EDIT_UNDO)->isEnabled());
        QVERIFY(!m_frame->OnCommand(ID_EDIT_UNDO));

        Panel()->SetCursorFrame(50);
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        QCOMPARE(UndoText(), QStringLiteral("撤销 插入分割点"));
        QVERIFY(m_frame->Action(ID_EDIT_UNDO)->isEnabled());
        KeyUndo();
        QCOMPARE(Points(), Ints {});
        QCOMPARE(UndoText(), QStringLiteral("撤销"));
        QCOMPARE(RedoText(), QStringLiteral("重做 插入分割点"));
        KeyRedo();
        QCOMPARE(Points(), Ints { 50 });
    }

    // A drag is one step however many moves it makes; delete from the context menu, clear and
    // insert are steps of their own; each undo gives the list before its step exactly.
    void panelEditsUndoOneByOne()
    {
        Panel()->SetCursorFrame(50);
        m_frame->OnCommand(ID_SET_CUTPOINT);
        Panel()->SetCursorFrame(200);
        m_frame->OnCommand(ID_SET_CUTPOINT);
        QCOMPARE(Points(), (Ints { 50, 200 }));

        // Frame 50 is column 10 of the panel shown from frame 0.
        QWidget *viewport = Panel()->viewport();
        const int y = viewport->height() / 2;
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, y));
        for (int x = 12; x <= 30; x += 2)
            QTest::mouseMove(viewport, QPoint(x, y));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(30, y));
        QCOMPARE(Points(), (Ints { 150, 200 }));
        QCOMPARE(UndoText(), QStringLiteral("撤销 拖动分割点"));

        AnswerMessageBox(this, QMessageBox::Yes);
        QVERIFY(m_frame->OnCommand(ID_CLEAR_CUTPOINTS));
        QCOMPARE(Points(), Ints {});
        QCOMPARE(UndoText(), QStringLiteral("撤销 清除全部分割点"));

        KeyUndo();
        QCOMPARE(Points(), (Ints { 150, 200 }));
        KeyUndo();
        QCOMPARE(Points(), (Ints { 50, 200 }));
        QCOMPARE(UndoText(), QStringLiteral("撤销 插入分割点"));
        // The list file written after the undo is the one written before the drag.
        const QString ptl = m_dir->filePath(QStringLiteral("a.ptl"));
        QVERIFY(Panel()->CutPoints().SaveFile(ptl));
        QFile file(ptl);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), CCutPointList::ToFileBytes({ 50, 200 }));

        // A new edit after an undo drops what could have been redone.
        Panel()->RemoveCutPointsAt(200);
        QCOMPARE(UndoText(), QStringLiteral("撤销 删除分割点"));
        QVERIFY(!m_frame->Action(ID_EDIT_REDO)->isEnabled());
        KeyUndo();
        KeyUndo();
        KeyUndo();
        QCOMPARE(Points(), Ints {});
        QVERIFY(!m_frame->Action(ID_EDIT_UNDO)->isEnabled());
    }

    // A time typed in the add dialog names its frame, unless the AddDialogTimes setting is
    // off: then only whole numbers pass, as before.
    void addDialogTimesFollowTheSetting()
    {
        m_frame->Settings()->SetAddDialogTimes(true);
        WhenModal<QDialog>(this, [](QDialog *dialog) {
            Control<QLineEdit>(dialog, IDC_ADD_FRAME)->setText(QStringLiteral("0:02.0"));
            dialog->accept();
        });
        QVERIFY(m_frame->OnCommand(ID_ADD_CUTPOINTS));
        const int frame = int(CFrameGrid::Of(*m_frame->CurrentFile()).FrameOfMicroseconds(2000000));
        QCOMPARE(Points(), Ints { frame });
        QCOMPARE(UndoText(), QStringLiteral("撤销 增加分割点"));

        m_frame->Settings()->SetAddDialogTimes(false);
        std::shared_ptr<MessageRecord> box;
        WhenModal<QDialog>(this, [this, &box](QDialog *dialog) {
            Control<QLineEdit>(dialog, IDC_ADD_FRAME)->setText(QStringLiteral("0:02.0"));
            box = AnswerMessageBox(this, QMessageBox::Ok);
            dialog->accept();
            dialog->reject();
        });
        m_frame->OnCommand(ID_ADD_CUTPOINTS);
        QVERIFY(box && box->shown);
        QCOMPARE(box->text, QStringLiteral("请输入一个整数."));
        QCOMPARE(Points(), Ints { frame });
    }

    // The setting is stored only once it was turned off (or was already stored), so files
    // written before keep their keys.
    void addDialogTimesStored()
    {
        const QString path = m_dir->filePath(QStringLiteral("store.ini"));
        { CSettingsStore store(path); }
        QVERIFY(!QSettings(path, QSettings::IniFormat).contains(QStringLiteral("AddDialogTimes")));
        {
            CSettingsStore store(path);
            QVERIFY(store.AddDialogTimes());
            store.SetAddDialogTimes(false);
        }
        QVERIFY(!CSettingsStore(path).AddDialogTimes());
        {
            CSettingsStore store(path);
            store.SetAddDialogTimes(true);
        }
        QVERIFY(CSettingsStore(path).AddDialogTimes());
    }

    void cueImportIsOneStepWithTitles()
    {
        Panel()->SetCursorFrame(10);
        m_frame->OnCommand(ID_SET_CUTPOINT);
        m_chosen = WriteSheet(kSheet);
        QVERIFY(m_frame->OnCommand(ID_IMPORT_CUE));
        const Ints sheet = SheetFrames({ 150, 5 * 75 + 30 });
        QCOMPARE(Points(), sheet);
        QCOMPARE(UndoText(), QStringLiteral("撤销 导入 CUE"));
        const CCutPointHistory::Titles &titles = m_frame->CutPointCommands()->Titles();
        QCOMPARE(titles.at(0).title, QStringLiteral("第一首"));
        QCOMPARE(titles.at(sheet[0]).title, QStringLiteral("第二首"));
        QCOMPARE(titles.at(sheet[1]).artist, QStringLiteral("歌手"));
        QCOMPARE(titles.at(sheet[1]).album, QStringLiteral("专辑"));

        KeyUndo();
        QCOMPARE(Points(), Ints { 10 });
        QVERIFY(m_frame->CutPointCommands()->Titles().empty());
        KeyRedo();
        QCOMPARE(Points(), sheet);
        QCOMPARE(m_frame->CutPointCommands()->Titles().size(), size_t(3));

        // The imported list counts as loaded: opening another file asks nothing, and forgets
        // the steps and the titles.
        QVERIFY(!m_frame->CutPointCommands()->IsModified());
        QVERIFY(OpenAndWait(kShort));
        QVERIFY(!m_frame->Action(ID_EDIT_UNDO)->isEnabled());
        QVERIFY(!m_frame->Action(ID_EDIT_REDO)->isEnabled());
        QVERIFY(m_frame->CutPointCommands()->Titles().empty());
    }

    void droppedCueSetsTheCuts()
    {
        const QString path = WriteSheet(kSheet, QStringLiteral("dropped.CUE"));
        Drop(m_frame.get(), path);
        const Ints sheet = SheetFrames({ 150, 5 * 75 + 30 });
        QTRY_COMPARE(Points(), sheet);
        QCOMPARE(UndoText(), QStringLiteral("撤销 导入 CUE"));
        QCOMPARE(m_frame->CurrentFile()->FileName(), kSilence.toStdString()); // no file opened
    }

    // Every problem of a sheet is told in one message, naming the sheet; what could be read
    // is applied.
    void cueWarningsInOneMessage()
    {
        m_chosen = WriteSheet("FILE \"other.mp3\" MP3\n"
                              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 01 00:03:00\n"
                              "  TRACK 03 AUDIO\n    INDEX 01 80:00:00\n",
                              QStringLiteral("warn.cue"));
        const auto box = AnswerMessageBox(this, QMessageBox::Ok);
        QVERIFY(m_frame->OnCommand(ID_IMPORT_CUE));
        QVERIFY(box->shown);
        QCOMPARE(box->icon, QMessageBox::Warning);
        QCOMPARE(box->text.count(QStringLiteral("warn.cue")), 2);
        QVERIFY(box->text.contains(QStringLiteral("other.mp3")));
        QCOMPARE(Points(), SheetFrames({ 225 }));
    }

    void unreadableCueChangesNothing()
    {
        m_chosen = m_dir->filePath(QStringLiteral("missing.cue"));
        const auto box = AnswerMessageBox(this, QMessageBox::Ok);
        QVERIFY(m_frame->OnCommand(ID_IMPORT_CUE));
        QVERIFY(box->shown);
        QCOMPARE(box->icon, QMessageBox::Critical);
        QVERIFY(box->text.contains(QStringLiteral("missing.cue")));
        QVERIFY(!m_frame->Action(ID_EDIT_UNDO)->isEnabled());
    }

    // What is exported reads back as the same cut points with the same titles.
    void exportReadsBack_data()
    {
        QTest::addColumn<int>("exportId");
        QTest::addColumn<int>("importId");
        QTest::addColumn<QString>("name");
        QTest::newRow("cue") << ID_EXPORT_CUE << ID_IMPORT_CUE << QStringLiteral("out.cue");
        QTest::newRow("labels") << ID_EXPORT_LABELS << ID_IMPORT_LABELS
                                << QStringLiteral("out.txt");
    }
    void exportReadsBack()
    {
        QFETCH(int, exportId);
        QFETCH(int, importId);
        QFETCH(QString, name);
        m_chosen = WriteSheet(kSheet);
        m_frame->OnCommand(ID_IMPORT_CUE);
        // A point added by hand goes out untitled.
        Panel()->SetCursorFrame(301);
        m_frame->OnCommand(ID_SET_CUTPOINT);
        const Ints points = Points();
        const CCutPointHistory::Titles titles = m_frame->CutPointCommands()->Titles();

        m_chosen = m_dir->filePath(name);
        QVERIFY(m_frame->OnCommand(exportId));
        QVERIFY(QFile::exists(m_chosen));
        AnswerMessageBox(this, QMessageBox::Yes);
        m_frame->OnCommand(ID_CLEAR_CUTPOINTS);
        QCOMPARE(Points(), Ints {});
        QVERIFY(m_frame->OnCommand(importId));
        QCOMPARE(Points(), points);
        const CCutPointHistory::Titles back = m_frame->CutPointCommands()->Titles();
        QCOMPARE(back.size(), titles.size());
        for (const auto &[key, piece] : titles)
            QCOMPARE(back.at(key).title, piece.title);
    }

    void wizardPageThreeShowsImportedTitles()
    {
        m_frame->Settings()->SetID3SaveType(0);
        m_chosen = WriteSheet(kSheet);
        m_frame->OnCommand(ID_IMPORT_CUE);

        QStringList shown;
        WhenModal<CSaveWizard>(this, [&shown](CSaveWizard *wizard) {
            wizard->next();
            wizard->next();
            if (wizard->currentId() == CSaveWizard::Step03) {
                auto *list = wizard->currentPage()->findChild<QTreeWidget *>();
                QLineEdit *title = Control<QLineEdit>(wizard->currentPage(), IDC_WIZ_TAG_TITLE);
                for (int row = 0; list && title && row < list->topLevelItemCount(); ++row) {
                    list->setCurrentItem(list->topLevelItem(row));
                    shown << title->text();
                }
            }
            wizard->reject();
        });
        // A cancel before any piece is written asks nothing.
        m_frame->OnCommand(ID_FILE_SAVE_SPLIT);
        QCOMPARE(shown, QStringList({ "第一首", "第二首", "第三首" }));
    }

    // The search marks its pauses in the panel while the dialog is open; applying them
    // replaces the list as one step, which undo takes back.
    void silenceAppliedAndUndone()
    {
        Panel()->SetCursorFrame(10);
        m_frame->OnCommand(ID_SET_CUTPOINT);
        Ints cuts;
        size_t marksWhileOpen = 0;
        WhenModal<CSilenceDlg>(this, [&](CSilenceDlg *dialog) {
            QSignalSpy found(dialog, &CSilenceDlg::PausesFound);
            dialog->StartSearch();
            if (!found.wait(kLongWait) && found.isEmpty())
                return dialog->reject();
            cuts = dialog->CutFrames();
            marksWhileOpen = Panel()->Marks().size();
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(m_frame->OnCommand(ID_FIND_SILENCE));
        QCOMPARE(cuts.size(), size_t(2));
        QCOMPARE(marksWhileOpen, size_t(2));
        QVERIFY(Panel()->Marks().empty());
        QCOMPARE(Points(), cuts);
        QCOMPARE(UndoText(), QStringLiteral("撤销 静音处切割"));
        KeyUndo();
        QCOMPARE(Points(), Ints { 10 });
    }

    void silenceAddsToTheList()
    {
        Panel()->SetCursorFrame(10);
        m_frame->OnCommand(ID_SET_CUTPOINT);
        Ints cuts;
        WhenModal<CSilenceDlg>(this, [&](CSilenceDlg *dialog) {
            QSignalSpy found(dialog, &CSilenceDlg::PausesFound);
            dialog->StartSearch();
            if (!found.wait(kLongWait) && found.isEmpty())
                return dialog->reject();
            cuts = dialog->CutFrames();
            dialog->SetReplaceExisting(false);
            dialog->accept();
        });
        m_frame->OnCommand(ID_FIND_SILENCE);
        QCOMPARE(cuts.size(), size_t(2));
        QCOMPARE(Points(), (Ints { 10, cuts[0], cuts[1] }));
        KeyUndo();
        QCOMPARE(Points(), Ints { 10 });
    }

    // A cut of the search on a frame that already has a point is left out and counted.
    void silenceLeavesOutPointsOnTheSameFrame()
    {
        Ints cuts;
        WhenModal<CSilenceDlg>(this, [&](CSilenceDlg *dialog) {
            QSignalSpy found(dialog, &CSilenceDlg::PausesFound);
            dialog->StartSearch();
            if (!found.wait(kLongWait) && found.isEmpty())
                return dialog->reject();
            cuts = dialog->CutFrames();
            if (!cuts.empty())
                Panel()->CutPoints().Insert(cuts[0]); // already there when the cuts are applied
            dialog->SetReplaceExisting(false);
            dialog->accept();
        });
        m_frame->OnCommand(ID_FIND_SILENCE);
        QCOMPARE(cuts.size(), size_t(2));
        QCOMPARE(Points(), cuts);
        QVERIFY2(Status().contains(CCutPointRules::DroppedMessage(1)), qPrintable(Status()));
    }

    // A point that would make a piece without audio frames is refused, with the reason in the
    // status bar, whether it comes from the insert command (key or menu), a double click or a
    // drag in the panel, or the add dialog; nothing of it reaches the undo history.
    void singlePointsMakingEmptyPiecesAreRefused()
    {
        const int last = FrameCount() - 1;
        Panel()->SetCursorFrame(50);
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        QCOMPARE(Points(), Ints { 50 });
        QCOMPARE(Status(), CCutPointRules::Message(Verdict::Duplicate, 50));
        for (const auto &[frame, verdict] : { std::pair { 0, Verdict::TooEarly },
                                             std::pair { last, Verdict::TooLate } }) {
            Panel()->SetCursorFrame(frame);
            QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
            QCOMPARE(Points(), Ints { 50 });
            QCOMPARE(Status(), CCutPointRules::Message(verdict, frame));
        }
        QCOMPARE(m_frame->CutPointCommands()->History().Count(), 1);

        // Frame 50 is column 10 of the panel shown from frame 0, frame 200 column 40.
        QWidget *viewport = Panel()->viewport();
        const int y = viewport->height() / 2;
        m_frame->statusBar()->clearMessage();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, y));
        QCOMPARE(Points(), Ints { 50 });
        QCOMPARE(Status(), CCutPointRules::Message(Verdict::Duplicate, 50));
        Panel()->SetCursorFrame(200);
        QVERIFY(m_frame->OnCommand(ID_SET_CUTPOINT));
        m_frame->statusBar()->clearMessage();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(40, y));
        for (int x = 38; x >= 10; x -= 2)
            QTest::mouseMove(viewport, QPoint(x, y));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, y));
        QCOMPARE(Points(), (Ints { 50, 200 }));
        QCOMPARE(Status(), CCutPointRules::Message(Verdict::Duplicate, 50));
        QCOMPARE(UndoText(), QStringLiteral("撤销 插入分割点"));

        // The add dialog: a frame typed as 3 goes in as frame 0; the last frame typed as a time.
        const CFrameGrid grid = CFrameGrid::Of(*m_frame->CurrentFile());
        for (const auto &[typedText, frame, verdict] :
             { std::tuple { QStringLiteral("3"), 0, Verdict::TooEarly },
               std::tuple { CLabelFile::FormatSeconds(grid.MicrosecondsOf(last)), last,
                            Verdict::TooLate } }) {
            const QString typed = typedText;
            WhenModal<QDialog>(this, [typed](QDialog *dialog) {
                Control<QLineEdit>(dialog, IDC_ADD_FRAME)->setText(typed);
                dialog->accept();
            });
            QVERIFY(m_frame->OnCommand(ID_ADD_CUTPOINTS));
            QCOMPARE(Points(), (Ints { 50, 200 }));
            QCOMPARE(Status(), CCutPointRules::Message(verdict, frame));
        }
        // Equal parts of one frame each: frame 0 and the frames already cut are left out.
        WhenModal<QDialog>(this, [this](QDialog *dialog) {
            Control<QRadioButton>(dialog, IDC_ADD_MODE_PARTS)->click();
            Control<QLineEdit>(dialog, IDC_ADD_PARTS)->setText(QString::number(FrameCount()));
            dialog->accept();
        });
        QVERIFY(m_frame->OnCommand(ID_ADD_CUTPOINTS));
        Ints every;
        for (int f = 1; f < last; ++f)
            every.push_back(f);
        QCOMPARE(Points(), every);
        QCOMPARE(Status(), CCutPointRules::DroppedMessage(3));
    }

    // A list read from a file (".ptl", CUE sheet, label list) loses the points that would make
    // a piece without audio frames and says how many.
    void loadedListsDropPointsMakingEmptyPieces_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("ptl") << QStringLiteral("ptl");
        QTest::newRow("cue") << QStringLiteral("cue");
        QTest::newRow("labels") << QStringLiteral("labels");
    }

    void loadedListsDropPointsMakingEmptyPieces()
    {
        QFETCH(QString, kind);
        const int last = FrameCount() - 1;
        const CFrameGrid grid = CFrameGrid::Of(*m_frame->CurrentFile());
        Panel()->SetCursorFrame(120);
        QByteArray bytes;
        int command = 0;
        Ints expected { 50, 120 };
        int dropped = 0;
        if (kind == "ptl") {
            // 0, a second 50, the last frame, a frame past the end, -1 (the cursor, again 120).
            bytes = CCutPointList::ToFileBytes({ 0, 50, 50, 120, last, last + 100, -1 });
            command = ID_LOAD_CUTPOINTS;
            dropped = 5;
            WhenModal<CAddListDlg>(this, [](CAddListDlg *choice) { choice->accept(); });
        } else if (kind == "cue") {
            for (int k = 0; k < 3; ++k) {
                const int frame = k == 0 ? 50 : (k == 1 ? 120 : last);
                bytes += QStringLiteral("TRACK %1 AUDIO\nINDEX 01 %2\n")
                                 .arg(k + 1)
                                 .arg(CCueSheet::FormatTime(grid.CueFramesOf(frame)))
                                 .toUtf8();
            }
            command = ID_IMPORT_CUE;
            dropped = 1;
        } else {
            for (int frame : { 50, 120, last })
                bytes += (CLabelFile::FormatSeconds(grid.MicrosecondsOf(frame)) + "\t"
                          + CLabelFile::FormatSeconds(grid.MicrosecondsOf(frame)) + "\tx\n")
                                 .toUtf8();
            command = ID_IMPORT_LABELS;
            dropped = 1;
        }
        m_chosen = WriteSheet(bytes, QStringLiteral("list.") + kind);
        const auto box = kind == "ptl" ? nullptr : AnswerMessageBox(this, QMessageBox::Ok);
        QVERIFY(m_frame->OnCommand(command));
        QCOMPARE(Points(), expected);
        if (box) {
            QVERIFY(box->shown);
            QCOMPARE(box->icon, QMessageBox::Warning);
            QVERIFY2(box->text.contains(CCutPointRules::DroppedMessage(dropped)), qPrintable(box->text));
        } else {
            QVERIFY2(Status().contains(CCutPointRules::DroppedMessage(dropped)), qPrintable(Status()));
        }
        QVERIFY(!m_frame->CutPointCommands()->IsModified()); // loaded
    }

    // A CUE sheet or label list that gives no cut point keeps the points there are and says
    // what was wrong in a message box; UTF-16 sheets with a byte order mark are read.
    void importsThatFindNothingKeepThePoints_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty sheet") << int(ID_IMPORT_CUE) << QByteArray() << QStringLiteral("是空的");
        QTest::newRow("binary sheet") << int(ID_IMPORT_CUE) << QByteArray("\xFF\xFB\x90\0\0\0\x01", 7)
                                      << QStringLiteral("不是文本文件");
        QTest::newRow("sheet without tracks") << int(ID_IMPORT_CUE) << QByteArray("TITLE \"x\"\n")
                                              << QStringLiteral("没有曲目");
        QTest::newRow("empty label list") << int(ID_IMPORT_LABELS) << QByteArray() << QStringLiteral("是空的");
        QTest::newRow("no valid label line")
            << int(ID_IMPORT_LABELS) << QByteArray("a\tb\n\nc\n")
            << QStringLiteral("跳过了 2 行无法识别的内容（第一处在第 1 行）");
    }

    void importsThatFindNothingKeepThePoints()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Panel()->SetCursorFrame(10);
        m_frame->OnCommand(ID_SET_CUTPOINT);
        m_frame->statusBar()->clearMessage();
        m_chosen = WriteSheet(bytes, QStringLiteral("nothing.txt"));
        const auto box = AnswerMessageBox(this, QMessageBox::Ok);
        QVERIFY(m_frame->OnCommand(command));
        QVERIFY(box->shown);
        QCOMPARE(box->icon, QMessageBox::Critical);
        QVERIFY2(box->text.startsWith(QStringLiteral("没有导入分割点")), qPrintable(box->text));
        QVERIFY2(box->text.contains(QStringLiteral("nothing.txt")) && box->text.contains(reason),
                 qPrintable(box->text));
        QCOMPARE(Points(), Ints { 10 });
        QCOMPARE(UndoText(), QStringLiteral("撤销 插入分割点"));
        QVERIFY(Status().isEmpty());
    }

    void utf16SheetsAreRead_data()
    {
        QTest::addColumn<bool>("littleEndian");
        QTest::newRow("UTF-16 LE") << true;
        QTest::newRow("UTF-16 BE") << false;
    }

    void utf16SheetsAreRead()
    {
        QFETCH(bool, littleEndian);
        const QString text = QString::fromUtf8(kSheet);
        QByteArray bytes(littleEndian ? "\xFF\xFE" : "\xFE\xFF", 2);
        for (QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
        }
        m_chosen = WriteSheet(bytes, QStringLiteral("wide.cue"));
        QVERIFY(m_frame->OnCommand(ID_IMPORT_CUE));
        QCOMPARE(Points(), SheetFrames({ 150, 5 * 75 + 30 }));
        QCOMPARE(m_frame->CutPointCommands()->Titles().at(0).title, QStringLiteral("第一首"));
        QCOMPARE(Status(), QStringLiteral("已从 wide.cue 导入 2 个分割点"));
    }

    // Whatever segments the wizard is handed, a piece without audio frames (an empty range, the
    // header frame alone) is shown unticked, cannot be ticked, and is not written.
    void wizardNeverWritesEmptyPieces_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("exact");
        QTest::newRow("plain") << kSilence << false;
        QTest::newRow("exact") << kSilence << true;
        QTest::newRow("header frame, plain") << kInfo << false;
        QTest::newRow("header frame, exact") << kInfo << true;
    }

    void wizardNeverWritesEmptyPieces()
    {
        QFETCH(QString, source);
        QFETCH(bool, exact);
        CMp3File file(QFile::encodeName(source).toStdString());
        QVERIFY(file.Scan());
        const int count = file.Count();
        QVERIFY(count > 20);
        const auto audio = SaveJob::AudioFrames(file);
        QCOMPARE(audio.first, source == kInfo ? 1 : 0);
        QCOMPARE(audio.second, count);
        const QString out = m_dir->filePath(QStringLiteral("pieces"));
        QVERIFY(QDir().mkpath(out));
        // [0, 0] holds audio only without a header frame; [10, 9] and [N, N - 1] hold nothing.
        SaveJob job = SaveJob::Make({ { 0, 0 }, { 1, 9 }, { 10, 9 }, { 10, count - 1 },
                                      { count, count - 1 } },
                                    &file, source, out);
        job.exact = exact;
        const QList<bool> audible { audio.first == 0, true, false, true, false };

        CSaveWizard wizard(job, 2);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QList<bool> ticked;
        QList<bool> tickable;
        for (int i = 0; i < 8 && wizard.currentId() < CSaveWizard::Step06; ++i) {
            if (wizard.currentId() == CSaveWizard::Step05) {
                auto *list = wizard.currentPage()->findChild<QTreeWidget *>();
                QVERIFY(list);
                for (int row = 0; row < list->topLevelItemCount(); ++row) {
                    ticked << (list->topLevelItem(row)->checkState(0) == Qt::Checked);
                    tickable << list->topLevelItem(row)->flags().testFlag(Qt::ItemIsUserCheckable);
                }
            }
            QAbstractButton *commit = wizard.button(QWizard::CommitButton);
            (commit->isVisible() ? commit : wizard.button(QWizard::NextButton))->click();
        }
        QCOMPARE(ticked, audible);
        QCOMPARE(tickable, audible);
        QTRY_COMPARE_WITH_TIMEOUT(wizard.currentId(), int(CSaveWizard::Step07), kLongWait);
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), int(audible.count(true)));
        for (const QFileInfo &piece : QDir(out).entryInfoList(QDir::Files)) {
            CMp3File written(QFile::encodeName(piece.filePath()).toStdString());
            QVERIFY(written.Scan());
            const auto frames = SaveJob::AudioFrames(written);
            QVERIFY2(frames.second > frames.first, qPrintable(piece.fileName()));
        }
        wizard.reject();
    }
};

QTEST_MAIN(TestCutPointCommands)
#include "tst_cutpointcommands.moc"
