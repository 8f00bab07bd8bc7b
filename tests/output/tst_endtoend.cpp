// SPDX-License-Identifier: GPL-3.0-or-later
// End to end through the main window: open a fixture, set cut points, run the save wizard to its
// last page and compare every output file with the source's frames; then the block, merge and
// WAV commands from the same window.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWizard>

#include <memory>

#include "CCutPointList.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CSettingsStore.h"
#include "CWavePanel.h"
#include "DialogAnswer.h"
#include "EventWait.h"
#include "OutputFixtures.h"
#include "resource.h"

namespace {

const QString kFixture = QStringLiteral(FIXTURE_DIR "/mpeg1_44k_cbr128_stereo.mp3");

template <typename T>
T *Control(QWidget *parent, int id)
{
    return parent->findChild<T *>(QString::number(id));
}

// The source bytes of frames first ... last, read through an index of its own.
QByteArray SourceFrames(const QString &path, int first, int last)
{
    CMp3File file(QFile::encodeName(path).toStdString());
    file.Scan();
    const QByteArray bytes = fixtures::Read(path);
    QByteArray out;
    for (int i = first; i <= last; ++i) {
        CMp3Frame *frame = file.Frame(i);
        out += bytes.mid(frame->FrameStart(), frame->Length(true));
    }
    return out;
}

// Types `text` into the name field of a file dialog and accepts it once the dialog reports the
// files it will return (its folder list loads in the background; accepting earlier could return
// something else).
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

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wizardFromTheMainWindow();
    void blockMergeAndWavFromTheMainWindow();

private:
    void OpenFixture();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    QString m_source;
};

void EndToEndTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_dir->filePath("out")));
    m_source = m_dir->filePath("song.mp3");
    QVERIFY(QFile::copy(kFixture, m_source));
    m_frame = std::make_unique<CMainFrame>(m_dir->filePath("quorvel.ini"));
    m_frame->SetNativeDialogs(false);
    m_frame->Settings()->SetDefaultFolder(m_dir->filePath("out"));
    m_frame->Settings()->SetID3SaveType(0);
    // Plain copies: the outputs are compared with the source's frames byte for byte.
    m_frame->Settings()->SetExactCuts(false);
    // Tag-free bytes and the original names, one setting each.
    m_frame->Settings()->SetId3v2Version(0);
    m_frame->Settings()->SetNameStyle(1);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void EndToEndTest::cleanup()
{
    m_frame.reset();
}

void EndToEndTest::OpenFixture()
{
    QSignalSpy loaded(m_frame.get(), &CMainFrame::FileLoaded);
    m_frame->OpenMp3File(m_source);
    QVERIFY(loaded.wait(120000));
    QVERIFY(m_frame->CurrentFile()->Count() > 30);
}

void EndToEndTest::wizardFromTheMainWindow()
{
    OpenFixture();
    const int count = m_frame->CurrentFile()->Count();
    m_frame->WavePanel()->CutPoints().Insert(10);
    m_frame->WavePanel()->CutPoints().Insert(20);

    bool reachedEnd = false;
    WhenModal<QWizard>([&reachedEnd](QWizard *wizard) {
        QCOMPARE(wizard->pageIds(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        ClickNext(wizard);
        // Page 2: names composed from the titles.
        Control<QRadioButton>(wizard->currentPage(), IDC_WIZ_COMPOSED)->click();
        ClickNext(wizard);
        // Page 3: a title per segment.
        QWizardPage *tags = wizard->currentPage();
        auto *list = Control<QTreeWidget>(tags, IDC_WIZ_SEGMENTS);
        QCOMPARE(list->topLevelItemCount(), 3);
        const char *titles[] = {"One", "Two", "Three"};
        for (int row = 0; row < 3; ++row) {
            list->setCurrentItem(list->topLevelItem(row));
            QTest::keyClicks(Control<QLineEdit>(tags, IDC_WIZ_TAG_TITLE), titles[row]);
        }
        ClickNext(wizard);
        ClickNext(wizard); // page 4: the default folder
        ClickNext(wizard); // page 5: every segment
        QVERIFY(WaitUntil([wizard] { return wizard->currentId() == 7; }));
        reachedEnd = true;
        QVERIFY(!Control<QCheckBox>(wizard->currentPage(), IDC_WIZ_OPEN_FOLDER)->isChecked());
        wizard->button(QWizard::FinishButton)->click();
    });
    QVERIFY(m_frame->OnCommand(ID_FILE_SAVE_SPLIT));
    QVERIFY(reachedEnd);

    auto tagOf = [](const QByteArray &title) {
        QByteArray tag(128, '\0');
        tag.replace(0, 3, "TAG");
        tag.replace(3, title.size(), title);
        tag[127] = char(255); // no genre (0 would show as "Blues")
        return tag; // no year typed: the year stays empty
    };
    // Tokens artist, title, album with only the title typed: "<title>_".
    const QString out = m_dir->filePath("out") + QDir::separator();
    QCOMPARE(fixtures::Read(out + "One_.MP3"), SourceFrames(m_source, 0, 10) + tagOf("One"));
    QCOMPARE(fixtures::Read(out + "Two_.MP3"), SourceFrames(m_source, 11, 20) + tagOf("Two"));
    QCOMPARE(fixtures::Read(out + "Three_.MP3"),
             SourceFrames(m_source, 21, count - 1) + tagOf("Three"));
    QCOMPARE(fixtures::Read(m_source), fixtures::Read(kFixture));
}

void EndToEndTest::blockMergeAndWavFromTheMainWindow()
{
    OpenFixture();
    m_frame->WavePanel()->CutPoints().Insert(10);

    // Save block: the second block (10, N) to a file of its own.
    const QString block = m_dir->filePath("block.MP3");
    BoxSeen saved;
    WhenModal<QDialog>([&](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QString::number(IDD_SAVE_BLOCK));
        Control<QTreeWidget>(dialog, IDC_BLOCK_LIST)->topLevelItem(1)->setSelected(true);
        WhenModal<QFileDialog>([block](QFileDialog *files) { Pick(files, block, {block}); });
        AnswerBox(&saved);
        Control<QPushButton>(dialog, IDC_BLOCK_SAVE)->click();
        QVERIFY(WaitUntil([&saved] { return saved.count == 1; }));
        dialog->close();
    }, QString::number(IDD_SAVE_BLOCK));
    QVERIFY(m_frame->OnCommand(ID_SAVE_BLOCK));
    QCOMPARE(saved.text, QString("区块已保存！"));
    const int count = m_frame->CurrentFile()->Count();
    QCOMPARE(fixtures::Read(block), SourceFrames(m_source, 10, count - 1));

    // Merge: the block after the first ten frames written by the wizard's writer gives the
    // source's frames again.
    const QString head = m_dir->filePath("head.mp3");
    QVERIFY(fixtures::Write(head, SourceFrames(m_source, 0, 9)));
    const QString joined = m_dir->filePath("joined.MP3");
    BoxSeen merged;
    WhenModal<QDialog>([&](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QString("MP3 合并"));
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
        // The list names the files; the full path is the tooltip.
        QCOMPARE(list->topLevelItem(0)->toolTip(0).endsWith(list->topLevelItem(0)->text(0)), true);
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
    QCOMPARE(fixtures::Read(joined), SourceFrames(m_source, 0, count - 1));

    // WAV: the main window is disabled until the export has ended.
    const QString wav = m_dir->filePath("song.wav");
    WhenModal<QFileDialog>([wav](QFileDialog *files) { Pick(files, wav, {wav}); });
    QVERIFY(m_frame->OnCommand(ID_CONVERT_WAV));
    QVERIFY(WaitUntil([this] { return m_frame->isEnabled(); }));
    const QByteArray pcm = fixtures::Read(wav);
    QCOMPARE(pcm.left(4), QByteArray("RIFF"));
    QVERIFY(pcm.size() > 44 + count * 1000);
}

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    EndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
