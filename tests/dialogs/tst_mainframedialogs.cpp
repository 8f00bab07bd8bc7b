// SPDX-License-Identifier: GPL-3.0-or-later
// The four dialog commands of the main window, from their actions (the menu items and toolbar
// buttons share them), with a real file loaded: what each does with the panel and the store.
#include "CAddCutPointDlg.h"
#include "CColorButton.h"
#include "CMP3InfoDlg.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CPointEditorDlg.h"
#include "CSettingsDlg.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "ModalHelper.h"
#include "resource.h"

#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// Each test gets a CMainFrame built on a settings file in a new temporary folder, shown at 800 by
// 500, with the GBK-tagged fixture fully loaded. A test registers a WhenModal handler for the
// dialog and then fires the frame's action. The handler fills in and closes the dialog from inside
// its modal loop. The test then checks the flag that the registration returned, and the effect on
// the wave panel's cut points, the settings store, the written file or the panel's pixels.
class TestMainFrameDialogs final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addCutPointRoundsTheFrame();
    void editorChangesThePanelsList();
    void informationOfTheOpenFile();
    void backgroundColourRedrawsAtOnce();

private:
    static int CountPixels(const QImage &image, const QColor &color);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainFrame> m_frame;
};

void TestMainFrameDialogs::initTestCase()
{
    // Qt's widget-based dialogs, including the colour chooser opened from the settings sheet, are
    // used instead of platform ones, so the handlers can find and drive them.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestMainFrameDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The settings file lives in a fresh temporary folder, so every test starts from a new store
    // and the value read back later was written by this test alone.
    m_frame = std::make_unique<CMainFrame>(m_dir->filePath(QStringLiteral("quorvel.ini")));
    m_frame->SetNativeDialogs(false);
    m_frame->resize(800, 500);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    // The spy is attached before the open call so a FileLoaded emitted during loading is not
    // missed; the wait allows up to two minutes.
    QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
    m_frame->OpenMp3File(QStringLiteral(FIXTURE_DIR "/id3v1_gbk_mpeg1_44k.mp3"));
    QVERIFY(loaded.wait(120000));
    QVERIFY(m_frame->CurrentFile() && m_frame->CurrentFile()->Count() > 0);
}

void TestMainFrameDialogs::cleanup()
{
    // The frame goes first, while the folder holding its settings file still exists.
    m_frame.reset();
    m_dir.reset();
}

int TestMainFrameDialogs::CountPixels(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == color.rgb();
    return n;
}

void TestMainFrameDialogs::addCutPointRoundsTheFrame()
{
    QObject scope;
    const int count = m_frame->CurrentFile()->Count();
    QVERIFY(count > 40);
    m_frame->WavePanel()->InsertCutPoint(40);
    // Registered before the action fires, because trigger blocks inside the dialog's modal loop
    // and the handler has to run from within it.
    auto done = WhenModal<CAddCutPointDlg>(&scope, [](CAddCutPointDlg *dialog) {
        auto *edit = Control<QLineEdit>(dialog, IDC_ADD_FRAME);
        edit->setText(QStringLiteral("34"));
        Control<QPushButton>(dialog, IDOK)->click();
    });
    m_frame->Action(ID_ADD_CUTPOINTS)->trigger();
    QVERIFY(*done);
    // Typing 34 stores 30, not 34, so the dialog does not keep the typed frame as is, and the new
    // point sorts before the existing 40.
    QCOMPARE(m_frame->WavePanel()->CutPoints().Points(), (std::vector<int> { 30, 40 }));

    // A frame past the end of the open file is refused with its range; cancel then adds nothing.
    std::shared_ptr<MessageRecord> box;
    WhenModal<CAddCutPointDlg>(&scope, [&](CAddCutPointDlg *dialog) {
        Control<QLineEdit>(dialog, IDC_ADD_FRAME)->setText(QString::number(count));
        // count is one past the last valid frame index. The answer is registered before the OK
        // click because the range message opens modally from that click.
        box = AnswerMessageBox(&scope, QMessageBox::Ok);
        Control<QPushButton>(dialog, IDOK)->click();
        dialog->reject();
    });
    m_frame->Action(ID_ADD_CUTPOINTS)->trigger();
    QVERIFY(box && box->shown);
    QCOMPARE(box->text, CAddCutPointDlg::FrameRangeMessage(count));
    QVERIFY(box->text.contains(QStringLiteral("0 至 %1").arg(count - 1)));
    QCOMPARE(m_frame->WavePanel()->CutPoints().Count(), 2);
}

void TestMainFrameDialogs::editorChangesThePanelsList()
{
    QObject scope;
    m_frame->WavePanel()->InsertCutPoint(10);
    m_frame->WavePanel()->InsertCutPoint(30);
    int rows = 0;
    auto done = WhenModal<CPointEditorDlg>(&scope, [&](CPointEditorDlg *dialog) {
        rows = dialog->List()->rowCount();
        // The list shows three rows for two points, and deleting row 1 removes point 10.
        dialog->List()->selectRow(1);
        Control<QPushButton>(dialog, IDC_EDITOR_DELETE)->click();
        // The dialog is cancelled, yet the deletion stays: the editor changes the panel's list
        // directly, not on OK.
        dialog->reject();
    });
    m_frame->Action(ID_EDIT_CUTPOINTS)->trigger();
    QVERIFY(*done);
    QCOMPARE(rows, 3);
    QCOMPARE(m_frame->WavePanel()->CutPoints().Points(), std::vector<int> { 30 });
}

void TestMainFrameDialogs::informationOfTheOpenFile()
{
    QObject scope;
    QStringList labels;
    QString title;
    auto done = WhenModal<CMP3InfoDlg>(&scope, [&](CMP3InfoDlg *dialog) {
        for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
            labels << dialog->List()->topLevelItem(i)->text(0);
        // Row 7 is the title row, and its second column holds the title decoded from the fixture's
        // GBK tag.
        title = dialog->List()->topLevelItem(7)->text(1);
        dialog->reject();
    });
    m_frame->Action(ID_MP3_INFO)->trigger();
    QVERIFY(*done);
    QCOMPARE(labels.size(), 12);
    QCOMPARE(labels.at(7), QStringLiteral("标题："));
    QCOMPARE(title, QStringLiteral("测试标题"));
}

void TestMainFrameDialogs::backgroundColourRedrawsAtOnce()
{
    QObject scope;
    const QColor chosen(1, 2, 250);
    CWavePanel *panel = m_frame->WavePanel();
    // Before the change no viewport pixel has exactly the chosen colour, so any later match can
    // only come from the redraw.
    QCOMPARE(CountPixels(panel->viewport()->grab().toImage(), chosen), 0);

    auto done = WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
        dialog->Tabs()->setCurrentIndex(1);
        // Registered inside the settings handler before the colour button is clicked, because that
        // click opens the chooser modally.
        WhenModal<QColorDialog>(&scope, [&](QColorDialog *chooser) {
            chooser->setCurrentColor(chosen);
            chooser->accept();
        });
        Control<CColorButton>(dialog, IDC_SET_BACKGROUND)->click();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    m_frame->Action(ID_SETTINGS)->trigger();
    QVERIFY(*done);
    QCOMPARE(m_frame->Settings()->BackgroundColor(), chosen);
    // The panel shows the new background without any further event.
    const QImage after = panel->viewport()->grab().toImage();
    QVERIFY2(CountPixels(after, chosen) > after.width() * after.height() / 4,
             "the waveform was not redrawn with the new background");
    QSettings written(m_frame->Settings()->FileName(), QSettings::IniFormat);
    // The stored value puts red in the lowest byte, so (1, 2, 250) is written as 0xFA0201.
    QCOMPARE(written.value(QStringLiteral("BackgroundColor")).toLongLong(), 0xFA0201LL);
}

QTEST_MAIN(TestMainFrameDialogs)
#include "tst_mainframedialogs.moc"
