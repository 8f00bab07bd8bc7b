// SPDX-License-Identifier: GPL-3.0-or-later
// The merge dialog's list order: files stay in the order they were added, rows move with
// 上移/下移 and by dragging (the selected rows together, carrying what they show), files dropped
// from a file manager are appended, and the columns are named in Chinese.
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

#include "CMergeList.h"
#include "CMergerDlg.h"
#include "OutputFixtures.h"
#include "resource.h"

// Tests the merge dialog's list order from several sides. CMergeList::MovedOrder computes, as a
// pure function, a new order of row indices for a set of rows moved before a given row. The list
// applies such moves to the selected rows when its own rows are dropped on it, and appends files
// when local file URLs are dropped. The tests build each drop as a drag enter followed by a drop
// at a chosen point of a row, then read the order back through CMergerDlg::Paths() along with row
// texts, selection and the total label.
class MergeOrderTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void movedOrder_data();
    void movedOrder();
    void addingKeepsTheOrder();
    void dragMovesSelectedRows_data();
    void dragMovesSelectedRows();
    void dragFromElsewhereMovesNothing();
    void droppedFilesAreAppended();

private:
    // Leaving seconds at 0 writes only the three frames, which the dialog shows as 0:0:0.
    QString Make(const QString &name, int seconds = 0);
    CMergeList *List(CMergerDlg &dialog);
    // Drops `data` on the list's row `row` (-1: below the last row), in its upper or lower half.
    void Drop(CMergeList *list, const QMimeData &data, int row, bool upperHalf);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void MergeOrderTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString MergeOrderTest::Make(const QString &name, int seconds)
{
    // Three frames (a stream starts with three chained frames), padded to the size `seconds`
    // take at 128 kbit/s (the estimate reads the size).
    QByteArray bytes = fixtures::Frames(0, 3);
    if (seconds > 0)
        bytes.append(seconds * 16000 - bytes.size(), '\0');
    const QString path = m_dir->filePath(name);
    fixtures::Write(path, bytes);
    return path;
}

CMergeList *MergeOrderTest::List(CMergerDlg &dialog)
{
    return dialog.findChild<CMergeList *>(QString::number(IDC_MERGE_LIST));
}

void MergeOrderTest::Drop(CMergeList *list, const QMimeData &data, int row, bool upperHalf)
{
    // With no row given, the point lies two pixels above the viewport's bottom edge, which is
    // below the last row when the list is short.
    QPoint at(20, list->viewport()->height() - 2);
    if (row >= 0) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        // One pixel inside the row's top or bottom edge picks its upper or lower half, which
        // decides before or after.
        at = QPoint(20, upperHalf ? r.top() + 1 : r.bottom() - 1);
    }
    // As a real drag does: the list takes the drag when it enters, then gets the drop.
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
}

void MergeOrderTest::movedOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<int>>("rows");
    QTest::addColumn<int>("before");
    QTest::addColumn<std::vector<int>>("order");
    QTest::newRow("one row to the top") << 4 << std::vector<int> { 2 } << 0
                                        << std::vector<int> { 2, 0, 1, 3 };
    QTest::newRow("one row to the end") << 4 << std::vector<int> { 0 } << 4
                                        << std::vector<int> { 1, 2, 3, 0 };
    // The moved rows are sorted before they are placed: from [0,1,2,3,4], moving 3 and 0 before
    // row 2 leaves [1,2,4], and putting [0,3] in front of 2 gives [1,0,3,2,4].
    QTest::newRow("two rows keep their order") << 5 << std::vector<int> { 3, 0 } << 2
                                               << std::vector<int> { 1, 0, 3, 2, 4 };
    QTest::newRow("onto itself") << 3 << std::vector<int> { 1 } << 1
                                 << std::vector<int> { 0, 1, 2 };
    // Placing a row just before its own successor leaves it where it was, as on itself.
    QTest::newRow("just after itself") << 3 << std::vector<int> { 1 } << 2
                                       << std::vector<int> { 0, 1, 2 };
    // Rows 7 and -1 are out of range and ignored, the second 2 is a duplicate, so only row 2 moves
    // to the top.
    QTest::newRow("rows out of range and twice") << 3 << std::vector<int> { 7, 2, 2, -1 } << 0
                                                 << std::vector<int> { 2, 0, 1 };
    // A target past the end is treated as the end.
    QTest::newRow("place past the end") << 3 << std::vector<int> { 0 } << 99
                                        << std::vector<int> { 1, 2, 0 };
    // With no rows every index is out of range, and the result is empty.
    QTest::newRow("empty list") << 0 << std::vector<int> { 0 } << 0 << std::vector<int> {};
}

void MergeOrderTest::movedOrder()
{
    QFETCH(int, count);
    QFETCH(std::vector<int>, rows);
    QFETCH(int, before);
    QFETCH(std::vector<int>, order);
    QCOMPARE(CMergeList::MovedOrder(count, rows, before), order);
}

void MergeOrderTest::addingKeepsTheOrder()
{
    CMergerDlg dialog;
    dialog.show();
    const QString a = Make("a.mp3"), b = Make("b.mp3"), c = Make("c.mp3"), d = Make("d.mp3");
    // One at a time, then two at once: each goes to the end.
    dialog.AddFiles({ a });
    dialog.AddFiles({ b });
    dialog.AddFiles({ c, d });
    QCOMPARE(dialog.Paths(), (QStringList { a, b, c, d }));
    CMergeList *list = List(dialog);
    QVERIFY(list);
    QCOMPARE(list->topLevelItem(3)->text(0), QStringLiteral("d.mp3"));
    // The columns speak Chinese.
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("MP3 文件"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("比特率"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("时长"));
    // 上移 and 下移 still move one row.
    list->clearSelection();
    list->topLevelItem(3)->setSelected(true);
    dialog.findChild<QPushButton *>(QString::number(IDC_MERGE_UP))->click();
    // d moves from row 3 to row 2, and the selection moves with it, so the next 下移 moves d back.
    QCOMPARE(dialog.Paths(), (QStringList { a, b, d, c }));
    dialog.findChild<QPushButton *>(QString::number(IDC_MERGE_DOWN))->click();
    QCOMPARE(dialog.Paths(), (QStringList { a, b, c, d }));
    QVERIFY(list->topLevelItem(3)->isSelected());
}

void MergeOrderTest::dragMovesSelectedRows_data()
{
    QTest::addColumn<std::vector<int>>("selected");
    QTest::addColumn<int>("row"); // -1: below the rows
    QTest::addColumn<bool>("upperHalf");
    QTest::addColumn<QString>("order");
    QTest::newRow("two rows after the last") << std::vector<int> { 0, 1 } << 3 << false
                                             << "cdab";
    // a and c move below the last row, keeping their order, behind b and d.
    QTest::newRow("two rows below the list") << std::vector<int> { 0, 2 } << -1 << false
                                             << "bdac";
    QTest::newRow("the last row before the first") << std::vector<int> { 3 } << 0 << true
                                                   << "dabc";
    // Dropped on the upper half of c, a goes before c: b, a, c, d.
    QTest::newRow("upper half of a row: before it") << std::vector<int> { 0 } << 2 << true
                                                    << "bacd";
    // Dropped on the lower half of c, a goes after c: b, c, a, d.
    QTest::newRow("lower half of a row: after it") << std::vector<int> { 0 } << 2 << false
                                                   << "bcad";
}

void MergeOrderTest::dragMovesSelectedRows()
{
    QFETCH(std::vector<int>, selected);
    QFETCH(int, row);
    QFETCH(bool, upperHalf);
    QFETCH(QString, order);
    CMergerDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths << Make(QStringLiteral("%1.mp3").arg(QChar('a' + i)), 60 * (i + 1));
    dialog.AddFiles(paths);
    CMergeList *list = List(dialog);
    QVERIFY(list);
    const QString total = dialog.findChild<QLabel *>(QString::number(IDC_MERGE_TOTAL))->text();
    list->clearSelection();
    for (int r : selected)
        list->topLevelItem(r)->setSelected(true);

    // The caller owns the returned data, which the unique_ptr deletes.
    std::unique_ptr<QMimeData> data(list->RowsMimeData(selected));
    Drop(list, *data, row, upperHalf);

    QStringList expected;
    for (QChar c : order)
        expected << m_dir->filePath(QString(c) + QStringLiteral(".mp3"));
    QCOMPARE(dialog.Paths(), expected);
    // Each row carries its texts along; the moved rows stay selected; the total is the same.
    for (int i = 0; i < 4; ++i) {
        // A row's minutes give its file's first place: d shows 4 minutes and started at row 3.
        const int minutes = order[i].unicode() - 'a' + 1;
        QCOMPARE(list->topLevelItem(i)->text(0), QString(order[i]) + QStringLiteral(".mp3"));
        QCOMPARE(list->topLevelItem(i)->text(2), QStringLiteral("0:%1:0").arg(minutes));
        // A row must be selected after the drop exactly when its file was among the dragged rows.
        const bool moved = std::find(selected.begin(), selected.end(), minutes - 1)
            != selected.end();
        QCOMPARE(list->topLevelItem(i)->isSelected(), moved);
    }
    // The rows only change places, so the sum of their durations stays the same.
    QCOMPARE(dialog.findChild<QLabel *>(QString::number(IDC_MERGE_TOTAL))->text(), total);
    // A row never becomes a child of another.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(list->topLevelItem(i)->childCount(), 0);
}

void MergeOrderTest::dragFromElsewhereMovesNothing()
{
    // Rows of another list mean nothing here.
    CMergerDlg dialog, other;
    dialog.show();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString a = Make("a.mp3"), b = Make("b.mp3");
    dialog.AddFiles({ a, b });
    other.AddFiles({ a, b });
    std::unique_ptr<QMimeData> data(List(other)->RowsMimeData({ 1 }));
    // The data names row 1 of the other dialog's list, yet this list keeps its order, so the drop
    // must be recognised as coming from elsewhere.
    Drop(List(dialog), *data, 0, true);
    QCOMPARE(dialog.Paths(), (QStringList { a, b }));
}

void MergeOrderTest::droppedFilesAreAppended()
{
    CMergerDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString a = Make("a.mp3"), b = Make("b.mp3"), c = Make("c.mp3");
    dialog.AddFiles({ a });
    QMimeData data;
    // A folder is no file to merge.
    data.setUrls({ QUrl::fromLocalFile(c), QUrl::fromLocalFile(m_dir->path()),
                   QUrl::fromLocalFile(b) });
    // Although dropped on the upper half of row 0, files are appended after a in the order of the
    // URLs, and the folder is skipped.
    Drop(List(dialog), data, 0, true);
    QCOMPARE(dialog.Paths(), (QStringList { a, c, b }));
    QCOMPARE(dialog.findChild<QLabel *>(QString::number(IDC_MERGE_TOTAL))->text(),
             QStringLiteral("总时长： 0:0:0"));
}

QTEST_MAIN(MergeOrderTest)
#include "tst_mergeorder.moc"
