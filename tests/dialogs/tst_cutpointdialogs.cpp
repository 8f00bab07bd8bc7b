// SPDX-License-Identifier: GPL-3.0-or-later
// The add-cut-points dialog and the cut point editor on their real widgets, with the cut point
// list they change.
#include "CAddCutPointDlg.h"
#include "CCutPointList.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CPointEditorDlg.h"
#include "ModalHelper.h"
#include "resource.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

// Each fixture is scanned as soon as it is opened, so the tests see its frame count right away.
// The file is returned even when the scan finds no frames: the frameless-editor test expects a
// count of 0, not a failure.
std::unique_ptr<CMp3File> OpenScanned(const QString &path)
{
    auto file = std::make_unique<CMp3File>(QFile::encodeName(path).toStdString());
    file->Scan();
    return file;
}

// Fixture names are ASCII, so Latin-1 conversion is enough when appending them to the fixture
// folder.
QString Fixture(const char *name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QString::fromLatin1(name);
}

// `frames` MPEG-1 Layer III frames at 128 kbit/s and 44.1 kHz, indexed in memory only.
std::unique_ptr<CMp3File> Synthetic(int frames)
{
    // The path is never opened: frames come only from AddFrame, so the count is exactly `frames`
    // and no disk content matters.
    auto file = std::make_unique<CMp3File>("/nonexistent/dialogs-synthetic.mp3");
    const uint8_t header[4] = { 0xFF, 0xFB, 0x90, 0x64 };
    // Each loop pass adds the cursor's frame once, so every synthetic frame shares this header and
    // its length.
    file->Cursor().SetHeader(header);
    for (int i = 0; i < frames; ++i)
        file->AddFrame(file->Cursor());
    return file;
}

// "%d:%d:%d(fr=%d)" with the whole seconds of `samples` 44.1 kHz samples and frame n.
QString TimeText(long long samples, int n)
{
    // Integer division drops the fraction, and the fields are not zero-padded. For example, 441216
    // samples give 10 s (10.0049), which formats as "0:0:10(fr=n)".
    const long long s = samples / 44100;
    return QStringLiteral("%1:%2:%3(fr=%4)").arg(s / 3600).arg(s / 60 % 60).arg(s % 60).arg(n);
}

// The start of frame n (1152 samples per frame at 44.1 kHz).
QString Time(int n)
{
    // The product is kept in long long. Frame 383 starts at 1152 × 383 = 441216 samples, just past
    // 10 s.
    return TimeText(1152LL * n, n);
}

// The end of frame n: where the next one starts.
QString EndTime(int n)
{
    // The label keeps n while the time uses n + 1. EndTime(999) is 1152000 samples, or 26 whole
    // seconds: "0:0:26(fr=999)".
    return TimeText(1152LL * (n + 1), n);
}

// Clicks a radio button or check box on its label, where a user's click lands.
void ClickLabel(QAbstractButton *button)
{
    // The press goes 8 pixels in from the left edge at half height, through the widget's own hit
    // test rather than setChecked. This also exercises the mode slots that a real click triggers.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

} // namespace

// QtTest runs these private slots in declaration order. Each *_data slot fills the rows for the
// slot of the same name.
class TestCutPointDialogs final : public QObject {
    Q_OBJECT
private slots:
    void addDialogRangeLabel();
    void addDialogEnabling();
    void addDialogRefusesNonIntegers_data();
    void addDialogRefusesNonIntegers();
    void addDialogRequestApplied_data();
    void addDialogRequestApplied();
    void addDialogRefusesOutOfRange_data();
    void addDialogRefusesOutOfRange();
    void addDialogTakesTimes_data();
    void addDialogTakesTimes();
    void equalPartsThatDoNotFitKeepTheList();

    void editorRows();
    void editorTimesOfAnHour_data();
    void editorTimesOfAnHour();
    void editorDeletes();
    void editorClearAllStands();
    void editorWithoutFrames();
};

// The scan must count every copy of one read frame, and the range label must show the highest
// index, Count − 1.
void TestCutPointDialogs::addDialogRangeLabel()
{
    // A file of 12122 copies of one small frame.
    auto small = OpenScanned(Fixture("mpeg25_8k_cbr8_mono.mp3"));
    QVERIFY(small->Count() > 0);
    CMp3Frame *frame = small->Frame(0);
    // The buffer is sized by Length(true), and ReadBytes must fill it exactly. Otherwise the
    // written copies would not be whole frames.
    QByteArray bytes(frame->Length(true), '\0');
    QCOMPARE(frame->ReadBytes(reinterpret_cast<uint8_t *>(bytes.data())), bytes.size());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frames12122.mp3"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    for (int i = 0; i < 12122; ++i)
        out.write(bytes);
    out.close();
    auto file = OpenScanned(path);
    // A count of exactly 12122 shows that every concatenated copy was scanned as a frame. The
    // label below then ends at 12121.
    QCOMPARE(file->Count(), 12122);

    CAddCutPointDlg dialog(file.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("增加分割点"));
    QCOMPARE(Control<QLabel>(&dialog, IDC_ADD_RANGE_LABEL)->text(), QStringLiteral("(0 至 12121)"));
}

void TestCutPointDialogs::addDialogEnabling()
{
    auto file = OpenScanned(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    CAddCutPointDlg dialog(file.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The frame-mode controls and the equal-parts controls are enabled in opposite modes. The
    // range label stays enabled in both.
    const int frameIds[] = { IDC_ADD_FRAME_LABEL, IDC_ADD_FRAME };
    const int partsIds[]
        = { IDC_ADD_PARTS_LABEL, IDC_ADD_PARTS, IDC_ADD_PARTS_UNIT, IDC_ADD_CLEAR_OLD };
    auto check = [&](bool atFrame) {
        for (int id : frameIds)
            QCOMPARE(Control<QWidget>(&dialog, id)->isEnabled(), atFrame);
        for (int id : partsIds)
            QCOMPARE(Control<QWidget>(&dialog, id)->isEnabled(), !atFrame);
        QVERIFY(Control<QWidget>(&dialog, IDC_ADD_RANGE_LABEL)->isEnabled());
    };
    // A new dialog starts in frame mode, which is what the first check expects.
    QVERIFY(Control<QRadioButton>(&dialog, IDC_ADD_MODE_FRAME)->isChecked());
    check(true);

    // Switching modes enables the other group, moves focus to its edit, and changes the mode in
    // Request() at once, before OK is pressed.
    ClickLabel(Control<QRadioButton>(&dialog, IDC_ADD_MODE_PARTS));
    check(false);
    QCOMPARE(dialog.focusWidget(), Control<QWidget>(&dialog, IDC_ADD_PARTS));
    QCOMPARE(dialog.Request().mode, int(CAddCutPointRequest::EqualParts));

    ClickLabel(Control<QRadioButton>(&dialog, IDC_ADD_MODE_FRAME));
    check(true);
    QCOMPARE(dialog.focusWidget(), Control<QWidget>(&dialog, IDC_ADD_FRAME));
    QCOMPARE(dialog.Request().mode, int(CAddCutPointRequest::AtFrame));
}

void TestCutPointDialogs::addDialogRefusesNonIntegers_data()
{
    QTest::addColumn<QString>("frameText");
    QTest::addColumn<QString>("partsText");
    QTest::addColumn<int>("focusId");
    QTest::addColumn<bool>("times"); // the AddDialogTimes setting
    // In frame mode the parts edit is disabled, yet its empty text still brings up the error.
    // Focus is checked only when the named field is enabled, so it is not checked for this row.
    QTest::newRow("emptied disabled parts edit") << "100"
                                                 << "" << IDC_ADD_PARTS << true;
    QTest::newRow("letters in the frame") << "12a"
                                          << "0" << IDC_ADD_FRAME << true;
    QTest::newRow("decimal frame, times off") << "1.5"
                                              << "0" << IDC_ADD_FRAME << false;
    QTest::newRow("time, times off") << "0:01.5"
                                     << "0" << IDC_ADD_FRAME << false;
    // The digits are valid, but the value does not fit in 32 bits, so it counts as "not an
    // integer".
    QTest::newRow("beyond 32 bits") << "99999999999"
                                    << "0" << IDC_ADD_FRAME << true;
    // After a colon, values of 60 or more are refused, both for seconds and for minutes that
    // follow hours.
    QTest::newRow("seconds past 59 after a colon") << "1:60.0"
                                                   << "0" << IDC_ADD_FRAME << true;
    QTest::newRow("minutes past 59 after hours") << "1:60:00"
                                                 << "0" << IDC_ADD_FRAME << true;
    QTest::newRow("negative time") << "-0:01.0"
                                   << "0" << IDC_ADD_FRAME << true;
    // Times are accepted only in the frame edit; the parts edit wants a plain integer even with
    // times on.
    QTest::newRow("time in the parts edit") << "100"
                                            << "0:01.0" << IDC_ADD_PARTS << true;
}

void TestCutPointDialogs::addDialogRefusesNonIntegers()
{
    QFETCH(QString, frameText);
    QFETCH(QString, partsText);
    QFETCH(int, focusId);
    QFETCH(bool, times);
    // The poll timer belongs to `scope` and dies with it when the function returns, so an
    // unanswered box cannot answer a later row.
    QObject scope;
    auto file = OpenScanned(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    CAddCutPointDlg dialog(file.get());
    dialog.SetAcceptTimes(times);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Control<QLineEdit>(&dialog, IDC_ADD_FRAME)->setText(frameText);
    Control<QLineEdit>(&dialog, IDC_ADD_PARTS)->setText(partsText);

    // This must be armed before the click. click() blocks inside the message box's exec(), and
    // only the poll timer, running in that nested loop, can answer it.
    auto box = AnswerMessageBox(&scope, QMessageBox::Ok);
    Control<QPushButton>(&dialog, IDOK)->click();
    QVERIFY(box->shown);
    QCOMPARE(box->text, QStringLiteral("请输入一个整数."));
    QCOMPARE(box->title, QStringLiteral("错误"));
    QVERIFY(dialog.isVisible());
    // accept() was never reached, so result() keeps QDialog's initial Rejected value.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    if (Control<QWidget>(&dialog, focusId)->isEnabled())
        QCOMPARE(dialog.focusWidget(), Control<QWidget>(&dialog, focusId));
}

void TestCutPointDialogs::addDialogRequestApplied_data()
{
    QTest::addColumn<bool>("partsMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<std::vector<int>>("expected"); // starting from the points 10 and 500

    // Without times, a frame number is rounded down to a multiple of 5: 1234 becomes 1230, 4
    // becomes 0, and 1999 becomes 1995. Points() comes back in ascending order.
    QTest::newRow("1234 inserts 1230")
        << false << "1234" << false << std::vector<int> { 10, 500, 1230 };
    QTest::newRow("4 inserts 0") << false << "4" << false << std::vector<int> { 0, 10, 500 };
    QTest::newRow("last frame") << false << "1999" << false << std::vector<int> { 10, 500, 1995 };
    // 2000 frames in 4 parts put a point at the last frame of each part (499, 999, 1499). The
    // existing 10 and 500 stay unless clearing is ticked.
    QTest::newRow("4 parts added")
        << true << "4" << false << std::vector<int> { 10, 499, 500, 999, 1499 };
    QTest::newRow("4 parts after clearing")
        << true << "4" << true << std::vector<int> { 499, 999, 1499 };
    // 1000 parts of 2 frames end at 1, 3, 5 … 1997, with no rounding to 5. No point is placed
    // after the final part.
    std::vector<int> everySecond;
    for (int k = 1; k < 1000; ++k)
        everySecond.push_back(2 * k - 1);
    QTest::newRow("1000 parts of 2 frames") << true << "1000" << true << everySecond;
}

void TestCutPointDialogs::addDialogRequestApplied()
{
    QFETCH(bool, partsMode);
    QFETCH(QString, typed);
    QFETCH(bool, clear);
    QFETCH(std::vector<int>, expected);
    auto file = Synthetic(2000);
    CAddCutPointDlg dialog(file.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (partsMode) {
        ClickLabel(Control<QRadioButton>(&dialog, IDC_ADD_MODE_PARTS));
        if (clear)
            ClickLabel(Control<QCheckBox>(&dialog, IDC_ADD_CLEAR_OLD));
    }
    // The typed text goes to the edit of the chosen mode. selectAll() makes the keystrokes replace
    // the edit's default text.
    auto *edit = Control<QLineEdit>(&dialog, partsMode ? IDC_ADD_PARTS : IDC_ADD_FRAME);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    // Return triggers the default OK button, so the dialog is accepted without clicking it.
    QTest::keyClick(edit, Qt::Key_Return); // the default button
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Request().clearOld, clear);

    // Every row starts from the points 10 and 500, so both adding and clearing are visible in the
    // result.
    CCutPointList list;
    list.Insert(10);
    list.Insert(500);
    // ApplyTo works on the request alone, after the dialog has closed, using the file's frame
    // count.
    QVERIFY(dialog.Request().ApplyTo(list, file->Count()));
    QCOMPARE(list.Points(), expected);
}

void TestCutPointDialogs::addDialogRefusesOutOfRange_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("partsMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString frameRange = QStringLiteral("帧号超出范围：请输入 0 至 766 之间的帧号。");
    const QString partsRange = QStringLiteral("等份数超出范围：请输入 2 至 768 之间的等份数。");
    // With 767 frames the valid indices are 0 to 766, so 767 is the first refused number. Parts
    // must lie between 2 and the frame count, here 768.
    QTest::newRow("frame 99999 of 767") << 767 << false << "99999" << frameRange;
    QTest::newRow("frame 767 of 767") << 767 << false << "767" << frameRange;
    QTest::newRow("frame -7") << 767 << false << "-7" << frameRange;
    QTest::newRow("1000 parts of 768") << 768 << true << "1000" << partsRange;
    QTest::newRow("769 parts of 768") << 768 << true << "769" << partsRange;
    QTest::newRow("1 part") << 768 << true << "1" << partsRange;
    QTest::newRow("0 parts") << 768 << true << "0" << partsRange;
    QTest::newRow("-3 parts") << 768 << true << "-3" << partsRange;
    // A single frame gets its own message instead of a range of 2 to 1.
    QTest::newRow("one frame cannot be divided")
        << 1 << true << "2" << QStringLiteral("文件只有 1 帧，无法平均分割。");
    // 767 frames last 20.04 s.
    QTest::newRow("time past the end") << 767 << false << "0:21.0"
                                       << QStringLiteral("时间超出范围：文件长 0:00:20.03，请输入在此之前的时间。");
}

void TestCutPointDialogs::addDialogRefusesOutOfRange()
{
    QFETCH(int, frames);
    QFETCH(bool, partsMode);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QObject scope;
    auto file = Synthetic(frames);
    CAddCutPointDlg dialog(file.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (partsMode)
        ClickLabel(Control<QRadioButton>(&dialog, IDC_ADD_MODE_PARTS));
    const int editId = partsMode ? IDC_ADD_PARTS : IDC_ADD_FRAME;
    auto *edit = Control<QLineEdit>(&dialog, editId);
    edit->setText(typed);

    auto box = AnswerMessageBox(&scope, QMessageBox::Ok);
    Control<QPushButton>(&dialog, IDOK)->click();
    QVERIFY(box->shown);
    QCOMPARE(box->title, QStringLiteral("错误"));
    QCOMPARE(box->text, message);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // After the error, focus returns to the edit that was refused, so the user can retype there.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(edit));

    // The field of the other mode is not held to the range.
    if (!partsMode) {
        edit->setText(QStringLiteral("766"));
        Control<QLineEdit>(&dialog, IDC_ADD_PARTS)->setText(QStringLiteral("99999"));
        Control<QPushButton>(&dialog, IDOK)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Request().frame, 766);
    }
}

// The frame is floor(seconds × 44100 / 1152). For example, 10.0 s gives 441000 / 1152 = 382.8,
// which becomes 382, and 0:30.25 gives 1334025 / 1152, which becomes 1158.
void TestCutPointDialogs::addDialogTakesTimes_data()
{
    // 2000 frames of 1152 samples at 44.1 kHz: 52.24 s. A time names the frame that holds it,
    // not rounded to 5; a whole number stays a frame number.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("exact");
    QTest::newRow("seconds") << "10.0" << 382 << true;
    QTest::newRow("seconds with s") << "10s" << 382 << true;
    QTest::newRow("seconds ending in a point") << "10." << 382 << true;
    QTest::newRow("MM:SS.ss") << "0:30.25" << 1158 << true;
    // 0.5 s is 22050 samples, or 19.14 frames, so 19. 52 s is 2293200 samples, or 1990.6 frames,
    // so 1990.
    QTest::newRow("H:MM:SS.ss") << "0:00:00.5" << 19 << true;
    QTest::newRow("H:MM:SS") << "0:00:52" << 1990 << true;
    // Frame 383 starts at 441216 / 44100 = 10.0048979 s. That puts 10.004898 inside it and
    // 10.004897 just before it.
    QTest::newRow("start of frame 383") << "10.004898" << 383 << true;
    QTest::newRow("just before frame 383") << "10.004897" << 382 << true;
    // A whole number with no time mark is read as a frame number, so exactFrame is false and the
    // point is rounded down to a multiple of 5.
    QTest::newRow("frame number") << "1234" << 1234 << false;
}

void TestCutPointDialogs::addDialogTakesTimes()
{
    QFETCH(QString, typed);
    QFETCH(int, frame);
    QFETCH(bool, exact);
    auto file = Synthetic(2000);
    CAddCutPointDlg dialog(file.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *edit = Control<QLineEdit>(&dialog, IDC_ADD_FRAME);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Request().frame, frame);
    QCOMPARE(dialog.Request().exactFrame, exact);
    CCutPointList list;
    QVERIFY(dialog.Request().ApplyTo(list, file->Count()));
    // An exact time keeps its frame; a frame number becomes frame / 5 × 5, so 1234 becomes 1230.
    QCOMPARE(list.Points(), std::vector<int> { exact ? frame : frame / 5 * 5 });
}

void TestCutPointDialogs::equalPartsThatDoNotFitKeepTheList()
{
    CCutPointList list;
    list.Insert(10);
    CAddCutPointRequest request;
    request.mode = CAddCutPointRequest::EqualParts;
    request.parts = 2000;
    request.clearOld = true;
    // The request is refused, and the old point 10 stays even though clearOld is set. A refused
    // request therefore does not clear the list first.
    QVERIFY(!request.ApplyTo(list, 100000));
    QCOMPARE(list.Points(), std::vector<int> { 10 });
}

void TestCutPointDialogs::editorRows()
{
    auto file = OpenScanned(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    CCutPointList list;
    list.Insert(100);
    list.Insert(200);
    list.Insert(201); // a segment of one frame
    // With 1000 passed here, the last row ends at frame 999. Each cut point is the last frame of
    // its row.
    CPointEditorDlg dialog(file.get(), &list, 1000);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("分割点管理"));
    QTableWidget *table = Control<QTableWidget>(&dialog, IDC_EDITOR_LIST);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("从"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("到"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("时长"));
    QCOMPARE(table->columnWidth(0), 150);
    QCOMPARE(table->columnWidth(2), 70);

    // The points 100, 200 and 201 give four rows: 0–100, 101–200, 201–201 and 202–999. Durations
    // are whole seconds, truncated. For example, 101 frames × 1152 / 44100 = 2.64 gives "2", 798
    // frames give 20.85, so "20", and one frame gives "0".
    const struct {
        int first, last;
        const char *duration;
    } rows[] = {
        { 0, 100, "2(秒)" }, { 101, 200, "2(秒)" }, { 201, 201, "0(秒)" }, { 202, 999, "20(秒)" }
    };
    QCOMPARE(table->rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(table->item(i, 0)->text(), Time(rows[i].first));
        QCOMPARE(table->item(i, 1)->text(), EndTime(rows[i].last));
        QCOMPARE(table->item(i, 2)->text(), QString::fromUtf8(rows[i].duration));
        // Only the duration column is checked for right alignment.
        QVERIFY(table->item(i, 2)->textAlignment() & Qt::AlignRight);
    }
}

void TestCutPointDialogs::editorTimesOfAnHour_data()
{
    // 137813 frames of 1152 samples at 44.1 kHz last 3600.0065 s: the last row ends at 1:0:0, and
    // a row lasts from the start of its first frame to the end of its last.
    QTest::addColumn<std::vector<int>>("points");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("durations");
    QTest::newRow("no points") << std::vector<int> {}
                               << QStringList { "1:0:0(fr=137812)" } << QStringList { "3600(秒)" };
    // Cutting at 68906 leaves 68907 frames (1800.02 s, so "1800") before the cut and 68906 frames
    // (1799.99 s, so "1799") after it.
    QTest::newRow("cut at 30 minutes")
        << std::vector<int> { 68906 }
        << QStringList { "0:30:0(fr=68906)", "1:0:0(fr=137812)" }
        << QStringList { "1800(秒)", "1799(秒)" };
    // The last row holds only frame 137812, which rounds to 0 s. The 137812 frames before it last
    // 3599.99 s, so "3599".
    QTest::newRow("one frame at the end")
        << std::vector<int> { 137811 }
        << QStringList { "0:59:59(fr=137811)", "1:0:0(fr=137812)" }
        << QStringList { "3599(秒)", "0(秒)" };
}

void TestCutPointDialogs::editorTimesOfAnHour()
{
    QFETCH(std::vector<int>, points);
    QFETCH(QStringList, to);
    QFETCH(QStringList, durations);
    auto file = Synthetic(137813);
    CCutPointList list;
    for (int p : points)
        list.Insert(p);
    CPointEditorDlg dialog(file.get(), &list, file->Count());
    QTableWidget *table = Control<QTableWidget>(&dialog, IDC_EDITOR_LIST);
    QCOMPARE(table->rowCount(), int(to.size()));
    // The first row always starts at frame 0, whatever the points are.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0:0:0(fr=0)"));
    for (int i = 0; i < table->rowCount(); ++i) {
        QCOMPARE(table->item(i, 1)->text(), to.at(i));
        QCOMPARE(table->item(i, 2)->text(), durations.at(i));
    }
    // With QUORVEL_SCREENSHOTS=<folder> the editor with a cut point is saved there.
    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    // The screenshot is taken only for the row with the single cut at 68906, and only when the
    // variable names a folder.
    if (!shots.isEmpty() && points.size() == 1 && points.front() == 68906) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(shots + QStringLiteral("/dialogs-point-editor.png"));
    }
}

void TestCutPointDialogs::editorDeletes()
{
    auto file = OpenScanned(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    CCutPointList list;
    list.Insert(100);
    list.Insert(200);
    CPointEditorDlg dialog(file.get(), &list, 1000);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = Control<QTableWidget>(&dialog, IDC_EDITOR_LIST);
    auto *deleteButton = Control<QPushButton>(&dialog, IDC_EDITOR_DELETE);
    QCOMPARE(table->rowCount(), 3);

    // Nothing selected: nothing goes.
    table->clearSelection();
    deleteButton->click();
    QCOMPARE(list.Count(), 2);

    // Row 0 cannot be deleted.
    table->selectRow(0);
    deleteButton->click();
    QCOMPARE(list.Points(), (std::vector<int> { 100, 200 }));
    QCOMPARE(table->rowCount(), 3);

    // Row 2 starts after the point 200, which goes; rows 1 and 2 join.
    const QRect cell = table->visualItemRect(table->item(2, 1));
    // A real click on a cell in row 2 must select that whole row. Deleting it removes the point
    // 200 that starts it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    deleteButton->click();
    QCOMPARE(list.Points(), std::vector<int> { 100 });
    QCOMPARE(table->rowCount(), 2);
    // After the join, the new row 1 runs from frame 101 to frame 999.
    QCOMPARE(table->item(0, 1)->text(), EndTime(100));
    QCOMPARE(table->item(1, 0)->text(), Time(101));
    QCOMPARE(table->item(1, 1)->text(), EndTime(999));
}

void TestCutPointDialogs::editorClearAllStands()
{
    auto file = OpenScanned(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    CCutPointList list;
    list.Insert(100);
    list.Insert(200);
    {
        CPointEditorDlg dialog(file.get(), &list, 1000);
        dialog.show();
        Control<QPushButton>(&dialog, IDC_EDITOR_CLEAR_ALL)->click();
        QTableWidget *table = Control<QTableWidget>(&dialog, IDC_EDITOR_LIST);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), Time(0));
        QCOMPARE(table->item(0, 1)->text(), EndTime(999));
        // reject() does not roll back: Clear All has already emptied the caller's list.
        dialog.reject(); // closing does not undo
    }
    QVERIFY(list.IsEmpty());
}

void TestCutPointDialogs::editorWithoutFrames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.mp3"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("not audio at all");
    out.close();
    // Text that holds no audio scans to zero frames, which gives an editor with no rows.
    auto file = OpenScanned(path);
    QCOMPARE(file->Count(), 0);
    // There is no list and the frame count is 0. Both buttons are expected to leave the empty
    // table as it is.
    CPointEditorDlg dialog(file.get(), nullptr, 0);
    dialog.show();
    QTableWidget *table = Control<QTableWidget>(&dialog, IDC_EDITOR_LIST);
    QCOMPARE(table->rowCount(), 0);
    Control<QPushButton>(&dialog, IDC_EDITOR_DELETE)->click();
    Control<QPushButton>(&dialog, IDC_EDITOR_CLEAR_ALL)->click();
    QCOMPARE(table->rowCount(), 0);
}

// QTEST_MAIN supplies the application object that the widgets and dialogs need, then runs each
// test slot.
QTEST_MAIN(TestCutPointDialogs)
#include "tst_cutpointdialogs.moc"
