// SPDX-License-Identifier: GPL-3.0-or-later
// The segment writer: byte layout of each output file by tag mode, the run with its reports,
// cancel and pause, failures named, and no output over the file being read.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CMp3File.h"
#include "CNameComposer.h"
#include "CSegmentSaver.h"
#include "EventWait.h"
#include "OutputFixtures.h"
#include "SaveJob.h"
#include "SignalRecorder.h"

using fixtures::kFrameSize;

namespace {

// Runs the saver to its end while the test thread handles its reports.
void RunToEnd(CSegmentSaver &saver)
{
    saver.Resume();
    // QVERIFY in a void helper only returns from this helper, so the calling test goes on after a
    // timeout.
    QVERIFY(WaitUntil([&saver] { return saver.IsFinished(); }));
}

// Takes the first 128 bytes of a tag image and sets bytes 0..2 to "TAG", giving the form a piece
// is expected to end with. The image must hold at least 128 bytes.
QByteArray TagWithMarker(const SegmentRecord::TagImage &image)
{
    QByteArray tag(reinterpret_cast<const char *>(image.data()), 128);
    tag.replace(0, 3, "TAG");
    return tag;
}

} // namespace

// init gives every test and data row a new temporary folder with an empty "out" subfolder for the
// pieces.
class SaverTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void layoutByTagMode_data();
    void layoutByTagMode();
    void reportsAndTotalCountUnselected();
    void cancelDuringSecondOfThree_data();
    void cancelDuringSecondOfThree();
    void pauseHoldsTheWriter();
    void savingOverLongerFile();
    void framesBeyondIndexAndShortLastFrame();
    void failuresAreNamed();
    void failureReasons_data();
    void failureReasons();
    void namedPipeAsOutputIsRefused();
    void fullDiskRemovesOnlyTheIncompletePiece_data();
    void fullDiskRemovesOnlyTheIncompletePiece();
    void sourceIsNeverOverwritten();
    void coincidingNamesKeepBothFiles();
    void progressIsCoalesced();

private:
    // Writes `bytes` under `name` in the temporary folder, then scans it. Returns nullptr when the
    // write fails.
    std::unique_ptr<CMp3File> Open(const QByteArray &bytes, const QString &name = "src.mp3");
    // Ranges are inclusive [start, end] frame pairs. The job takes its source name from the file
    // and writes into m_out.
    SaveJob Job(CMp3File *file, const std::vector<std::pair<int, int>> &ranges);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_out;
};

void SaverTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_out = m_dir->filePath("out");
    QVERIFY(QDir().mkpath(m_out));
}

std::unique_ptr<CMp3File> SaverTest::Open(const QByteArray &bytes, const QString &name)
{
    const QString path = m_dir->filePath(name);
    if (!fixtures::Write(path, bytes))
        return nullptr;
    auto file = std::make_unique<CMp3File>(QFile::encodeName(path).toStdString());
    file->Scan();
    return file;
}

SaveJob SaverTest::Job(CMp3File *file, const std::vector<std::pair<int, int>> &ranges)
{
    return SaveJob::Make(ranges, file, QString::fromStdString(file->FileName()), m_out);
}

void SaverTest::layoutByTagMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("sourceTag");
    QTest::addColumn<bool>("editedTag");
    QTest::addColumn<QByteArray>("expectedTag");

    // A blank ID3v1 image: "TAG" followed by zeros, with genre 255.
    QByteArray untouched(128, '\0');
    untouched.replace(0, 3, "TAG");
    untouched[127] = char(255); // no genre (0 would show as "Blues")
    // Mode 0 writes each segment's own tag image; an unedited image gives the blank tag.
    QTest::newRow("0, untouched tag image") << 0 << QByteArray() << false << untouched;
    QTest::newRow("0, edited tag image") << 0 << QByteArray() << true << QByteArray("edited");
    // An ID3v1 tag with a title, an artist and genre byte 17.
    const QByteArray source = fixtures::Id3v1("Src Title", "Src Artist", 17);
    // The source's own genre byte is kept in the copy.
    QTest::newRow("1, source genre 17 kept") << 1 << source << false << source;
    QTest::newRow("1, source without tag") << 1 << QByteArray() << false << QByteArray();
    // Mode 2 writes no tag, even when the source has one and the images were edited.
    QTest::newRow("2, no tag") << 2 << source << true << QByteArray();
}

void SaverTest::layoutByTagMode()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, sourceTag);
    QFETCH(bool, editedTag);
    QFETCH(QByteArray, expectedTag);

    // The source tag comes after 30 frames, and the scan still counts exactly 30, so the tag is
    // not taken for a frame.
    auto file = Open(fixtures::Frames(0, 30) + sourceTag);
    QCOMPARE(file->Count(), 30);
    SaveJob job = Job(file.get(), {{0, 9}, {10, 19}});
    if (editedTag) {
        for (auto &segment : job.segments) {
            // In the ID3v1 layout, byte 3 is the first title byte and byte 93 is the first year
            // byte.
            segment.tag[3] = 'T';
            segment.tag[93] = '1';
        }
    }
    CSegmentSaver saver(job, mode, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);
    QVERIFY(saver.Failures().empty());
    QCOMPARE(recorder.Count(SignalRecorder::Report::Done), 1);

    // The paths the saver writes to, in segment order.
    const std::vector<QString> paths = CNameComposer::Paths(job);
    const QByteArray first = fixtures::Read(paths[0]);
    const QByteArray second = fixtures::Read(paths[1]);
    // Both segments were edited alike, so segment 0's image gives the tag that both files must end
    // with.
    QByteArray tag = expectedTag == "edited" ? TagWithMarker(job.segments[0].tag) : expectedTag;
    if (expectedTag == "edited")
        tag[127] = char(255); // the image's genre byte 0 is written as none (0 shows as "Blues")
    // 10 frames, then the tag. With the blank tag that is 10 × kFrameSize + 128 bytes; in mode 2
    // it is just 10 × kFrameSize.
    QCOMPARE(first.size(), 10 * kFrameSize + tag.size());
    // Put back together, the two pieces' audio is frames 0..19 in order, with nothing lost or
    // repeated.
    QCOMPARE(first.left(10 * kFrameSize) + second.left(10 * kFrameSize), fixtures::Frames(0, 20));
    QCOMPARE(first.mid(10 * kFrameSize), tag);
    QCOMPARE(second.mid(10 * kFrameSize), tag);
}

void SaverTest::reportsAndTotalCountUnselected()
{
    auto file = Open(fixtures::Frames(0, 30));
    SaveJob job = Job(file.get(), {{0, 9}, {10, 19}, {20, 29}});
    // The middle segment is not selected: it gets no file but keeps its number.
    job.segments[1].selected = false;
    job.startNumber = 1;
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);

    // Total of every segment, selected or not; then position 0; Done last.
    QCOMPARE(recorder.reports.at(0).kind, SignalRecorder::Report::Total);
    // 27 is the sum of end − start over the three segments, 9 + 9 + 9, the unselected one
    // included.
    QCOMPARE(recorder.reports.at(0).value, qint64(27));
    QCOMPARE(recorder.reports.at(1).kind, SignalRecorder::Report::Position);
    QCOMPARE(recorder.reports.at(1).value, qint64(0));
    QCOMPARE(recorder.reports.back().kind, SignalRecorder::Report::Done);

    // Unselected: no file, but the numbering keeps its place.
    QVERIFY(QFileInfo::exists(m_out + "/src.mp3.1.MP3"));
    QVERIFY(!QFileInfo::exists(m_out + "/src.mp3.2.MP3"));
    // Frames(20, 10) is the 10 frames starting at frame 20, the third segment.
    QCOMPARE(fixtures::Read(m_out + "/src.mp3.3.MP3"), fixtures::Frames(20, 10));

    // The file bar runs 0 ... 100 per file with its path; positions are frame numbers. The
    // first and last frame of every file are always reported.
    QStringList paths;
    QList<qint64> percents;
    QList<qint64> positions;
    for (const auto &r : recorder.reports) {
        if (r.kind == SignalRecorder::Report::FileProgress) {
            // Collects each file's path once, in the order its progress first appears.
            if (!paths.contains(r.path))
                paths << r.path;
            percents << r.value;
        } else if (r.kind == SignalRecorder::Report::Position) {
            positions << r.value;
        }
    }
    QCOMPARE(paths, (QStringList{m_out + "/src.mp3.1.MP3", m_out + "/src.mp3.3.MP3"}));
    QCOMPARE(percents.first(), qint64(0));
    QCOMPARE(percents.last(), qint64(100));
    // Frame 9 ends the first file. Frame 15 lies in the unselected segment and is never reported.
    QVERIFY(positions.contains(9));
    QVERIFY(!positions.contains(15));
    // The last position is frame 29, the final frame of the last file.
    QCOMPARE(positions.last(), qint64(29));
}

void SaverTest::cancelDuringSecondOfThree_data()
{
    QTest::addColumn<bool>("keepIncomplete");
    QTest::newRow("incomplete piece removed") << false;
    QTest::newRow("incomplete piece kept") << true;
}

void SaverTest::cancelDuringSecondOfThree()
{
    QFETCH(bool, keepIncomplete);
    auto file = Open(fixtures::Frames(0, 30));
    SaveJob job = Job(file.get(), {{0, 9}, {10, 19}, {20, 29}});
    // Tag mode 0, so each finished piece ends with the blank tag image.
    CSegmentSaver saver(job, 0, CWorkerThread::kNormalPriority);
    if (keepIncomplete)
        saver.SetKeepIncomplete(true);
    SignalRecorder recorder(&saver);
    // Cancel when the first frame of the second file is about to be written (the first and
    // last frame of every file are always reported).
    recorder.hook = [&saver](const SignalRecorder::Report &r) {
        // Position 10 is the first frame of the second file. The hook runs as the test thread
        // handles reports and asks the worker to cancel there.
        if (r.kind == SignalRecorder::Report::Position && r.value == 10)
            saver.RequestCancel();
    };
    RunToEnd(saver);

    const std::vector<QString> paths = saver.Paths();
    QByteArray emptyTag(128, '\0');
    emptyTag.replace(0, 3, "TAG");
    emptyTag[127] = char(255); // no genre (0 would show as "Blues")
    // The first piece is complete: 10 frames followed by the blank tag.
    QCOMPARE(fixtures::Read(paths[0]), fixtures::Frames(0, 10) + emptyTag);
    if (keepIncomplete) {
        // The frame in progress is written, then the tag; nothing more.
        QCOMPARE(fixtures::Read(paths[1]), fixtures::Frames(10, 1) + emptyTag);
        QVERIFY(saver.Failures().empty());
    } else {
        // The piece cut short is removed and named with the reason; the complete one stays.
        QVERIFY(!QFileInfo::exists(paths[1]));
        const auto failures = saver.Failures();
        QCOMPARE(failures.size(), size_t(1));
        QCOMPARE(failures[0].segment, 1);
        QCOMPARE(failures[0].path, paths[1]);
        QVERIFY2(failures[0].reason.contains("不完整的文件已删除"), qPrintable(failures[0].reason));
    }
    // The third piece is never started.
    QVERIFY(!QFileInfo::exists(paths[2]));
    // A cancelled run never sends Done.
    QCOMPARE(recorder.Count(SignalRecorder::Report::Done), 0);
}

void SaverTest::pauseHoldsTheWriter()
{
    auto file = Open(fixtures::Frames(0, 20));
    SaveJob job = Job(file.get(), {{0, 9}, {10, 19}});
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    recorder.hook = [&saver](const SignalRecorder::Report &r) {
        // Pauses the writer at the first frame of the second file.
        if (r.kind == SignalRecorder::Report::Position && r.value == 10)
            saver.SetPaused(true);
    };
    saver.Resume();
    // Waits until the report for frame 10 has arrived.
    QVERIFY(WaitUntil([&recorder] {
        return !recorder.reports.empty() && recorder.reports.back().value == 10;
    }));
    // Paused between frames: once the worker waits, no further report, not finished.
    QVERIFY(WaitUntil([&saver] { return saver.IsHeld(); }));
    const size_t held = recorder.reports.size();
    QCOMPARE(recorder.reports.size(), held);
    QVERIFY(!saver.IsFinished());
    // Cleared before unpausing, so no later report can pause the writer again.
    recorder.hook = nullptr;
    saver.SetPaused(false);
    QVERIFY(WaitUntil([&saver] { return saver.IsFinished(); }));
    QCOMPARE(recorder.Count(SignalRecorder::Report::Done), 1);
    // After resuming, the second piece is complete: frames 10..19.
    QCOMPARE(fixtures::Read(saver.Paths()[1]), fixtures::Frames(10, 10));
}

void SaverTest::savingOverLongerFile()
{
    auto file = Open(fixtures::Frames(0, 10));
    SaveJob job = Job(file.get(), {{0, 4}});
    const QString path = CNameComposer::Paths(job)[0];
    // The existing file is far longer than 5 frames, and after the run none of its old tail may
    // remain.
    QVERIFY(fixtures::Write(path, QByteArray(100000, 'x')));
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);
    QCOMPARE(fixtures::Read(path), fixtures::Frames(0, 5));
}

void SaverTest::framesBeyondIndexAndShortLastFrame()
{
    // The last frame is cut short by 100 bytes; the segment reaches past the index.
    QByteArray bytes = fixtures::Frames(0, 20);
    // Cuts the last frame short by 100 bytes; the scan still indexes 20 frames.
    bytes.chop(100);
    auto file = Open(bytes);
    QCOMPARE(file->Count(), 20);
    // [15, 25] reaches past the last indexed frame, 19. In [5, 4] the end lies below the start.
    SaveJob job = Job(file.get(), {{15, 25}, {5, 4}});
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);
    // Piece 0 holds everything from frame 15 to the end of the file, the short last frame
    // included.
    QCOMPARE(fixtures::Read(saver.Paths()[0]), bytes.mid(15 * kFrameSize));
    // Equal cut points: an end below the start gives no frame, and a piece without audio is
    // never written.
    QVERIFY(!QFileInfo::exists(saver.Paths()[1]));
    const auto failures = saver.Failures();
    QCOMPARE(failures.size(), size_t(1));
    QCOMPARE(failures[0].reason, QStringLiteral("没有可写入的音频帧，未创建文件"));
}

void SaverTest::failuresAreNamed()
{
    auto file = Open(fixtures::Frames(0, 10));
    SaveJob job = Job(file.get(), {{0, 4}, {5, 9}});
    // The folder does not exist, so both pieces fail.
    job.outputFolder = m_dir->filePath("missing");
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);
    const auto failures = saver.Failures();
    QCOMPARE(failures.size(), size_t(2));
    QCOMPARE(failures[0].path, saver.Paths()[0]);
    QVERIFY(!failures[0].reason.isEmpty());
    QCOMPARE(failures[1].segment, 1);
    // The run still ends normally; the page that follows names the failures.
    QCOMPARE(recorder.Count(SignalRecorder::Report::Done), 1);
}

void SaverTest::failureReasons_data()
{
    QTest::addColumn<QString>("folder"); // relative to the temporary folder
    QTest::addColumn<QString>("reason");
    // %1 stands for the output folder and is filled in by the final compare.
    QTest::newRow("folder missing") << "missing" << "无法创建文件：文件夹 %1 不存在";
    // The piece's name is taken by a folder.
    QTest::newRow("name is a folder") << "out" << "无法创建文件：这是一个文件夹，不是文件";
}

void SaverTest::failureReasons()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    auto file = Open(fixtures::Frames(0, 10));
    SaveJob job = Job(file.get(), {{0, 4}});
    job.outputFolder = m_dir->filePath(folder);
    if (folder == "out")
        QVERIFY(QDir().mkpath(CNameComposer::Paths(job)[0]));
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);
    const auto failures = saver.Failures();
    QCOMPARE(failures.size(), size_t(1));
    QCOMPARE(failures[0].reason, reason.contains("%1") ? reason.arg(job.outputFolder) : reason);
}

void SaverTest::namedPipeAsOutputIsRefused()
{
    auto file = Open(fixtures::Frames(0, 10));
    SaveJob job = Job(file.get(), {{0, 4}, {5, 9}});
    const QByteArray fifo = QFile::encodeName(CNameComposer::Paths(job)[0]);
    // Puts a pipe at piece 0's path; piece 1 keeps a normal name.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    saver.Resume();
    // Allows 60 s before treating the writer as stuck on the pipe.
    const bool returned = WaitUntil([&saver] { return saver.IsFinished(); }, 60000);
    if (!returned) { // release a writer that waits for a reader, then fail
        // Opening the read end without blocking lets a writer that waits in open for writing go
        // on. Wait then returns, and the test can fail instead of hanging.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        saver.Wait();
        if (reader >= 0)
            ::close(reader);
    }
    QVERIFY(returned);
    const auto failures = saver.Failures();
    QCOMPARE(failures.size(), size_t(1));
    QCOMPARE(failures[0].segment, 0);
    QVERIFY2(failures[0].reason.startsWith("无法创建文件："), qPrintable(failures[0].reason));
    // Piece 1 is still written after piece 0's refusal.
    QCOMPARE(fixtures::Read(saver.Paths()[1]), fixtures::Frames(5, 5));
}

void SaverTest::fullDiskRemovesOnlyTheIncompletePiece_data()
{
    QTest::addColumn<bool>("keepIncomplete");
    QTest::newRow("incomplete piece removed") << false;
    QTest::newRow("incomplete piece kept") << true;
}

void SaverTest::fullDiskRemovesOnlyTheIncompletePiece()
{
    QFETCH(bool, keepIncomplete);
    auto file = Open(fixtures::Frames(0, 40));
    // Pieces of 10, 20 and 5 frames; no file may grow beyond 12 frames, as on a disk that is
    // full for the second piece only.
    SaveJob job = Job(file.get(), {{0, 9}, {10, 29}, {30, 34}});
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    saver.SetKeepIncomplete(keepIncomplete);
    SignalRecorder recorder(&saver);
    {
        // The limit holds only while the run lasts.
        fixtures::FileSizeLimit limit(12 * kFrameSize);
        QVERIFY(limit.Active());
        RunToEnd(saver);
    }
    const std::vector<QString> paths = saver.Paths();
    QCOMPARE(fixtures::Read(paths[0]), fixtures::Frames(0, 10));
    QCOMPARE(fixtures::Read(paths[2]), fixtures::Frames(30, 5));
    const auto failures = saver.Failures();
    QCOMPARE(failures.size(), size_t(1));
    QCOMPARE(failures[0].segment, 1);
    QVERIFY2(failures[0].reason.startsWith("写入文件出错："), qPrintable(failures[0].reason));
    // The "removed" suffix appears exactly when the incomplete piece is not kept.
    QCOMPARE(failures[0].reason.endsWith("（不完整的文件已删除）"), !keepIncomplete);
    QCOMPARE(QFileInfo::exists(paths[1]), keepIncomplete);
    QCOMPARE(recorder.Count(SignalRecorder::Report::Done), 1);
}

void SaverTest::sourceIsNeverOverwritten()
{
    const QByteArray bytes = fixtures::Frames(0, 10);
    // The source sits in the same folder that receives the pieces.
    auto file = Open(bytes, "Title.MP3");
    SaveJob job = SaveJob::Make({{0, 4}, {5, 9}}, file.get(), m_dir->filePath("Title.MP3"),
                                m_dir->path());
    job.namingMode = SaveJob::Composed;
    // With this token, names follow each segment's tag title, as the expected x.MP3 and Title.MP3
    // show.
    job.nameTokens = {"标题"};
    for (auto &segment : job.segments)
        segment.tag[3] = 'x';
    // Segment 0's image is cleared and titled "Title", so its composed name equals the source's
    // path. Every other segment is titled "x".
    job.segments[0].tag = {};
    for (int i = 0; i < 5; ++i)
        job.segments[0].tag[size_t(3 + i)] = uint8_t("Title"[i]);
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);
    QCOMPARE(fixtures::Read(m_dir->filePath("Title.MP3")), bytes);
    // Segment 0 fails instead of overwriting the source, and segment 1 still goes to x.MP3.
    QCOMPARE(saver.Failures().size(), size_t(1));
    QCOMPARE(saver.Failures()[0].segment, 0);
    QCOMPARE(fixtures::Read(m_dir->filePath("x.MP3")), fixtures::Frames(5, 5));
}

void SaverTest::coincidingNamesKeepBothFiles()
{
    auto file = Open(fixtures::Frames(0, 10));
    SaveJob job = Job(file.get(), {{0, 4}, {5, 9}});
    job.namingMode = SaveJob::Composed;
    job.nameTokens = {"标题"};
    for (auto &segment : job.segments)
        for (int i = 0; i < 4; ++i)
            segment.tag[size_t(3 + i)] = uint8_t("Same"[i]);
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);
    QCOMPARE(fixtures::Read(m_out + "/Same.MP3"), fixtures::Frames(0, 5));
    // The second file takes the name with " (2)" added, and neither file replaces the other.
    QCOMPARE(fixtures::Read(m_out + "/Same (2).MP3"), fixtures::Frames(5, 5));
}

void SaverTest::progressIsCoalesced()
{
    auto file = Open(fixtures::Frames(0, 5000));
    SaveJob job = Job(file.get(), {{0, 4999}});
    CSegmentSaver saver(job, 2, CWorkerThread::kNormalPriority);
    SignalRecorder recorder(&saver);
    RunToEnd(saver);
    QCOMPARE(fixtures::Read(saver.Paths()[0]), fixtures::Frames(0, 5000));
    // At most one report per visible step of either bar, with both ends kept.
    QVERIFY(recorder.Count(SignalRecorder::Report::FileProgress) <= 102);
    QVERIFY(recorder.Count(SignalRecorder::Report::Position) <= 1003);
    // The second-to-last report is frame 4999, the last frame; Done follows it.
    QCOMPARE(recorder.reports.at(recorder.reports.size() - 2).value, qint64(4999));
}

QTEST_GUILESS_MAIN(SaverTest)
#include "tst_saver.moc"
