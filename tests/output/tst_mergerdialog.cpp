// SPDX-License-Identifier: GPL-3.0-or-later
// The merger dialog's list and refusals: file names with the full path as tooltip, columns the
// user can widen, an empty list refused, and a question before joining files whose first frames
// differ in MPEG version, sample rate or channel count (with the check behind it).
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <sys/stat.h>

#include "CMergeCompatibility.h"
#include "CMergerDlg.h"
#include "DialogAnswer.h"
#include "EventWait.h"
#include "OutputFixtures.h"
#include "resource.h"

using Format = CMergeCompatibility::Format;
Q_DECLARE_METATYPE(std::optional<CMergeCompatibility::Format>)

namespace {

// Frames of each kind, with the right length for their headers.
QByteArray Stereo44(int n) { return fixtures::Frames(0, n); } // MPEG-1, 128 kbit/s, 417 bytes
// Each frame is 384 bytes because an MPEG-1 Layer III frame holds 144 × bitrate / sample rate
// bytes, and 144 × 128000 / 48000 = 384 exactly. The frames sit back to back, so a reader that
// steps by each header's length lands on the next header.
QByteArray Stereo48(int n) // MPEG-1, 48 kHz, 128 kbit/s: 384 bytes
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += fixtures::FrameWithHeader(i, 0xFB, 0x94, 0x00, 384);
    return bytes;
}
// Here 144 × 128000 / 44100 = 417.96, which is 417 whole bytes when no padding byte is added.
QByteArray Mono44(int n) // MPEG-1, 44.1 kHz, 128 kbit/s, single channel: 417 bytes
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += fixtures::FrameWithHeader(i, 0xFB, 0x90, 0xC0, 417);
    return bytes;
}
// MPEG-2 Layer III uses 72 in place of 144, so 72 × 64000 / 22050 = 208.98, which gives 208 bytes.
QByteArray Mpeg2(int n) // MPEG-2, 22.05 kHz, 64 kbit/s: 208 bytes
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += fixtures::FrameWithHeader(i, 0xF3, 0x80, 0x00, 208);
    return bytes;
}

// Runs `action`, closing every file dialog that opens meanwhile; true when one opened.
bool FileDialogDuring(const std::function<void()> &action)
{
    // Set from the timer lambda, which captures it by reference, and read after `action` returns.
    bool opened = false;
    // The timer can only fire while `action` spins an event loop, such as the nested loop of a
    // modal dialog's exec. A dialog that opens and closes without one would not be seen.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&opened] {
        // Only a QFileDialog counts; message boxes pass untouched, so BoxesDuring nested inside
        // can still answer them.
        if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            // Rejecting ends the dialog's exec, so `action` goes on as if the user had cancelled.
            files->reject();
        }
    });
    // Polls every 5 ms. The timer stops when `watch` goes out of scope at return.
    watch.start(5);
    action();
    return opened;
}

} // namespace

// QTest runs each private slot as a test. Slots ending in _data fill the rows for the slot of the
// same stem, and init runs before each of them.
class MergerDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void listShowsFileNames();
    void columnsCanBeWidenedByDragging();
    void emptyListIsRefused();
    void firstFrameFormat_data();
    void firstFrameFormat();
    void unreadableInputsHaveNoFormat();
    void firstMismatch_data();
    void firstMismatch();
    void differentFormatsAsk_data();
    void differentFormatsAsk();

private:
    // Writes `bytes` under the current temporary folder and returns the full path. Intermediate
    // folders in `name` are created first, so nested names such as the deep paths below work.
    QString Make(const QString &name, const QByteArray &bytes);

    // Replaced in init, so each test and each data row gets an empty folder of its own. The
    // previous QTemporaryDir removes its folder when the pointer lets it go.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void MergerDialogTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

QString MergerDialogTest::Make(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    fixtures::Write(path, bytes);
    return path;
}

void MergerDialogTest::listShowsFileNames()
{
    CMergerDlg dialog;
    dialog.show();
    // Two files share the name "track 01.mp3" and differ only in their folder, so the list text
    // alone cannot tell them apart; the tooltip must.
    const QString deep = Make("music/2024 live recordings/concert in the park/disc one/track 01.mp3",
                              Stereo44(2));
    const QString other = Make("music/2024 live recordings/concert in the park/disc two/track 01.mp3",
                               Stereo44(2));
    dialog.AddFiles({deep, other});
    // The list is found by an object name equal to its resource id in decimal, so the dialog has
    // to name its children that way.
    auto *list = dialog.findChild<QTreeWidget *>(QString::number(IDC_MERGE_LIST));
    // Column 0 shows only the file name, while the tooltip carries the whole path with the
    // platform's separators.
    QCOMPARE(list->topLevelItem(0)->text(0), QString("track 01.mp3"));
    QCOMPARE(list->topLevelItem(0)->toolTip(0), QDir::toNativeSeparators(deep));
    QCOMPARE(list->topLevelItem(1)->toolTip(0), QDir::toNativeSeparators(other));
    // The merge still gets the full paths, in list order.
    QCOMPARE(dialog.Paths(), (QStringList{deep, other}));
    // The name column starts at 200 px. The drag test below adds to this width.
    QCOMPARE(list->columnWidth(0), 200);
    // Screenshots are saved only when this variable names a folder. Otherwise the test only
    // checks.
    const QString shots = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    if (!shots.isEmpty())
        dialog.grab().save(QDir(shots).filePath("output-merger-names.png"));
}

void MergerDialogTest::columnsCanBeWidenedByDragging()
{
    CMergerDlg dialog;
    // 900 px keeps the right edge of all three columns inside the header viewport, so each press
    // lands on a real edge.
    dialog.resize(900, 400); // every column edge in view
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.AddFiles({Make("a.mp3", Stereo44(2))});
    auto *list = dialog.findChild<QTreeWidget *>(QString::number(IDC_MERGE_LIST));
    QHeaderView *header = list->header();
    // Every column must be Interactive. A Stretch or ResizeToContents mode would ignore the drags
    // below.
    for (int c = 0; c < 3; ++c)
        QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);

    // Drag the right edge of a column as a user does.
    auto drag = [header](int column, int by) {
        QWidget *viewport = header->viewport();
        // The last pixel of the section: a press there falls in the header's resize zone rather
        // than on the section body.
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const QPoint from(edge, header->height() / 2);
        const QPoint to(edge + by, header->height() / 2);
        // Events go to the viewport directly and at once, so no real cursor or event loop is
        // needed.
        auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A move reports Qt::NoButton as its button but keeps LeftButton held, which the header
        // reads as a drag.
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };
    drag(0, 180);
    // 200 px start plus 180 px dragged gives 380.
    QCOMPARE(list->columnWidth(0), 380);
    drag(2, 60); // the last column too
    // The last column starts at 80 px, so 80 + 60 = 140.
    QCOMPARE(list->columnWidth(2), 140);
    // Column 1 was never dragged, so it keeps its 70 px. Widening its neighbours must not take
    // width from it.
    QCOMPARE(list->columnWidth(1), 70);
}

void MergerDialogTest::emptyListIsRefused()
{
    CMergerDlg dialog;
    dialog.show();
    // "合并" says so at once, without asking for an output name.
    BoxSeen seen;
    // The file-dialog watch wraps the message-box watch. Any save dialog that opens before or
    // instead of the error box is caught and counted.
    const bool asked = FileDialogDuring([&] {
        seen = BoxesDuring([&] {
            dialog.findChild<QPushButton *>(QString::number(IDC_MERGE_START))->click();
        });
    });
    QVERIFY(!asked);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("错误"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.text, CMergerDlg::EmptyListMessage());

    // A merge started directly is refused the same way and makes no file.
    const QString out = m_dir->filePath("out.mp3");
    // Starts as true, so a false afterwards proves StartMerge itself refused.
    bool started = true;
    seen = BoxesDuring([&] { started = dialog.StartMerge(out); });
    QVERIFY(!started);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.text, CMergerDlg::EmptyListMessage());
    QVERIFY(!dialog.IsMerging());
    // The refusal comes before any output is opened, so no empty file is left behind.
    QVERIFY(!QFileInfo::exists(out));
}

void MergerDialogTest::firstFrameFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<Format>>("format");
    QTest::newRow("MPEG-1 44.1 kHz stereo") << Stereo44(3) << std::optional(Format{1, 44100, 2});
    // The tag's body looks like 44.1 kHz frames, yet 48 kHz is expected, so the check has to skip
    // the whole ID3v2 tag by its size rather than take the first frame-like bytes.
    QTest::newRow("48 kHz behind an ID3v2 tag whose body looks like 44.1 kHz frames")
            << fixtures::Id3v2(600) + Stereo48(3) << std::optional(Format{1, 48000, 2});
    QTest::newRow("single channel") << Mono44(3) << std::optional(Format{1, 44100, 1});
    QTest::newRow("MPEG-2 22.05 kHz") << Mpeg2(3) << std::optional(Format{2, 22050, 2});
    // 5000 bytes with no frame in them, and an empty file below: both must give no format rather
    // than a guess.
    QTest::newRow("no frame") << QByteArray(5000, '\x11') << std::optional<Format>();
    QTest::newRow("empty") << QByteArray() << std::optional<Format>();
}

void MergerDialogTest::firstFrameFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<Format>, format);
    // Every row writes the same name, "f.mp3", which is fine because init gives each row a fresh
    // folder.
    const std::optional<Format> found = CMergeCompatibility::FirstFrameFormat(Make("f.mp3", bytes));
    // When a format is expected, its three fields are compared one by one.
    QCOMPARE(found.has_value(), format.has_value());
    if (format) {
        QCOMPARE(found->version, format->version);
        QCOMPARE(found->sampleRate, format->sampleRate);
        QCOMPARE(found->channels, format->channels);
    }
}

void MergerDialogTest::unreadableInputsHaveNoFormat()
{
    // A named pipe without a writer must not block the check; folders and missing files give
    // no format either.
    const QString pipe = m_dir->filePath("pipe.mp3");
    // mkfifo returns 0 on success. A FIFO with no writer blocks a plain open for reading, so this
    // call returning at all is part of the check.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(!CMergeCompatibility::FirstFrameFormat(pipe).has_value());
    // The temporary folder itself, passed as an input path.
    QVERIFY(!CMergeCompatibility::FirstFrameFormat(m_dir->path()).has_value());
    QVERIFY(!CMergeCompatibility::FirstFrameFormat(m_dir->filePath("gone.mp3")).has_value());
}

void MergerDialogTest::firstMismatch_data()
{
    // A first word outside the handled kinds (such as "gone") creates no file, so that path does
    // not exist.
    QTest::addColumn<QStringList>("kinds"); // file names; the kind is the name's first word
    QTest::addColumn<int>("differing");     // index in kinds, -1: none
    QTest::addColumn<int>("reference");
    QTest::addColumn<QString>("description");
    QTest::newRow("all alike") << QStringList{"s44 a", "s44 b", "s44 c"} << -1 << -1 << QString();
    // "s48 c" at index 2 is the first to differ from index 0, which becomes the reference.
    QTest::newRow("sample rate") << QStringList{"s44 a", "s44 b", "s48 c"} << 2 << 0
                                 << "MPEG-1, 48000 Hz, 立体声";
    QTest::newRow("channels") << QStringList{"s44 a", "mono b"} << 1 << 0
                              << "MPEG-1, 44100 Hz, 单声道";
    // Only the first mismatch is reported. "mpeg2 b" at index 1 is returned, and "s48 c" is never
    // compared.
    QTest::newRow("version") << QStringList{"s44 a", "mpeg2 b", "s48 c"} << 1 << 0
                             << "MPEG-2, 22050 Hz, 立体声";
    // The first readable input becomes the reference. "gone a" and "none b" give no format, so
    // "s48 c" at index 2 is the reference. "gone d" is skipped and "s48 e" matches, so "s44 f" at
    // index 5 is the mismatch.
    QTest::newRow("unreadable inputs are passed over")
            << QStringList{"gone a", "none b", "s48 c", "gone d", "s48 e", "s44 f"} << 5 << 2
            << "MPEG-1, 44100 Hz, 立体声";
    // With only one input that has a format, there is nothing to compare it with, so there is no
    // mismatch.
    QTest::newRow("one readable input") << QStringList{"none a", "mono b"} << -1 << -1 << QString();
}

void MergerDialogTest::firstMismatch()
{
    QFETCH(QStringList, kinds);
    QFETCH(int, differing);
    QFETCH(int, reference);
    QFETCH(QString, description);
    QStringList paths;
    for (const QString &name : kinds) {
        const QString kind = name.section(' ', 0, 0);
        // The path is taken for every name, even when no file is written, so index k of `paths`
        // always matches index k of `kinds`.
        const QString path = m_dir->filePath(name + ".mp3");
        if (kind == "s44")
            Make(name + ".mp3", Stereo44(2));
        else if (kind == "s48")
            Make(name + ".mp3", Stereo48(2));
        else if (kind == "mono")
            Make(name + ".mp3", Mono44(2));
        else if (kind == "mpeg2")
            Make(name + ".mp3", Mpeg2(2));
        else if (kind == "none")
            Make(name + ".mp3", QByteArray(100, 'x'));
        paths << path;
    }
    // The mismatch holds the differing path, the reference path and the differing file's format.
    const auto mismatch = CMergeCompatibility::FirstMismatch(paths);
    QCOMPARE(mismatch.has_value(), differing >= 0);
    if (!mismatch)
        return;
    QCOMPARE(mismatch->path, paths[differing]);
    QCOMPARE(mismatch->reference, paths[reference]);
    QCOMPARE(CMergeCompatibility::Describe(mismatch->format), description);
    const QString question = CMergeCompatibility::QuestionText(*mismatch);
    // The question shows both paths in native form plus the description of the differing format.
    QVERIFY(question.contains(QDir::toNativeSeparators(paths[differing])));
    QVERIFY(question.contains(QDir::toNativeSeparators(paths[reference])));
    QVERIFY(question.contains(description));
}

void MergerDialogTest::differentFormatsAsk_data()
{
    QTest::addColumn<QByteArray>("second");
    // For the other rows, the value is the StandardButton pressed on the question.
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::newRow("same format: no question") << Stereo44(4) << 0;
    QTest::newRow("48 kHz, go on") << Stereo48(4) << int(QMessageBox::Yes);
    QTest::newRow("48 kHz, stop") << Stereo48(4) << int(QMessageBox::No);
    QTest::newRow("MPEG-2, stop") << Mpeg2(4) << int(QMessageBox::No);
}

void MergerDialogTest::differentFormatsAsk()
{
    QFETCH(QByteArray, second);
    QFETCH(int, answer);
    CMergerDlg dialog;
    dialog.show();
    const QString a = Make("a.mp3", Stereo44(3));
    const QString b = Make("b.mp3", second);
    dialog.AddFiles({a, b});
    const QString out = m_dir->filePath("out.mp3");

    // A picture of the question for the documentation, when asked for.
    QTimer shot;
    const QString shots = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    // The screenshot timer is armed only when a folder is given and a question is expected.
    if (!shots.isEmpty() && answer) {
        connect(&shot, &QTimer::timeout, &shot, [&shot, shots] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Fires every 1 ms until the question box is up, saves one picture, then stops.
            if (box && box->isVisible()) {
                box->grab().save(QDir(shots).filePath("output-merger-formats.png"));
                shot.stop();
            }
        });
        shot.start(1);
    }
    bool started = false;
    // The row's answer is handed to BoxesDuring as the reply. Ok is passed when no question should
    // appear.
    const BoxSeen question = BoxesDuring([&] { started = dialog.StartMerge(out); },
                                         answer ? QMessageBox::StandardButton(answer)
                                                : QMessageBox::Ok);
    if (answer) {
        QCOMPARE(question.count, 1);
        QCOMPARE(question.icon, QMessageBox::Question);
        // The expected text is rebuilt from the same two paths, so the dialog must show exactly
        // what QuestionText gives.
        QCOMPARE(question.text, CMergeCompatibility::QuestionText(
                                        *CMergeCompatibility::FirstMismatch({a, b})));
    } else {
        QCOMPARE(question.count, 0);
    }
    if (answer == QMessageBox::No) {
        // Nothing is written and the dialog stays ready.
        QVERIFY(!started);
        QVERIFY(!dialog.IsMerging());
        QVERIFY(!QFileInfo::exists(out));
        // The start button stays enabled after a No, so the user can change the list and try
        // again.
        QVERIFY(dialog.findChild<QPushButton *>(QString::number(IDC_MERGE_START))->isEnabled());
        return;
    }
    QVERIFY(started);
    // The merge runs on after StartMerge returns. Waiting happens inside BoxesDuring, so the
    // "done" box that comes at the end is seen and answered.
    const BoxSeen done = BoxesDuring([&] {
        QVERIFY(WaitUntil([&dialog] { return !dialog.IsMerging(); }));
    });
    QCOMPARE(done.count, 1);
    QCOMPARE(done.text, QString("文件已合并！"));
    // The output is the plain concatenation of both inputs, byte for byte. With Yes, the differing
    // frames are still joined unchanged.
    QCOMPARE(fixtures::Read(out), Stereo44(3) + second);
}

int main(int argc, char *argv[])
{
    // Test mode sends QStandardPaths lookups to test folders, away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Qt's own buttons in Chinese, as the program shows them.
    QTranslator translator;
    // If the qtbase Chinese catalogue is not found, no translator is installed and Qt's buttons
    // keep their built-in texts.
    if (translator.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
    MergerDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mergerdialog.moc"
