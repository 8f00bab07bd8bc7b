// The cut point commands of the real main window, offscreen: undo and redo of panel and menu
// edits (Ctrl+Z / Ctrl+Y, the Edit menu's texts), CUE import by command and by drop with its
// titles reaching page 3 of the save wizard, CUE and label export read back, and the silence
// search marked in the panel and applied as one step.
#include "CCutPointCommands.h"
#include "CCutPointImport.h"
#include "CFrameGrid.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CSaveWizard.h"
#include "CSettingsStore.h"
#include "CSilenceDlg.h"
#include "CWavePanel.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using Ints = std::vector<int>;

namespace {

const QString kSilence = QStringLiteral(FIXTURE_DIR "/silence/pauses_floor_digital.mp3");
const QString kShort = QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");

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

    void OpenAndWait(const QString &path)
    {
        QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
        m_frame->OpenMp3File(path);
        QVERIFY(loaded.wait(20000));
        QVERIFY(m_frame->CurrentFile());
    }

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
        OpenAndWait(kSilence);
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
        QCOMPARE(UndoText(), QStringLiteral("撤销 插入切割点"));
        QVERIFY(m_frame->Action(ID_EDIT_UNDO)->isEnabled());
        KeyUndo();
        QCOMPARE(Points(), Ints {});
        QCOMPARE(UndoText(), QStringLiteral("撤销"));
        QCOMPARE(RedoText(), QStringLiteral("重做 插入切割点"));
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
        QCOMPARE(UndoText(), QStringLiteral("撤销 拖动切割点"));

        AnswerMessageBox(this, QMessageBox::Yes);
        QVERIFY(m_frame->OnCommand(ID_CLEAR_CUTPOINTS));
        QCOMPARE(Points(), Ints {});
        QCOMPARE(UndoText(), QStringLiteral("撤销 清除全部分割点"));

        KeyUndo();
        QCOMPARE(Points(), (Ints { 150, 200 }));
        KeyUndo();
        QCOMPARE(Points(), (Ints { 50, 200 }));
        QCOMPARE(UndoText(), QStringLiteral("撤销 插入切割点"));
        // The list file written after the undo is the one written before the drag.
        const QString ptl = m_dir->filePath(QStringLiteral("a.ptl"));
        QVERIFY(Panel()->CutPoints().SaveFile(ptl));
        QFile file(ptl);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), CCutPointList::ToFileBytes({ 50, 200 }));

        // A new edit after an undo drops what could have been redone.
        Panel()->RemoveCutPointsAt(200);
        QCOMPARE(UndoText(), QStringLiteral("撤销 删除切割点"));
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

        // Opening another file forgets the steps and the titles.
        OpenAndWait(kShort);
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
            if (!found.wait(20000) && found.isEmpty())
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
            if (!found.wait(20000) && found.isEmpty())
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
};

QTEST_MAIN(TestCutPointCommands)
#include "tst_cutpointcommands.moc"
