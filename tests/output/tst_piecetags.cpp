// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard's pieces with their ID3v2 tags: texts started from the source's tags and from a
// sheet's long titles, the source's cover and frames carried, track "n/N", the ID3v1 text cut at
// whole GBK characters; read back with TagLib, and decoded by libmpg123 sample for sample
// against the same pieces written without a tag.
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "../exact/ExactTestUtil.h"
#include "../tags/PieceTagFixtures.h"
#include "CBlockSaver.h"
#include "CMp3File.h"
#include "CSaveBlockDlg.h"
#include "CSaveWizard.h"
#include "CSegmentSaver.h"
#include "CSegmentTag.h"
#include "MergeJob.h"
#include "SaveJob.h"
#include "resource.h"

using namespace PieceTagFixtures;

namespace {

// 20 CJK characters, which take 40 bytes in GBK. That is more than ID3v1's 30-byte title field, so
// only the first 15 characters fit there.
const QString kLongTitle = QStringLiteral("第一乐章黄河船夫曲之一二三四五六七八九十");

// Converts through UTF-8: toCString(true) returns the string as UTF-8.
QString S(const TagLib::String &s)
{
    return QString::fromUtf8(s.toCString(true));
}

// Gives the path in the local file-system encoding, the form that CMp3File and the decoder take.
std::string Std(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

// Runs the saver to its end on this thread (nothing listens to its reports).
std::vector<QString> Write(SaveJob job, int id3Mode)
{
    // id3Mode is 0 for the tagged run below and 2 for the plain one.
    CSegmentSaver saver(job, id3Mode, CWorkerThread::kNormalPriority);
    // A failed start returns no paths, so the caller's size check fails instead of waiting.
    if (saver.Resume() < 0)
        return {};
    saver.Wait();
    // Any failed piece empties the result, so a partial run never passes the size check.
    return saver.Failures().empty() ? saver.Paths() : std::vector<QString>();
}

} // namespace

class PieceTagsOutputTest : public QObject {
    Q_OBJECT
private slots:
    void wizardPieces_data();
    void wizardPieces();
    void tagPageStartsFromTheSource();
    void blockCarriesTheSourceTag();
    void exactMergeTakesTheFirstInputsTag();
};

void PieceTagsOutputTest::wizardPieces_data()
{
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("version");
    // Rows cover exact cutting with both ID3v2 versions, plus a plain copy with 2.3.
    QTest::newRow("exact, 2.3") << true << 3;
    QTest::newRow("exact, 2.4") << true << 4;
    QTest::newRow("plain copy, 2.3") << false << 3;
}

void PieceTagsOutputTest::wizardPieces()
{
    QFETCH(bool, exact);
    QFETCH(int, version);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("黄河.mp3"));
    QVERIFY(Make(QStringLiteral(FIXTURE_DIR "/exact/cbr_info_44k_stereo.mp3"), source, Id3v23));
    CMp3File file(Std(source));
    QVERIFY(file.Scan());
    const int n = file.Count();
    // More than 20 frames, so both halves of the split hold audio.
    QVERIFY(n > 20);

    QDir().mkpath(dir.filePath("tagged"));
    QDir().mkpath(dir.filePath("plain"));
    // Two inclusive ranges that cover every frame once. With n = 41 they are [0, 20] and [21, 40].
    SaveJob job = SaveJob::Make({{0, n / 2}, {n / 2 + 1, n - 1}}, &file, source,
                                dir.filePath("tagged"));
    job.exact = exact;
    // As the expected paths below show, a piece with a title is named "01 <title>.mp3". One
    // without a title is named "<source base> 02.mp3", with numbers starting at startNumber.
    job.nameStyle = SaveJob::LibraryNames;
    job.startNumber = 1;
    job.id3v2 = {version, true};
    // A sheet's title and performer for the first piece, as the main window fills them.
    CSegmentTag::Assign(job.segments[0], {kLongTitle, QStringLiteral("殷承宗"), {}, {}, {}}, true);
    // Called after Assign, so the tags it prepares carry the sheet's title and performer for piece
    // 0.
    job.PrepareTags(0);

    const std::vector<QString> tagged = Write(job, 0);
    QCOMPARE(tagged.size(), size_t(2));
    const QString outDir = dir.filePath("tagged") + QDir::separator();
    QCOMPARE(tagged[0], outDir + "01 " + kLongTitle + ".mp3");
    QCOMPARE(tagged[1], outDir + QStringLiteral("黄河 02.mp3"));

    for (int k = 0; k < 2; ++k) {
        TagLib::MPEG::File f(QFile::encodeName(tagged[size_t(k)]).constData(), false);
        TagLib::ID3v2::Tag *tag = f.ID3v2Tag();
        QVERIFY(tag);
        QCOMPARE(int(tag->header()->majorVersion()), version);
        // Only piece 0 has a title, the one from the sheet; piece 1 gets none from the source.
        QCOMPARE(S(tag->title()), k == 0 ? kLongTitle : QString());
        QCOMPARE(S(tag->artist()), k == 0 ? QStringLiteral("殷承宗") : kArtist);
        QCOMPARE(S(tag->album()), kAlbum);
        QCOMPARE(S(tag->genre()), QStringLiteral("Classical"));
        QCOMPARE(tag->year(), 1969u);
        // "n/N": the piece's position counted from 1, over the two pieces.
        QCOMPARE(S(tag->frameList("TRCK").front()->toString()), QStringLiteral("%1/2").arg(k + 1));
        // The source's cover and its one TXXX frame are carried over, and no TLEN is written.
        QCOMPARE(tag->frameList("APIC").size(), 1u);
        QCOMPARE(tag->frameList("TXXX").size(), 1u);
        QVERIFY(tag->frameList("TLEN").isEmpty());
        // The ID3v1 tag after the audio: 15 whole characters of the long title.
        QFile raw(tagged[size_t(k)]);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The ID3v1 tag sits in the file's last 128 bytes.
        raw.seek(raw.size() - 128);
        const QByteArray v1 = raw.read(128);
        QVERIFY(v1.startsWith("TAG"));
        QCOMPARE(uint8_t(v1.at(127)), uint8_t(255)); // no genre byte, never 0 ("Blues")
        if (k == 0)
            QCOMPARE(GbkCodec::ToUnicode(v1.mid(3, 30)), kLongTitle.left(15));
    }

    // The same pieces without any tag decode to the very same samples.
    job.outputFolder = dir.filePath("plain");
    // Version 0 together with tag mode 2 writes neither tag into the "plain" folder.
    job.id3v2.version = 0;
    const std::vector<QString> plain = Write(job, 2);
    QCOMPARE(plain.size(), size_t(2));
    for (int k = 0; k < 2; ++k) {
        QFile raw(plain[size_t(k)]);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // No ID3v2 header at the start of the untagged piece.
        QVERIFY(!raw.read(3).startsWith("ID3"));
        const ExactTestUtil::Pcm a = ExactTestUtil::DecodeGapless(Std(plain[size_t(k)]));
        const ExactTestUtil::Pcm b = ExactTestUtil::DecodeGapless(Std(tagged[size_t(k)]));
        QVERIFY(a.ok && b.ok);
        QVERIFY(a.Frames() > 0);
        // The tags must not change the decoded audio: both files give identical samples.
        QVERIFY(a.samples == b.samples);
    }
}

void PieceTagsOutputTest::tagPageStartsFromTheSource()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("src.mp3"));
    // A source whose ID3v1 tag has genre byte 0.
    QVERIFY(Make(QStringLiteral(FIXTURE_DIR "/exact/cbr_info_44k_stereo.mp3"), source, Id3v1Genre0));
    CMp3File file(Std(source));
    QVERIFY(file.Scan());
    SaveJob job = SaveJob::Make({{0, 9}, {10, file.Count() - 1}}, &file, source, dir.path());
    CSaveWizard wizard(job, 0);
    // Widgets are found by object names that equal their resource IDs written in decimal.
    auto *list = wizard.page(CSaveWizard::Step03)->findChild<QTreeWidget *>(
        QString::number(IDC_WIZ_SEGMENTS));
    QVERIFY(list);
    // Selecting the second piece's row fills the tag edits with that piece's texts.
    list->setCurrentItem(list->topLevelItem(1));
    auto edit = [&wizard](int id) {
        auto *e = wizard.page(CSaveWizard::Step03)->findChild<QLineEdit *>(QString::number(id));
        return e ? e->text() : QStringLiteral("<none>");
    };
    QCOMPARE(edit(IDC_WIZ_TAG_ARTIST), kArtist); // from the source's ID3v1 tag, read as GBK
    QCOMPARE(edit(IDC_WIZ_TAG_TITLE), QString()); // a piece is not the whole source
    QVERIFY(job.segments[1].texts.genre.isEmpty()); // genre byte 0 is no genre, not "Blues"
}

void PieceTagsOutputTest::blockCarriesTheSourceTag()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("src.mp3"));
    QVERIFY(Make(QStringLiteral(FIXTURE_DIR "/exact/cbr_info_44k_stereo.mp3"), source, Id3v24));
    CMp3File file(Std(source));
    QVERIFY(file.Scan());
    const int n = file.Count();
    // Blocks are [first, end) pairs that meet end to start; block 1 is frames 5..14.
    CSaveBlockDlg dialog(&file, {{0, 5}, {5, 15}, {15, n}});
    QVERIFY(dialog.BlockTag(1).isEmpty()); // no tag until the settings ask for one
    // Asks for ID3v2.3, matched by the "ID3\x03" header check below.
    dialog.SetTagOptions({3, true});
    const QByteArray tag = dialog.BlockTag(1);
    QVERIFY(tag.startsWith("ID3\x03"));

    const QString out = dir.filePath(QStringLiteral("block.mp3"));
    // The block's frames 5..14, the same as block 1 in the dialog.
    CBlockSaver saver(&file, 5, 15, out, true);
    // The dialog's tag bytes are handed to the saver before Resume; the read-back below finds them
    // as the output's ID3v2 tag.
    saver.SetLeader(tag);
    QVERIFY(saver.Resume() >= 0);
    saver.Wait();
    QVERIFY2(saver.Succeeded(), qPrintable(saver.ErrorText()));
    TagLib::MPEG::File f(QFile::encodeName(out).constData(), false);
    QVERIFY(f.ID3v2Tag());
    QCOMPARE(S(f.ID3v2Tag()->title()), QString());
    QCOMPARE(S(f.ID3v2Tag()->album()), kAlbum);
    // Block 1 of three blocks, counted from 1.
    QCOMPARE(S(f.ID3v2Tag()->frameList("TRCK").front()->toString()), QStringLiteral("2/3"));
    QCOMPARE(f.ID3v2Tag()->frameList("APIC").size(), 1u);
    QVERIFY(ExactTestUtil::DecodeGapless(Std(out)).Frames() > 0);
}

void PieceTagsOutputTest::exactMergeTakesTheFirstInputsTag()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("a.mp3"));
    const QString second = dir.filePath(QStringLiteral("b.mp3"));
    const QString audio = QStringLiteral(FIXTURE_DIR "/exact/cbr_info_44k_stereo.mp3");
    QVERIFY(Make(audio, first, Id3v23));
    // The inputs differ in tag kind: ID3v2.3 on the first, APE on the second.
    QVERIFY(Make(audio, second, Ape));
    const QString out = dir.filePath(QStringLiteral("joined.mp3"));
    MergeJob job({first, second}, out, MergeJob::kNormalPriority, true);
    // Version 4 is requested, although the first input's tag is 2.3.
    job.SetTagOptions({4, true});
    QVERIFY(job.Resume() >= 0);
    job.Wait();
    QVERIFY2(!job.OutputFailed(), qPrintable(job.OutputError()));
    TagLib::MPEG::File f(QFile::encodeName(out).constData(), false);
    TagLib::ID3v2::Tag *tag = f.ID3v2Tag();
    QVERIFY(tag);
    QCOMPARE(int(tag->header()->majorVersion()), 4);
    // The title comes from the first input's tag.
    QCOMPARE(S(tag->title()), kTitle);
    QCOMPARE(tag->frameList("APIC").size(), 1u);
    QVERIFY(tag->frameList("TLEN").isEmpty());
    // The same join without a tag plays the very same samples.
    const QString bare = dir.filePath(QStringLiteral("bare.mp3"));
    // The same merge without SetTagOptions is expected to write no ID3v2 tag.
    MergeJob plain({first, second}, bare, MergeJob::kNormalPriority, true);
    QVERIFY(plain.Resume() >= 0);
    plain.Wait();
    QVERIFY(!plain.OutputFailed());
    QFile raw(bare);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.read(3).startsWith("ID3"));
    const ExactTestUtil::Pcm a = ExactTestUtil::DecodeGapless(Std(bare));
    const ExactTestUtil::Pcm b = ExactTestUtil::DecodeGapless(Std(out));
    QVERIFY(a.ok && b.ok);
    QVERIFY(a.Frames() > 0);
    QVERIFY(a.samples == b.samples);
}

QTEST_MAIN(PieceTagsOutputTest)
#include "tst_piecetags.moc"
