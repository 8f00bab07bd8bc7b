// SPDX-License-Identifier: GPL-3.0-or-later
// Exact output through the real windows with the default settings: the save wizard's pieces, a
// saved block and a merged file each start with a header frame whose frame count is their own,
// carry no other header frame, and decode with libmpg123 (gapless) to exactly the source's
// samples. The same windows with the setting off write plain frames (tst_endtoend).
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWizard>

#include <memory>

#include "../exact/ExactTestUtil.h"
#include "CCutPointList.h"
#include "CExactPiece.h"
#include "CExactSource.h"
#include "CMainFrame.h"
#include "CSegmentSaver.h"
#include "MergeJob.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "DialogAnswer.h"
#include "EventWait.h"
#include "OutputFixtures.h"
#include "resource.h"

namespace {

// A LAME VBR file with a Xing header frame and encoder delay and padding.
const QString kFixture = QStringLiteral(FIXTURE_DIR "/exact/vbr_xing_44k_stereo.mp3");

template <typename T>
T *Control(QWidget *parent, int id)
{
    return parent->findChild<T *>(QString::number(id));
}

void Pick(QFileDialog *files, const QString &text, QStringList expected)
{
    files->selectFile(text);
    expected.sort();
    QVERIFY(WaitUntil([files, &expected] {
        QStringList selected = files->selectedFiles();
        selected.sort();
        return selected == expected;
    }));
    static_cast<QDialog *>(files)->accept();
}

void ClickNext(QWizard *wizard)
{
    QAbstractButton *commit = wizard->button(QWizard::CommitButton);
    (commit->isVisible() ? commit : wizard->button(QWizard::NextButton))->click();
}

std::vector<int16_t> Slice(const ExactTestUtil::Pcm &pcm, int64_t begin, int64_t end)
{
    const auto c = size_t(pcm.channels);
    return {pcm.samples.begin() + std::ptrdiff_t(size_t(begin) * c),
            pcm.samples.begin() + std::ptrdiff_t(size_t(end) * c)};
}

// What an output's own header frame says and what its frames are, by an index of its own.
struct Layout {
    bool header = false;     // frame 0 is a Xing/Info frame
    int headerFrames = -1;   // the frame count it holds
    int audioFrames = 0;     // frames after it
    int innerHeaders = 0;    // Xing/Info frames after the first
};

Layout Inspect(const QString &path)
{
    Layout layout;
    CMp3File file(QFile::encodeName(path).toStdString());
    file.Scan();
    const QByteArray bytes = fixtures::Read(path);
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (int i = 0; i < file.Count(); ++i) {
        CMp3Frame *frame = file.Frame(i);
        const int64_t at = frame->FrameStart();
        const size_t size = size_t(frame->Length(true));
        const bool tag = ExactTestUtil::HasXingTag(data + at, size);
        if (i == 0 && tag) {
            layout.header = true;
            const int x = ExactTestUtil::TagOffset(data + at);
            if (ExactTestUtil::Be32(data + at + x + 4) & 1)
                layout.headerFrames = int(ExactTestUtil::Be32(data + at + x + 8));
            continue;
        }
        layout.innerHeaders += tag ? 1 : 0;
        ++layout.audioFrames;
    }
    return layout;
}

} // namespace

class ExactOutputTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wizardPiecesAreExact();
    void blockAndMergeAreExact();
    void saverFallsBackWithNoteAndTag();
    void saverCancelRemovesPiece();
    void mergeJobKeepsItsGuards();

private:
    void OpenFixture();
    // Checks `path` as the exact piece of source frames [first, end).
    void ExpectPiece(const QString &path, int first, int end);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    QString m_source;
    ExactTestUtil::Pcm m_pcm;
};

void ExactOutputTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_dir->filePath("out")));
    m_source = m_dir->filePath("song.mp3");
    QVERIFY(QFile::copy(kFixture, m_source));
    m_pcm = ExactTestUtil::DecodeGapless(QFile::encodeName(m_source).toStdString());
    QVERIFY(m_pcm.ok);
    m_frame = std::make_unique<CMainFrame>(m_dir->filePath("quorvel.ini"));
    m_frame->SetNativeDialogs(false);
    // Only the folder changes: exact cuts stay as a new store has them.
    QVERIFY(m_frame->Settings()->ExactCuts());
    m_frame->Settings()->SetDefaultFolder(m_dir->filePath("out"));
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void ExactOutputTest::cleanup()
{
    m_frame.reset();
}

void ExactOutputTest::OpenFixture()
{
    QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
    m_frame->OpenMp3File(m_source);
    QVERIFY(loaded.wait(120000));
    QVERIFY(m_frame->CurrentFile()->Count() > 40);
}

void ExactOutputTest::ExpectPiece(const QString &path, int first, int end)
{
    const Layout layout = Inspect(path);
    QVERIFY2(layout.header, qPrintable(path));
    QCOMPARE(layout.headerFrames, layout.audioFrames);
    QCOMPARE(layout.innerHeaders, 0);
    const CExactSource source(*m_frame->CurrentFile());
    const auto [b, e] = CExactPiece::SampleRange(source, first, end);
    const ExactTestUtil::Pcm pcm =
            ExactTestUtil::DecodeGapless(QFile::encodeName(path).toStdString());
    QVERIFY(pcm.ok);
    QCOMPARE(pcm.channels, m_pcm.channels);
    QCOMPARE(pcm.Frames(), e - b);
    QVERIFY(pcm.samples == Slice(m_pcm, b, e));
}

void ExactOutputTest::wizardPiecesAreExact()
{
    OpenFixture();
    const int count = m_frame->CurrentFile()->Count();
    m_frame->WavePanel()->CutPoints().Insert(10);
    m_frame->WavePanel()->CutPoints().Insert(25);

    bool reachedEnd = false;
    WhenModal<QWizard>([&reachedEnd](QWizard *wizard) {
        for (int page = 1; page < 6; ++page)
            ClickNext(wizard); // numbered names, empty tags, the default folder, every piece
        QVERIFY(WaitUntil([wizard] { return wizard->currentId() == 7; }));
        // Every piece was cut exactly: nothing to note.
        QVERIFY(!wizard->currentPage()->findChild<QLabel *>("notes")->isVisibleTo(wizard));
        reachedEnd = true;
        wizard->button(QWizard::FinishButton)->click();
    });
    QVERIFY(m_frame->OnCommand(ID_FILE_SAVE_SPLIT));
    QVERIFY(reachedEnd);

    const QDir out(m_dir->filePath("out"));
    const QStringList names = out.entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 3);
    // Segments [0, 10], [11, 25], [26, count - 1]: index frame 0 is the source's header frame.
    const int ranges[3][2] = {{0, 11}, {11, 26}, {26, count}};
    int64_t joined = 0;
    for (int k = 0; k < 3; ++k) {
        const QString path = out.filePath(names[k]);
        ExpectPiece(path, ranges[k][0], ranges[k][1]);
        // The piece's ID3v1 tag follows its audio.
        const QByteArray bytes = fixtures::Read(path);
        QCOMPARE(bytes.right(128).left(3), QByteArray("TAG"));
        joined += ExactTestUtil::DecodeGapless(QFile::encodeName(path).toStdString()).Frames();
    }
    // The pieces together play the whole source.
    QCOMPARE(joined, m_pcm.Frames());
}

void ExactOutputTest::blockAndMergeAreExact()
{
    OpenFixture();
    const int count = m_frame->CurrentFile()->Count();
    m_frame->WavePanel()->CutPoints().Insert(17);

    // Save block: the second block, frames 17 ... count - 1.
    const QString block = m_dir->filePath("block.MP3");
    BoxSeen saved;
    WhenModal<QDialog>([&](QDialog *dialog) {
        Control<QTreeWidget>(dialog, IDC_BLOCK_LIST)->topLevelItem(1)->setSelected(true);
        WhenModal<QFileDialog>([block](QFileDialog *files) { Pick(files, block, {block}); });
        AnswerBox(&saved);
        Control<QPushButton>(dialog, IDC_BLOCK_SAVE)->click();
        QVERIFY(WaitUntil([&saved] { return saved.count == 1; }));
        dialog->close();
    }, QString::number(IDD_SAVE_BLOCK));
    QVERIFY(m_frame->OnCommand(ID_SAVE_BLOCK));
    QCOMPARE(saved.text, QString("区块已保存！"));
    ExpectPiece(block, 17, count);

    // Merge: the head piece and the block give the source's samples again, under one header.
    const QString head = m_dir->filePath("head.mp3");
    ExactOutcome outcome;
    QVERIFY(CExactPiece::Write(*m_frame->CurrentFile(), 0, 17,
                               QFile::encodeName(head).toStdString(), {}, &outcome));
    const QString joined = m_dir->filePath("joined.MP3");
    BoxSeen merged;
    WhenModal<QDialog>([&](QDialog *dialog) {
        WhenModal<QFileDialog>([&](QFileDialog *files) {
            files->setDirectory(m_dir->path());
            Pick(files,
                 QString("\"%1\" \"%2\"").arg(QFileInfo(block).fileName(),
                                               QFileInfo(head).fileName()),
                 {QFileInfo(block).absoluteFilePath(), QFileInfo(head).absoluteFilePath()});
        });
        Control<QPushButton>(dialog, IDC_MERGE_ADD)->click();
        auto *list = Control<QTreeWidget>(dialog, IDC_MERGE_LIST);
        QCOMPARE(list->topLevelItemCount(), 2);
        if (list->topLevelItem(0)->text(0) == QFileInfo(block).fileName()) {
            list->topLevelItem(0)->setSelected(true);
            Control<QPushButton>(dialog, IDC_MERGE_DOWN)->click();
        }
        WhenModal<QFileDialog>([joined](QFileDialog *files) { Pick(files, joined, {joined}); });
        AnswerBox(&merged);
        Control<QPushButton>(dialog, IDC_MERGE_START)->click();
        QVERIFY(WaitUntil([&merged] { return merged.count == 1; }));
        dialog->close();
    }, QString::number(IDD_MERGER));
    QVERIFY(m_frame->OnCommand(ID_MERGE));
    QCOMPARE(merged.text, QString("文件已合并！"));

    const Layout layout = Inspect(joined);
    QVERIFY(layout.header);
    QCOMPARE(layout.innerHeaders, 0);
    QCOMPARE(layout.headerFrames, layout.audioFrames);
    // Adjacent pieces rejoin to the source's own audio frames.
    QCOMPARE(layout.audioFrames, count - 1);
    const ExactTestUtil::Pcm pcm =
            ExactTestUtil::DecodeGapless(QFile::encodeName(joined).toStdString());
    QVERIFY(pcm.ok);
    QCOMPARE(pcm.Frames(), m_pcm.Frames());
    QVERIFY(pcm.samples == m_pcm.samples);
}

namespace {

template <typename Job>
bool RunToEnd(Job &job)
{
    job.Resume();
    return WaitUntil([&job] { return job.IsFinished(); }, 60000);
}

} // namespace

void ExactOutputTest::saverFallsBackWithNoteAndTag()
{
    // Layer I frames cannot be cut exactly: plain pieces, their tags, and one note for all.
    QByteArray layer1;
    for (int i = 0; i < 20; ++i)
        layer1 += QByteArray("\xFF\xFE\x10\xC0", 4) + QByteArray(28, char(i)); // 32-byte frames
    const QString path = m_dir->filePath("layer1.mp2");
    QVERIFY(fixtures::Write(path, layer1));
    CMp3File file(QFile::encodeName(path).toStdString());
    file.Scan();
    QCOMPARE(file.Count(), 20);
    SaveJob job = SaveJob::Make({{0, 4}, {5, 9}}, &file, path, m_dir->filePath("out"));
    job.exact = true;
    CSegmentSaver saver(job, 0);
    QVERIFY(RunToEnd(saver));
    QVERIFY(saver.Failures().empty());
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag[127] = char(255); // no genre (0 would show as "Blues")
    QCOMPARE(fixtures::Read(saver.Paths()[0]), layer1.mid(0, 5 * 32) + tag);
    QCOMPARE(fixtures::Read(saver.Paths()[1]), layer1.mid(5 * 32, 5 * 32) + tag);
    QCOMPARE(saver.Notes().size(), 1);
    QVERIFY2(saver.Notes()[0].contains(path), qPrintable(saver.Notes()[0]));
}

void ExactOutputTest::saverCancelRemovesPiece()
{
    OpenFixture();
    SaveJob job = SaveJob::Make({{0, 20}, {21, 30}}, m_frame->CurrentFile(), m_source,
                                m_dir->filePath("out"));
    job.exact = true;
    CSegmentSaver saver(job, 2);
    saver.SetKeepIncomplete(true); // an exact piece cut short is never kept
    saver.RequestCancel();
    QVERIFY(RunToEnd(saver));
    const auto failures = saver.Failures();
    QCOMPARE(failures.size(), size_t(1));
    QVERIFY2(failures[0].reason.contains("已取消"), qPrintable(failures[0].reason));
    QVERIFY(QDir(m_dir->filePath("out")).isEmpty());
}

void ExactOutputTest::mergeJobKeepsItsGuards()
{
    const QString a = m_dir->filePath("a.mp3");
    QVERIFY(QFile::copy(QStringLiteral(FIXTURE_DIR "/exact/cbr_info_44k_stereo.mp3"), a));
    const QString out = m_dir->filePath("out.mp3");
    const QByteArray before = fixtures::Read(m_source);

    // An output that is an input is refused before anything is written.
    {
        MergeJob job({m_source, a}, a, CWorkerThread::kNormalPriority, true);
        QVERIFY(RunToEnd(job));
        QVERIFY(job.OutputError().startsWith("输出文件是要合并的文件之一"));
        QCOMPARE(fixtures::Read(m_source), before);
    }
    // An input that cannot be read is named; the others are joined under one header.
    {
        QVERIFY(QDir(m_dir->path()).mkdir("folder.mp3"));
        const QString folder = m_dir->filePath("folder.mp3");
        MergeJob job({m_source, folder, a}, out, CWorkerThread::kNormalPriority, true);
        QVERIFY(RunToEnd(job));
        QVERIFY(!job.OutputFailed());
        QCOMPARE(job.UnreadableInputs(), QStringList{folder});
        const Layout layout = Inspect(out);
        QVERIFY(layout.header);
        QCOMPARE(layout.innerHeaders, 0);
        QCOMPARE(layout.headerFrames, layout.audioFrames);
        QCOMPARE(job.Frames(), layout.audioFrames);
    }
    // Inputs of another sample rate are joined as they are, with a warning for the user.
    {
        const QString other = QStringLiteral(FIXTURE_DIR "/mpeg1_48k_cbr128_stereo.mp3");
        MergeJob job({m_source, other}, out, CWorkerThread::kNormalPriority, true);
        QVERIFY(RunToEnd(job));
        QVERIFY(!job.OutputFailed());
        QVERIFY2(job.Note().contains("播放器"), qPrintable(job.Note()));
    }
    // A full disk: the incomplete output is removed and the error names it.
    {
        QFile::remove(out);
        fixtures::FileSizeLimit limit(4096);
        QVERIFY(limit.Active());
        MergeJob job({m_source, a}, out, CWorkerThread::kNormalPriority, true);
        QVERIFY(RunToEnd(job));
        QVERIFY(job.OutputFailed());
        QVERIFY2(job.OutputError().contains(out), qPrintable(job.OutputError()));
    }
    QVERIFY(!QFileInfo::exists(out));
}

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ExactOutputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exactoutput.moc"
