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

std::unique_ptr<CMp3File> OpenScanned(const QString &path)
{
    auto file = std::make_unique<CMp3File>(QFile::encodeName(path).toStdString());
    file->Scan();
    return file;
}

QString Fixture(const char *name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QString::fromLatin1(name);
}

// "%d:%d:%d(fr=%d)" of frame n at 26 ms per frame (MPEG-1 Layer III at 44.1 kHz).
QString Time(int n)
{
    const long long ms = 26LL * n;
    return QStringLiteral("%1:%2:%3(fr=%4)")
        .arg(ms / 3600000)
        .arg(ms / 60000 % 60)
        .arg(ms / 1000 % 60)
        .arg(n);
}

// Clicks a radio button or check box on its label, where a user's click lands.
void ClickLabel(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

} // namespace

class TestCutPointDialogs final : public QObject {
    Q_OBJECT
private slots:
    void addDialogRangeLabel();
    void addDialogEnabling();
    void addDialogRefusesNonIntegers_data();
    void addDialogRefusesNonIntegers();
    void addDialogRequestApplied_data();
    void addDialogRequestApplied();
    void equalPartsThatDoNotFitKeepTheList();

    void editorRows();
    void editorDeletes();
    void editorClearAllStands();
    void editorWithoutFrames();
};

void TestCutPointDialogs::addDialogRangeLabel()
{
    // A file of 12122 copies of one small frame.
    auto small = OpenScanned(Fixture("mpeg25_8k_cbr8_mono.mp3"));
    QVERIFY(small->Count() > 0);
    CMp3Frame *frame = small->Frame(0);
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
    QVERIFY(Control<QRadioButton>(&dialog, IDC_ADD_MODE_FRAME)->isChecked());
    check(true);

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
    QTest::newRow("emptied disabled parts edit") << "100"
                                                 << "" << IDC_ADD_PARTS;
    QTest::newRow("letters in the frame") << "12a"
                                          << "0" << IDC_ADD_FRAME;
    QTest::newRow("decimal frame") << "1.5"
                                   << "0" << IDC_ADD_FRAME;
    QTest::newRow("beyond 32 bits") << "99999999999"
                                    << "0" << IDC_ADD_FRAME;
}

void TestCutPointDialogs::addDialogRefusesNonIntegers()
{
    QFETCH(QString, frameText);
    QFETCH(QString, partsText);
    QFETCH(int, focusId);
    QObject scope;
    auto file = OpenScanned(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    CAddCutPointDlg dialog(file.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Control<QLineEdit>(&dialog, IDC_ADD_FRAME)->setText(frameText);
    Control<QLineEdit>(&dialog, IDC_ADD_PARTS)->setText(partsText);

    auto box = AnswerMessageBox(&scope, QMessageBox::Ok);
    Control<QPushButton>(&dialog, IDOK)->click();
    QVERIFY(box->shown);
    QCOMPARE(box->text, QStringLiteral("请输入一个整数."));
    QCOMPARE(box->title, QStringLiteral("错误"));
    QVERIFY(dialog.isVisible());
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

    QTest::newRow("1234 inserts 1230")
        << false << "1234" << false << std::vector<int> { 10, 500, 1230 };
    QTest::newRow("4 inserts 0") << false << "4" << false << std::vector<int> { 0, 10, 500 };
    QTest::newRow("-7 truncates toward zero")
        << false << "-7" << false << std::vector<int> { -5, 10, 500 };
    QTest::newRow("beyond the file is kept")
        << false << "99999" << false << std::vector<int> { 10, 500, 99995 };
    QTest::newRow("4 parts added")
        << true << "4" << false << std::vector<int> { 10, 249, 499, 500, 749 };
    QTest::newRow("4 parts after clearing")
        << true << "4" << true << std::vector<int> { 249, 499, 749 };
    QTest::newRow("0 parts after clearing") << true << "0" << true << std::vector<int> {};
    QTest::newRow("-3 parts") << true << "-3" << false << std::vector<int> { 10, 500 };
}

void TestCutPointDialogs::addDialogRequestApplied()
{
    QFETCH(bool, partsMode);
    QFETCH(QString, typed);
    QFETCH(bool, clear);
    QFETCH(std::vector<int>, expected);
    auto file = OpenScanned(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    CAddCutPointDlg dialog(file.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (partsMode) {
        ClickLabel(Control<QRadioButton>(&dialog, IDC_ADD_MODE_PARTS));
        if (clear)
            ClickLabel(Control<QCheckBox>(&dialog, IDC_ADD_CLEAR_OLD));
    }
    auto *edit = Control<QLineEdit>(&dialog, partsMode ? IDC_ADD_PARTS : IDC_ADD_FRAME);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return); // the default button
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Request().clearOld, clear);

    CCutPointList list;
    list.Insert(10);
    list.Insert(500);
    QVERIFY(dialog.Request().ApplyTo(list, 1000));
    QCOMPARE(list.Points(), expected);
}

void TestCutPointDialogs::equalPartsThatDoNotFitKeepTheList()
{
    CCutPointList list;
    list.Insert(10);
    CAddCutPointRequest request;
    request.mode = CAddCutPointRequest::EqualParts;
    request.parts = 2000;
    request.clearOld = true;
    QVERIFY(!request.ApplyTo(list, 100000));
    QCOMPARE(list.Points(), std::vector<int> { 10 });
}

void TestCutPointDialogs::editorRows()
{
    auto file = OpenScanned(Fixture("mpeg1_44k_cbr128_stereo.mp3"));
    QCOMPARE(file->Frame(0)->MsPerFrame(), 26);
    CCutPointList list;
    list.Insert(100);
    list.Insert(200);
    list.Insert(201); // a segment of one frame
    CPointEditorDlg dialog(file.get(), &list, 1000);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("分割点管理"));
    QTableWidget *table = Control<QTableWidget>(&dialog, IDC_EDITOR_LIST);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("从"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("到"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("时长"));
    QCOMPARE(table->columnWidth(0), 150);
    QCOMPARE(table->columnWidth(2), 70);

    const struct {
        int first, last;
        const char *duration;
    } rows[] = {
        { 0, 100, "2(秒)" }, { 101, 200, "2(秒)" }, { 201, 201, "0(秒)" }, { 202, 999, "20(秒)" }
    };
    QCOMPARE(table->rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(table->item(i, 0)->text(), Time(rows[i].first));
        QCOMPARE(table->item(i, 1)->text(), Time(rows[i].last));
        QCOMPARE(table->item(i, 2)->text(), QString::fromUtf8(rows[i].duration));
        QVERIFY(table->item(i, 2)->textAlignment() & Qt::AlignRight);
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
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    deleteButton->click();
    QCOMPARE(list.Points(), std::vector<int> { 100 });
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 1)->text(), Time(100));
    QCOMPARE(table->item(1, 0)->text(), Time(101));
    QCOMPARE(table->item(1, 1)->text(), Time(999));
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
        QCOMPARE(table->item(0, 1)->text(), Time(999));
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
    auto file = OpenScanned(path);
    QCOMPARE(file->Count(), 0);
    CPointEditorDlg dialog(file.get(), nullptr, 0);
    dialog.show();
    QTableWidget *table = Control<QTableWidget>(&dialog, IDC_EDITOR_LIST);
    QCOMPARE(table->rowCount(), 0);
    Control<QPushButton>(&dialog, IDC_EDITOR_DELETE)->click();
    Control<QPushButton>(&dialog, IDC_EDITOR_CLEAR_ALL)->click();
    QCOMPARE(table->rowCount(), 0);
}

QTEST_MAIN(TestCutPointDialogs)
#include "tst_cutpointdialogs.moc"
