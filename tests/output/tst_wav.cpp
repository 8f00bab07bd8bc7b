// SPDX-License-Identifier: GPL-3.0-or-later
// The WAV export from the main window's side: the save dialog, the progress window with the
// main window disabled until the task ends, and the refusals and failures it reports.
#include <QApplication>
#include <QStandardPaths>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "CMp3File.h"
#include "CWavExportController.h"
#include "DialogAnswer.h"
#include "EventWait.h"
#include "OutputFixtures.h"
#include "resource.h"

namespace {

// Tests the WAV export as the main window sees it, using a real main window and a
// CWavExportController built on it. Each test gets a fresh temporary folder and a shown main
// window from init. One test answers the save dialog, checks the progress window while the task
// runs, then waits for the task to end and reads the result back. Le32 reads those checks' header
// fields by folding four bytes from the highest address down, so bytes 24 08 00 00 give 0x0824 =
// 2084. Other tests check each refusal and a failing task through the message boxes they raise.
uint32_t Le32(const QByteArray &bytes, int offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[offset + i]);
    return value;
}

} // namespace

// QtTest runs init before every test function, so each test starts with its own folder and window.
class WavTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void exportThroughTheDialog();
    void refusals_data();
    void refusals();
    void failureIsReported();

private:
    // Replacing it in init destroys the previous QTemporaryDir, which removes that folder by
    // default.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Parent of the controller; the tests watch its enabled state to see when a task holds the
    // window.
    std::unique_ptr<QMainWindow> m_main;
};

void WavTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_main = std::make_unique<QMainWindow>();
    m_main->show();
}

void WavTest::exportThroughTheDialog()
{
    // The file name promises 44.1 kHz, which the header check at the end relies on.
    const QString source = QString(FIXTURE_DIR) + "/mpeg1_44k_cbr128_stereo.mp3";
    CMp3File file(QFile::encodeName(source).toStdString());
    file.Scan();
    // Count is read only after Scan; with no frames Run would refuse instead, as the refusals test
    // shows.
    QVERIFY(file.Count() > 0);
    CWavExportController controller(m_main.get());
    const QString target = m_dir->filePath("out");
    // The handler is set up before Run because Run opens the modal dialog and only this handler
    // can answer it.
    WhenModal<QFileDialog>([target](QFileDialog *dialog) {
        QCOMPARE(dialog->defaultSuffix(), QString("wav"));
        QCOMPARE(dialog->nameFilters(), (QStringList{"Wave 文件(*.wav)", "全部文件(*.*)"}));
        // The name has no suffix, so the default suffix turns it into out.wav, the name read back
        // below.
        dialog->selectFile(target);
        static_cast<QDialog *>(dialog)->accept();
    });
    // Run returns while the export goes on, so the busy state can be checked straight away.
    controller.Run(&file);
    // Running: main window off, progress window up with its text and range.
    QVERIFY(controller.IsBusy());
    QVERIFY(!m_main->isEnabled());
    QWidget *progress = controller.ProgressWindow();
    QVERIFY(progress && progress->isVisible());
    QCOMPARE(progress->findChild<QLabel *>(QString::number(IDC_PROGRESS_TEXT))->text(),
             QString("正在转换为 wav ..."));
    QCOMPARE(progress->findChild<QProgressBar *>(QString::number(IDC_PROGRESS_BAR))->maximum(), 100);
    // A second command meanwhile does nothing (no dialog would be answered).
    controller.Run(&file);

    // The controller enables the main window and drops the progress window again only once the
    // task is over.
    QVERIFY(WaitUntil([&controller] { return !controller.IsBusy(); }));
    QVERIFY(m_main->isEnabled());
    QVERIFY(!controller.ProgressWindow());
    const QByteArray wav = fixtures::Read(target + ".wav");
    // A canonical WAV header takes 44 bytes, so anything longer also holds sample data.
    QVERIFY(wav.size() > 44);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    // The RIFF size counts everything after the tag and the size field, so a 1,000,044-byte file
    // must hold 1,000,036.
    QCOMPARE(Le32(wav, 4), uint32_t(wav.size() - 8));
    // In the canonical header the sample rate sits at byte 24.
    QCOMPARE(Le32(wav, 24), uint32_t(44100));
}

void WavTest::refusals_data()
{
    QTest::addColumn<bool>("noFrames");
    QTest::newRow("file without frames") << true;
    QTest::newRow("destination is the source") << false;
}

void WavTest::refusals()
{
    QFETCH(bool, noFrames);
    const QString source = m_dir->filePath("src.mp3");
    // 3000 bytes of 0x11 never contain a frame sync, so Scan finds nothing; the other case writes
    // ten good frames.
    const QByteArray bytes = noFrames ? QByteArray(3000, '\x11') : fixtures::Frames(0, 10);
    QVERIFY(fixtures::Write(source, bytes));
    CMp3File file(QFile::encodeName(source).toStdString());
    file.Scan();
    CWavExportController controller(m_main.get());
    BoxSeen seen;
    AnswerBox(&seen);
    if (noFrames) {
        controller.Run(&file);
    } else {
        // A target equal to the source is refused at Start, before any task begins.
        QVERIFY(!controller.Start(source, source));
    }
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("错误"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QVERIFY(!controller.IsBusy());
    QVERIFY(m_main->isEnabled());
    // The source bytes must be unchanged, which matters most when the target path is the source
    // itself.
    QCOMPARE(fixtures::Read(source), bytes);
}

void WavTest::failureIsReported()
{
    const QString source = QString(FIXTURE_DIR) + "/mpeg2_22k_cbr64_mono.mp3";
    CWavExportController controller(m_main.get());
    BoxSeen seen;
    AnswerBox(&seen);
    // Start accepts the job because the target folder is only found to be missing once the task
    // runs.
    QVERIFY(controller.Start(source, m_dir->filePath("missing/out.wav")));
    // The error box comes from the task, so the test waits for it instead of checking at once.
    QVERIFY(WaitUntil([&seen] { return seen.count == 1; }));
    QCOMPARE(seen.title, QString("错误"));
    QVERIFY2(seen.text.startsWith("转换为 wav 失败"), qPrintable(seen.text));
    QVERIFY(m_main->isEnabled());
}

int main(int argc, char *argv[])
{
    // The file dialogs' remembered state stays out of the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // Test mode is switched on before the QApplication exists, which is why this file has its own
    // main instead of QTEST_MAIN.
    QApplication app(argc, argv);
    WavTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wav.moc"
