// SPDX-License-Identifier: GPL-3.0-or-later
// Saving one block: the list's times and sizes, the worker with its progress, close refused while
// it runs, and the messages for no selection, success, failure and the source itself.
#include <QApplication>
#include <QStandardPaths>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "CBlockRows.h"
#include "CBlockSaver.h"
#include "CMp3File.h"
#include "CSaveBlockDlg.h"
#include "DialogAnswer.h"
#include "EventWait.h"
#include "OutputFixtures.h"
#include "resource.h"

using fixtures::kFrameSize;

// Before every slot, QTest runs init(), which gives that slot a fresh temporary folder, a
// 100-frame source and a scanned index, so no test sees another's files or dialogs.
class BlockTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void sizeText_data();
    void sizeText();
    void rows();
    void noSelection();
    void saveThroughTheDialog();
    void closeRefusedWhileSaving();
    void failureAndSourceAreReported_data();
    void failureAndSourceAreReported();
    void fullDiskLeavesNoIncompleteBlock();

private:
    // Builds the block dialog over m_file with three blocks and shows it; the caller owns it, so
    // it is destroyed when the test's pointer goes out of scope.
    std::unique_ptr<CSaveBlockDlg> Dialog();

    // Members are destroyed in reverse order, so at the end of the test m_file goes before m_dir
    // removes the folder holding src.mp3.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMp3File> m_file;
    QString m_source;
};

void BlockTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_source = m_dir->filePath("src.mp3");
    // 100 frames x 417 = 41700 bytes; the count checked after Scan() shows the index found each
    // frame.
    QVERIFY(fixtures::Write(m_source, fixtures::Frames(0, 100)));
    m_file = std::make_unique<CMp3File>(QFile::encodeName(m_source).toStdString());
    m_file->Scan();
    QCOMPARE(m_file->Count(), 100);
}

std::unique_ptr<CSaveBlockDlg> BlockTest::Dialog()
{
    // Cut points 10 and 50 give the blocks (0, 10), (10, 50), (50, 100).
    auto dialog = std::make_unique<CSaveBlockDlg>(m_file.get(),
                                                  std::vector<std::pair<int, int>>{{0, 10}, {10, 50}, {50, 100}});
    dialog->show();
    return dialog;
}

void BlockTest::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Up to 1024 bytes the text stays in bytes; above that it is whole kilobytes, truncated: 41 x
    // 417 = 17097 bytes / 1024 = 16.7, shown as 16 KB.
    QTest::newRow("1024 bytes") << qint64(1024) << "1024 字节";
    QTest::newRow("1025 bytes") << qint64(1025) << "1 KB";
    QTest::newRow("41 frames") << qint64(41 * kFrameSize) << "16 KB";
    QTest::newRow("none") << qint64(0) << "0 字节";
}

void BlockTest::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(CBlockRows::SizeText(bytes), text);
}

void BlockTest::rows()
{
    auto dialog = Dialog();
    QCOMPARE(dialog->windowTitle(), QString("保存区块为..."));
    // Controls are found by their resource ID, which serves as their objectName.
    auto *list = dialog->findChild<QTreeWidget *>(QString::number(IDC_BLOCK_LIST));
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->headerItem()->text(4), QString("大小"));
    QCOMPARE(list->columnWidth(0), 50);
    QCOMPARE(list->columnWidth(3), 70);
    // Block 2 (10, 50): its size counts frames 10 ... 50, 41 x 417 = 17097 bytes.
    QTreeWidgetItem *second = list->topLevelItem(1);
    QCOMPARE(second->text(0), QString("2"));
    QCOMPARE(second->text(4), QString("16 KB"));
    // Times: (bytes of frames a ... b) x 8 / 128000 s; frames 0 ... 10 = 4587 bytes = 0 s,
    // frames 0 ... 50 = 21267 bytes = 1 s, frames 10 ... 50 = 1 s.
    QCOMPARE(second->text(1), QString("0:0:0"));
    QCOMPARE(second->text(2), QString("0:0:1"));
    QCOMPARE(second->text(3), QString("0:0:1"));
    // The last block ends at frame 100, which does not exist: 50 frames counted.
    QCOMPARE(list->topLevelItem(2)->text(4), QString("%1 KB").arg(50 * kFrameSize / 1024));

    // Bytes(0, 99) covers 100 frames, 41700 bytes; Seconds gives 41700 x 8 / 128000 = 2.6,
    // truncated to 2.
    const CBlockRows rowsOf(m_file.get());
    QCOMPARE(rowsOf.Bytes(0, 99), qint64(100 * kFrameSize));
    QCOMPARE(rowsOf.Seconds(0, 99), qint64(100 * kFrameSize * 8 / 128000));
    // 3600 + 120 + 5 is 1 h 2 min 5 s, written without zero padding.
    QCOMPARE(CBlockRows::TimeText(3600 + 120 + 5), QString("1:2:5"));
}

void BlockTest::noSelection()
{
    auto dialog = Dialog();
    BoxSeen seen;
    // The watcher must be armed before the click, because the box's exec() runs inside click() and
    // only the timer can answer it.
    AnswerBox(&seen);
    dialog->findChild<QPushButton *>(QString::number(IDC_BLOCK_SAVE))->click();
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("错误"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.text, QString("请您在点击保存按钮前选择一个区块！"));
}

void BlockTest::saveThroughTheDialog()
{
    auto dialog = Dialog();
    auto *list = dialog->findChild<QTreeWidget *>(QString::number(IDC_BLOCK_LIST));
    // Two rows selected: the first one in the list counts.
    list->topLevelItem(2)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    const QString target = m_dir->filePath("block");
    WhenModal<QFileDialog>([target](QFileDialog *files) {
        QCOMPARE(files->defaultSuffix(), QString("MP3"));
        QCOMPARE(files->nameFilters().first(), QString("MP3 文件(*.MP3)"));
        files->selectFile(target);
        static_cast<QDialog *>(files)->accept();
    });
    BoxSeen seen;
    AnswerBox(&seen);
    dialog->findChild<QPushButton *>(QString::number(IDC_BLOCK_SAVE))->click();
    // The save runs on a worker and the success box opens later, so the test runs the event loop
    // until the box has been answered.
    QVERIFY(WaitUntil([&seen] { return seen.count == 1; }));
    QCOMPARE(seen.title, QString("信息"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.text, QString("区块已保存！"));
    // Frames 10 ... 49: 40 x 417 = 16680 bytes, no tag.
    QCOMPARE(fixtures::Read(target + ".MP3"), fixtures::Frames(10, 40));
    // After the save the list is enabled again and the progress bar is back at 0.
    QVERIFY(list->isEnabled());
    QCOMPARE(dialog->findChild<QProgressBar *>(QString::number(IDC_BLOCK_PROGRESS))->value(), 0);
}

void BlockTest::closeRefusedWhileSaving()
{
    auto dialog = Dialog();
    const QString target = m_dir->filePath("b.MP3");
    // Saves block 0, frames (0, 10), straight to `target` without the file dialog; true means the
    // worker was started.
    QVERIFY(dialog->StartSave(0, target));
    // The worker waits on its first report until this thread runs its loop: still saving.
    QVERIFY(dialog->IsSaving());
    QVERIFY(!dialog->findChild<QPushButton *>(QString::number(IDCANCEL))->isEnabled());
    QVERIFY(!dialog->findChild<QTreeWidget *>(QString::number(IDC_BLOCK_LIST))->isEnabled());
    // Closing is refused while saving: the dialog stays visible.
    dialog->close();
    QVERIFY(dialog->isVisible());
    BoxSeen seen;
    AnswerBox(&seen);
    // WaitUntil runs this thread's loop, so the worker's blocked reports get through and the save
    // can finish and open its box.
    QVERIFY(WaitUntil([&seen] { return seen.count == 1; }));
    QCOMPARE(seen.text, QString("区块已保存！"));
    // Block (0, 10) holds frames 0 ... 9.
    QCOMPARE(fixtures::Read(target), fixtures::Frames(0, 10));
    dialog->close();
    QVERIFY(!dialog->isVisible());
}

void BlockTest::failureAndSourceAreReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    // A missing folder and the source file itself each fail with an error whose text starts with
    // the given words.
    QTest::newRow("folder missing") << "missing/b.MP3" << "区块未能保存";
    QTest::newRow("the source itself") << "src.mp3" << "不能把输出写到正在读取的文件上";
}

void BlockTest::failureAndSourceAreReported()
{
    QFETCH(QString, name);
    QFETCH(QString, start);
    auto dialog = Dialog();
    BoxSeen seen;
    AnswerBox(&seen);
    // Row 1 is block (10, 50); a failure is reported through a box, not through the return value.
    dialog->StartSave(1, m_dir->filePath(name));
    QVERIFY(WaitUntil([&seen] { return seen.count == 1; }));
    QCOMPARE(seen.title, QString("错误"));
    QVERIFY2(seen.text.startsWith(start), qPrintable(seen.text));
    // The source is unchanged in both cases, including the one where it was named as the target.
    QCOMPARE(fixtures::Read(m_source), fixtures::Frames(0, 100));
    // Waiting until the worker has ended keeps the dialog from being destroyed while it still
    // runs.
    QVERIFY(WaitUntil([&dialog] { return !dialog->IsSaving(); }));
}

void BlockTest::fullDiskLeavesNoIncompleteBlock()
{
    // Block (10, 50) of 40 frames on a disk that is full after 20 frames.
    const QString target = m_dir->filePath("b.MP3");
    auto dialog = Dialog();
    BoxSeen seen;
    {
        // 20 x 417 = 8340 bytes fit; the scope restores the old limit and signal handler as soon
        // as the box has been answered.
        fixtures::FileSizeLimit limit(20 * kFrameSize);
        QVERIFY(limit.Active());
        AnswerBox(&seen);
        QVERIFY(dialog->StartSave(1, target));
        QVERIFY(WaitUntil([&seen] { return seen.count == 1; }));
    }
    QCOMPARE(seen.title, QString("错误"));
    QVERIFY2(seen.text.startsWith("区块未能保存"), qPrintable(seen.text));
    QVERIFY2(seen.text.endsWith("（不完整的文件已删除）"), qPrintable(seen.text));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(WaitUntil([&dialog] { return !dialog->IsSaving(); }));

    // With incomplete files kept, the part written stays and the text says nothing of removal.
    CBlockSaver saver(m_file.get(), 10, 50, target);
    saver.SetKeepIncomplete(true);
    {
        fixtures::FileSizeLimit limit(20 * kFrameSize);
        saver.Resume();
        saver.Wait();
    }
    QVERIFY(!saver.Succeeded());
    QVERIFY(!saver.ErrorText().contains("已删除"));
    // Exactly the 20 frames that fit under the limit remain, 8340 bytes.
    QCOMPARE(QFileInfo(target).size(), qint64(20 * kFrameSize));
}

int main(int argc, char *argv[])
{
    // The file dialogs' remembered state stays out of the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // The QApplication must exist before any widget is built; qExec then runs the private slots in
    // the order they are declared.
    QApplication app(argc, argv);
    BlockTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_block.moc"
