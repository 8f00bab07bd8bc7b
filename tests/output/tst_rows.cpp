// SPDX-License-Identifier: GPL-3.0-or-later
// Times in the save wizard's segment rows and the save-block list: exact sample counts, so a
// 60-minute recording is 3600 s / 1:0:0 there as in the main window, whatever the bit rate.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>

#include "CBlockRows.h"
#include "CMp3File.h"
#include "CSaveBlockDlg.h"
#include "CSaveWizard.h"
#include "CSegmentRows.h"
#include "OutputFixtures.h"
#include "SaveJob.h"
#include "resource.h"

namespace {

// MPEG-1 Layer III, 44.1 kHz: 1152 samples a frame. 32 kbit/s frames are 104 bytes, 320 kbit/s
// frames 1044 bytes (no padding).
QByteArray Frame32(int i)
{
    return fixtures::FrameWithHeader(i, 0xFB, 0x10, 0x00, 104);
}

QByteArray Frame320(int i)
{
    return fixtures::FrameWithHeader(i, 0xFB, 0xE0, 0x00, 1044);
}

// 137813 frames x 1152 / 44100 = 3600.01 s.
constexpr int kHourFrames = 137813;

int64_t ExactSeconds(int frames)
{
    return int64_t(frames) * 1152 / 44100;
}

} // namespace

class RowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void segmentSeconds_data();
    void segmentSeconds();
    void blockRows_data();
    void blockRows();
    void samePieceSameLength();
    void windowsShowTheHour();

private:
    CMp3File *File(const QString &name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<CMp3File> m_hour;     // 60 minutes at 32 kbit/s
    std::unique_ptr<CMp3File> m_variable; // frame 0 at 32 kbit/s, 99 frames at 320 kbit/s
};

void RowsTest::initTestCase()
{
    const QString hour = m_dir.filePath("hour.mp3");
    QVERIFY(fixtures::Write(hour, Frame32(0).repeated(kHourFrames)));
    QByteArray variable = Frame32(0);
    for (int i = 1; i < 100; ++i)
        variable += Frame320(i);
    const QString vbr = m_dir.filePath("vbr.mp3");
    QVERIFY(fixtures::Write(vbr, variable));
    m_hour = std::make_unique<CMp3File>(QFile::encodeName(hour).toStdString());
    m_hour->Scan();
    QCOMPARE(m_hour->Count(), kHourFrames);
    m_variable = std::make_unique<CMp3File>(QFile::encodeName(vbr).toStdString());
    m_variable->Scan();
    QCOMPARE(m_variable->Count(), 100);
}

CMp3File *RowsTest::File(const QString &name) const
{
    return name == "hour" ? m_hour.get() : m_variable.get();
}

void RowsTest::segmentSeconds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end"); // inclusive
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("the whole hour") << "hour" << 0 << kHourFrames - 1 << qint64(3600);
    // 34261 frames = 894.98 s, 34262 frames = 895.01 s: the end frame counts.
    QTest::newRow("a piece ending just past 895 s") << "hour" << 100 << 34361 << qint64(895);
    QTest::newRow("one frame less") << "hour" << 100 << 34360 << qint64(894);
    QTest::newRow("one frame") << "hour" << 5 << 5 << qint64(0);
    QTest::newRow("equal cut points: end before start") << "hour" << 11 << 10 << qint64(0);
    // 100 frames = 2.61 s, whatever their sizes and frame 0's bit rate.
    QTest::newRow("variable bit rate") << "vbr" << 0 << 99 << qint64(2);
}

void RowsTest::segmentSeconds()
{
    QFETCH(QString, file);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(qint64, seconds);
    const SegmentRecord segment(start, end);
    QCOMPARE(CSegmentRows::DurationSeconds(File(file), segment), seconds);
    QCOMPARE(CSegmentRows::Row(File(file), segment),
             (QStringList{QString::number(start), QString::number(end), QString::number(seconds)}));
    QCOMPARE(CSegmentRows::DurationSeconds(nullptr, segment), qint64(0));
}

void RowsTest::blockRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end"); // exclusive
    QTest::addColumn<QStringList>("times");
    QTest::newRow("the whole hour")
            << "hour" << 0 << kHourFrames << QStringList{"0:0:0", "1:0:0", "1:0:0"};
    QTest::newRow("the last half")
            << "hour" << 68906 << kHourFrames << QStringList{"0:29:59", "1:0:0", "0:30:0"};
    // Frame 68906 starts at 1799.99 s; frames 0 ... 68905 last 1799.99 s.
    QTest::newRow("the first half")
            << "hour" << 0 << 68906 << QStringList{"0:0:0", "0:29:59", "0:29:59"};
    QTest::newRow("variable bit rate") << "vbr" << 50 << 100
                                       << QStringList{"0:0:1", "0:0:2", "0:0:1"};
}

void RowsTest::blockRows()
{
    QFETCH(QString, file);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QStringList, times);
    const CBlockRows rows(File(file));
    const QStringList row = rows.Row(3, first, end);
    QCOMPARE(row.mid(1, 3), times);
    QCOMPARE(row[0], QString("3"));
}

void RowsTest::samePieceSameLength()
{
    // The segment [a, b] of the wizard and the block (a, b + 1) of the save-block list are the
    // same frames: both lists give them the same length, the exact one.
    const CBlockRows rows(m_hour.get());
    for (const auto &[a, b] : {std::pair{0, 34262}, std::pair{100, 34363}, std::pair{34364, 68905},
                               std::pair{68906, kHourFrames - 1}}) {
        const int64_t exact = ExactSeconds(b + 1 - a);
        QCOMPARE(CSegmentRows::DurationSeconds(m_hour.get(), SegmentRecord(a, b)), exact);
        QCOMPARE(rows.Seconds(a, b), exact);
        QCOMPARE(rows.Row(1, a, b + 1)[3], CBlockRows::TimeText(exact));
    }
}

void RowsTest::windowsShowTheHour()
{
    // The main window's time of the end of the file.
    std::string end;
    m_hour->FormatFrameTime(kHourFrames, end);
    QCOMPARE(QString::fromStdString(end), QString("1:0:0(fr=137813)"));

    CSaveBlockDlg block(m_hour.get(), {{0, 68906}, {68906, kHourFrames}});
    auto *list = block.findChild<QTreeWidget *>(QString::number(IDC_BLOCK_LIST));
    QCOMPARE(list->topLevelItem(1)->text(2), QString("1:0:0"));
    QCOMPARE(list->topLevelItem(1)->text(3), QString("0:30:0"));

    SaveJob job = SaveJob::Make({{0, kHourFrames - 1}}, m_hour.get(),
                                QFile::decodeName(QByteArray::fromStdString(m_hour->FileName())),
                                m_dir.path());
    CSaveWizard wizard(job, 0);
    for (const auto &[page, id] : {std::pair{CSaveWizard::Step03, IDC_WIZ_SEGMENTS},
                                   std::pair{CSaveWizard::Step05, IDC_WIZ_CHOICE_LIST}}) {
        auto *rows = wizard.page(page)->findChild<QTreeWidget *>(QString::number(id));
        QCOMPARE(rows->topLevelItem(0)->text(2), QString("3600"));
    }
}

QTEST_MAIN(RowsTest)
#include "tst_rows.moc"
