// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsor's window where a job meets failures and edges, on its real widgets (offscreen): split
// by size in the frame-accurate mode writes exact pieces that fit the size, a job with a failed
// file ends with a box that names it, an output folder that takes no files stops the job with
// one box, files of one name from different folders keep their own parts (and the replace
// question asks about those), and a merge list that holds its own output is refused before the
// question. Modal boxes are answered by a ModalCatcher.
#include "BatchTexts.h"
#include "CBatchCutterDlg.h"
#include "CBatchSettings.h"
#include "CLameHeader.h"
#include "CMergePage.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CPageTabCtrl.h"
#include "CSplitBySizePage.h"
#include "ModalCatcher.h"
#include "WindowTestTools.h"
#include "resource.h"

#include <QCheckBox>
#include <QProcess>
#include <QSpinBox>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Tr(const char *text)
{
    return QString::fromUtf8(text);
}

// MPEG-1 Layer III frames, 128 kbit/s, 44100 Hz, zero side information (they decode to silence).
QByteArray Frames(int count)
{
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    return frame.repeated(count);
}

QString PutIn(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A shown main dialog on one page, with the frame-accurate box set as asked.
struct Window
{
    Window(int page, bool frameAccurate)
    {
        dlg.show();
        dlg.Tabs()->setCurrentIndex(page - 1);
        dlg.FrameAccurateBox()->setChecked(frameAccurate);
        dlg.Settings()->SetReportDetails(true);
        dlg.Settings()->SetAskBeforeReplace(true);
    }
    ~Window() { dlg.Settings()->SetFrameAccurate(true); }
    QWidget *Page() { return dlg.Tabs()->currentWidget(); }
    CBatchCutterDlg dlg;
};

void SplitBySize(Window &w, const QStringList &files, const QString &folder, int megabytes)
{
    w.dlg.SplitBySizePage()->AddFiles(files);
    Ctl<QLineEdit>(w.Page(), IDC_SIZE_FOLDER)->setText(folder);
    Ctl<QSpinBox>(w.Page(), IDC_SIZE_SPIN)->setValue(megabytes);
    Click(w.Page(), IDC_SIZE_RUN);
}

// Makes `folder` refuse new files (chmod, or chattr +i for the superuser); undone when it goes.
class ReadOnlyFolder final
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_locked = ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
            return;
        }
        m_chattr = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), folder }) == 0;
        m_locked = m_chattr;
    }
    ~ReadOnlyFolder()
    {
        if (m_chattr)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_folder });
        else
            ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }
    bool Locked() const { return m_locked; }

private:
    QString m_folder;
    bool m_chattr = false;
    bool m_locked = false;
};

} // namespace

class TestBatchJobEdges final : public QObject
{
    Q_OBJECT

private slots:
    void splitBySizeToTheFrame();
    void failedFilesNamedAtTheEnd();
    void folderStopsWithOneBox_data();
    void folderStopsWithOneBox();
    void sameNamesKeepTheirParts();
    void mergeListHoldingOutputRefusedFirst();
};

void TestBatchJobEdges::splitBySizeToTheFrame()
{
    // 2.5 MB in parts of 1 MB: with the check box on, every part is at most 1 MB, ends on a
    // whole frame and opens with its own header frame that counts its frames; off, the bytes
    // are cut as they lie.
    QTemporaryDir dir;
    const int frames = 2621440 / 417;
    const QString src = PutIn(dir.filePath(QStringLiteral("long.mp3")), Frames(frames));
    {
        ModalCatcher catcher;
        Window w(2, true);
        QVERIFY(w.dlg.SplitBySizePage()->FrameAccurate());
        SplitBySize(w, { src }, dir.filePath(QStringLiteral("exact")), 1);
        QCOMPARE(catcher.boxes.size(), 1);
        QVERIFY(catcher.boxes[0].text.startsWith(Tr(BatchTexts::CutDone)));
        const QFileInfoList parts = QDir(dir.filePath(QStringLiteral("exact"))).entryInfoList(QDir::Files, QDir::Name);
        QCOMPARE(parts.size(), 3);
        int audio = 0;
        for (const QFileInfo &part : parts) {
            QVERIFY(part.size() <= 1048576);
            QVERIFY(part.size() > 1048576 - 3 * 417 || part.fileName().startsWith(QLatin1String("3__")));
            CMp3File mp3(QFile::encodeName(part.filePath()).toStdString());
            mp3.Scan();
            QVERIFY(mp3.Count() > 1);
            QByteArray head(mp3.Frame(0)->StoredLength(), '\0');
            QCOMPARE(mp3.ReadAt(0, reinterpret_cast<uint8_t *>(head.data()), int(head.size())), int(head.size()));
            CLameHeader tag;
            QVERIFY2(tag.Read(reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size())),
                     qPrintable(part.fileName()));
            QCOMPARE(tag.Frames(), mp3.Count() - 1);
            // Whole frames only: the size is the header frame and whole source frames.
            QCOMPARE((part.size() - head.size()) % 417, qint64(0));
            audio += mp3.Count() - 1;
        }
        // Every source frame is in a part (lead frames repeat a few).
        QVERIFY(audio >= frames);
    }
    {
        ModalCatcher catcher;
        Window w(2, false);
        SplitBySize(w, { src }, dir.filePath(QStringLiteral("bytes")), 1);
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("bytes/1__long.mp3"))).size(), qint64(1048576));
    }
}

void TestBatchJobEdges::failedFilesNamedAtTheEnd()
{
    // One of two files is missing: its box, then a closing box that names it and counts what
    // was written; no done box.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.mp3"));
    const QString good = PutIn(dir.filePath(QStringLiteral("good.mp3")), Frames(100));
    for (bool frameAccurate : { false, true }) {
        ModalCatcher catcher;
        Window w(2, frameAccurate);
        const QString out = dir.filePath(frameAccurate ? QStringLiteral("f") : QStringLiteral("p"));
        SplitBySize(w, { missing, good }, out, 1);
        QCOMPARE(catcher.boxes.size(), 2);
        const ModalCatcher::Box &last = catcher.boxes.last();
        QCOMPARE(last.title, Tr(BatchTexts::CaptionFailed));
        QCOMPARE(last.icon, QMessageBox::Critical);
        QVERIFY2(last.text.contains(missing), qPrintable(last.text));
        QVERIFY2(!last.text.contains(good), qPrintable(last.text));
        QVERIFY2(last.text.contains(Tr(BatchTexts::FilesWritten).arg(1)), qPrintable(last.text));
        for (const ModalCatcher::Box &b : catcher.boxes)
            QVERIFY(!b.text.startsWith(Tr(BatchTexts::CutDone)));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList { "1__good.mp3" });
    }
}

void TestBatchJobEdges::folderStopsWithOneBox_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("folder below a file") << false;
}

// Three files into a folder that takes none: one box that says so and names the folder (not a
// box per file, not a missing file), and no done box.
void TestBatchJobEdges::folderStopsWithOneBox()
{
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    QStringList files;
    for (const char *name : { "a.mp3", "b.mp3", "c.mp3" })
        files << PutIn(dir.filePath(QLatin1String(name)), Frames(50));
    QString out = dir.filePath(QStringLiteral("out"));
    std::unique_ptr<ReadOnlyFolder> lock;
    if (readOnly) {
        QDir().mkpath(out);
        lock = std::make_unique<ReadOnlyFolder>(out);
        if (!lock->Locked())
            QSKIP("this file system cannot make a folder read-only here");
    } else {
        PutIn(out, QByteArray("x"));
        out += QStringLiteral("/sub");
    }
    ModalCatcher catcher;
    Window w(2, false);
    SplitBySize(w, files, out, 1);
    QCOMPARE(catcher.boxes.size(), 1);
    const QString text = catcher.boxes[0].text;
    QVERIFY2(text.startsWith(Tr(readOnly ? BatchTexts::FolderNotWritable : BatchTexts::FolderNotCreated)),
             qPrintable(text));
    QVERIFY2(text.contains(Tr(BatchTexts::FolderLabel) + out), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("文件或文件夹不存在")), qPrintable(text));
    if (!readOnly)
        QVERIFY2(text.contains(Tr(BatchTexts::FolderBlockedByFile)), qPrintable(text));
}

void TestBatchJobEdges::sameNamesKeepTheirParts()
{
    // CD1/song.mp3 and CD2/song.mp3: each file's parts carry its folder's name. A part of CD2
    // already exists: the question asks about that file; skipping it leaves it and still splits
    // CD1 under its own name.
    QTemporaryDir dir;
    const QString one = PutIn(dir.filePath(QStringLiteral("CD1/song.mp3")), Frames(100));
    const QString two = PutIn(dir.filePath(QStringLiteral("CD2/song.mp3")), Frames(120));
    const QString out = dir.filePath(QStringLiteral("out"));
    PutIn(out + "/1__CD2_song.mp3", QByteArray("keep"));
    ModalCatcher catcher;
    catcher.boxHandler = [](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == Tr(BatchTexts::Skip)) {
                b->click();
                return true;
            }
        }
        return false;
    };
    Window w(2, false);
    SplitBySize(w, { one, two }, out, 1);
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes[0].title, Tr(BatchTexts::CaptionReplace));
    QVERIFY2(catcher.boxes[0].text.contains(out + "/1__CD2_song.mp3"), qPrintable(catcher.boxes[0].text));
    QVERIFY(catcher.boxes[1].text.contains(Tr(BatchTexts::FilesWritten).arg(1)));
    QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList { "1__CD1_song.mp3", "1__CD2_song.mp3" }));
    QFile kept(out + "/1__CD2_song.mp3");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep"));
}

void TestBatchJobEdges::mergeListHoldingOutputRefusedFirst()
{
    // merge.mp3 of the output folder is in the list: refused at once, before any question about
    // replacing it, in both modes; the file stays.
    QTemporaryDir dir;
    const QString a = PutIn(dir.filePath(QStringLiteral("a.mp3")), Frames(20));
    const QString merged = PutIn(dir.filePath(QStringLiteral("merge.mp3")), Frames(10));
    for (bool frameAccurate : { false, true }) {
        ModalCatcher catcher;
        Window w(4, frameAccurate);
        w.dlg.MergePage()->AddFiles({ a, merged });
        Ctl<QLineEdit>(w.Page(), IDC_MERGE_FOLDER)->setText(dir.path());
        Click(w.Page(), IDC_MERGE_RUN);
        QCOMPARE(catcher.boxes.size(), 1);
        QCOMPARE(catcher.boxes[0].text, Tr(BatchTexts::MergeOverSource));
        QFile f(merged);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), Frames(10));
    }
}

QTEST_MAIN(TestBatchJobEdges)
#include "tst_BatchJobEdges.moc"
