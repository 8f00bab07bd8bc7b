// SPDX-License-Identifier: GPL-3.0-or-later
// Tags read from sources (ID3v2.2/2.3/2.4, APEv2, ID3v1 as GBK), the ID3v2 tag rendered for a
// piece, and exact pieces carrying it: read back with TagLib, decoded by libmpg123 sample for
// sample against the same piece without a tag.
#include <QTemporaryDir>
#include <QtTest>

#include <commentsframe.h>

#include "../exact/ExactTestUtil.h"
#include "CExactPiece.h"
#include "CId3v2Builder.h"
#include "CMp3File.h"
#include "CSourceTags.h"
#include "PieceTagFixtures.h"

using namespace PieceTagFixtures;

namespace {

// Every fixture that Make builds starts from this file, which carries no tag, so any tag found in
// a result was put there by the test.
QString Audio()
{
    return QStringLiteral(FIXTURE_DIR "/exact/cbr_info_44k_stereo.mp3");
}

// toCString(true) yields UTF-8, so TagLib text can be compared directly with the QString constants
// below.
QString S(const TagLib::String &s)
{
    return QString::fromUtf8(s.toCString(true));
}

// The texts given to every rendered piece; render() expects track 2 of 12 to come back as the
// single TRCK value "2/12", and year "1970" as the number 1970.
TagTexts PieceTexts()
{
    TagTexts t;
    t.title = QStringLiteral("二十个汉字的标题：长长长长长长长长长长长长长");
    t.artist = kArtist;
    t.album = kAlbum;
    t.year = QStringLiteral("1970");
    t.genre = QStringLiteral("Classical");
    t.comment = QStringLiteral("现场录音");
    t.track = 2;
    t.trackCount = 12;
    return t;
}

// Encodes the path the way Qt encodes file names, so non-ASCII names reach the std::string APIs in
// the form the file system expects.
std::string Std(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

} // namespace

class PieceTagsTest : public QObject {
    Q_OBJECT
private slots:
    // One temporary folder serves every row, so each row overwrites source.mp3; Make removes the
    // old file before copying.
    void init() { QVERIFY(m_dir.isValid()); }
    void readSource_data();
    void readSource();
    void render_data();
    void render();
    void exactPieceWithTag_data();
    void exactPieceWithTag();

private:
    QTemporaryDir m_dir;
};

void PieceTagsTest::readSource_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<bool>("keepsTagBytes");
    QTest::newRow("id3v2.3 utf-16") << int(Id3v23) << kAlbum << "Classical" << true;
    QTest::newRow("id3v2.4 utf-8") << int(Id3v24) << kAlbum << "Classical" << true;
    QTest::newRow("id3v2.2") << int(Id3v22) << QString() << QString() << true;
    QTest::newRow("apev2") << int(Ape) << QString() << "Jazz" << false;
    QTest::newRow("id3v1 gbk, genre 17") << int(Id3v1Only) << QString() << "Rock" << false;
    QTest::newRow("id3v1 gbk, genre byte 0 is none") << int(Id3v1Genre0) << QString() << QString()
                                                     << false;
}

void PieceTagsTest::readSource()
{
    QFETCH(int, kind);
    QFETCH(QString, album);
    QFETCH(QString, genre);
    QFETCH(bool, keepsTagBytes);
    const QString path = m_dir.filePath(QStringLiteral("source.mp3"));
    QVERIFY(Make(Audio(), path, Kind(kind)));
    const CSourceTags tags = CSourceTags::Read(Std(path));
    QCOMPARE(tags.Texts().title, kTitle);
    QCOMPARE(tags.Texts().artist, kArtist);
    QCOMPARE(tags.Texts().album, album);
    QCOMPARE(tags.Texts().genre, genre);
    QCOMPARE(!tags.Id3v2Bytes().isEmpty(), keepsTagBytes);
    // Only the ID3v2.3 and ID3v2.4 fixtures set a year, 1969.
    if (kind == Id3v23 || kind == Id3v24)
        QCOMPARE(tags.Texts().year, QStringLiteral("1969"));
}

// "version" is the ID3v2 major version to render. "keep" decides whether the source's other
// frames, here the TXXX, are carried over. The "cover only" row shows that the APIC survives even
// when keep is false.
void PieceTagsTest::render_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("sourceKind");
    QTest::newRow("2.3 from 2.4, keep") << 3 << true << int(Id3v24);
    QTest::newRow("2.4 from 2.3, keep") << 4 << true << int(Id3v23);
    QTest::newRow("2.3, cover only") << 3 << false << int(Id3v23);
    QTest::newRow("2.3 from 2.2") << 3 << true << int(Id3v22);
}

void PieceTagsTest::render()
{
    QFETCH(int, version);
    QFETCH(bool, keep);
    QFETCH(int, sourceKind);
    const QString source = m_dir.filePath(QStringLiteral("source.mp3"));
    QVERIFY(Make(Audio(), source, Kind(sourceKind)));
    const CSourceTags tags = CSourceTags::Read(Std(source));
    // The source's raw ID3v2 bytes are passed along so the builder can carry over its cover and
    // extra frames.
    const QByteArray bytes = CId3v2Builder::Render(PieceTexts(), tags.Id3v2Bytes(), {version, keep});
    QVERIFY(bytes.startsWith("ID3"));
    // Byte 3 of an ID3v2 header is its major version.
    QCOMPARE(int(bytes[3]), version);

    // The tag alone, in front of the audio, read back by TagLib.
    const QString out = m_dir.filePath(QStringLiteral("tagged.mp3"));
    QFile audio(Audio());
    QVERIFY(audio.open(QIODevice::ReadOnly));
    QFile file(out);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes + audio.readAll());
    file.close();
    // The second argument only skips reading audio properties; the tag is still parsed.
    TagLib::MPEG::File f(QFile::encodeName(out).constData(), false);
    TagLib::ID3v2::Tag *tag = f.ID3v2Tag();
    QVERIFY(tag);
    QCOMPARE(int(tag->header()->majorVersion()), version);
    QCOMPARE(S(tag->title()), PieceTexts().title);
    QCOMPARE(S(tag->artist()), kArtist);
    QCOMPARE(S(tag->album()), kAlbum);
    QCOMPARE(tag->year(), 1970u);
    QCOMPARE(S(tag->genre()), QStringLiteral("Classical"));
    QCOMPARE(S(tag->comment()), QStringLiteral("现场录音"));
    QCOMPARE(S(tag->frameList("TRCK").front()->toString()), QStringLiteral("2/12"));
    auto *title = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(tag->frameList("TIT2").front());
    QVERIFY(title);
    // Version 3 gets UTF-16 text and version 4 gets UTF-8, as in the fixtures.
    QCOMPARE(title->textEncoding(), version == 3 ? TagLib::String::UTF16 : TagLib::String::UTF8);
    QVERIFY(tag->frameList("TLEN").isEmpty()); // the source's length is not the piece's
    // The piece's title replaces the source's TIT2 instead of being added beside it.
    QCOMPARE(tag->frameList("TIT2").size(), 1u);
    // The hand-laid ID3v2.2 fixture holds only TT2 and TP1, so there is no cover and no TXXX to
    // carry.
    const bool fromFull = sourceKind != Id3v22;
    QCOMPARE(tag->frameList("APIC").size(), fromFull ? 1u : 0u);
    if (fromFull) {
        auto *picture
            = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(tag->frameList("APIC").front());
        QVERIFY(picture);
        QCOMPARE(QByteArray(picture->picture().data(), int(picture->picture().size())), TinyPng());
    }
    QCOMPARE(tag->frameList("TXXX").size(), keep && fromFull ? 1u : 0u);
}

// "first" and "end" choose a range of the source's frames; the middle row checks that a piece
// starting away from the source's start still gets the tag.
void PieceTagsTest::exactPieceWithTag_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::newRow("from the start") << 0 << 20;
    QTest::newRow("middle") << 13 << 31;
}

void PieceTagsTest::exactPieceWithTag()
{
    QFETCH(int, first);
    QFETCH(int, end);
    const QString source = m_dir.filePath(QStringLiteral("source.mp3"));
    QVERIFY(Make(Audio(), source, Id3v23));
    CMp3File file(Std(source));
    QVERIFY(file.Scan());
    // The range must lie within the frames the scan found.
    QVERIFY(file.Count() > end);
    const CSourceTags tags = CSourceTags::Read(Std(source));

    const QString plain = m_dir.filePath(QStringLiteral("plain.mp3"));
    const QString tagged = m_dir.filePath(QStringLiteral("tagged.mp3"));
    // The reference piece: the same range written with no leader and no trailer.
    QVERIFY(CExactPiece::Write(file, first, end, Std(plain)));
    ExactOptions options;
    // Default options, so the cover is expected to be kept (checked at the end).
    const QByteArray tag = CId3v2Builder::Render(PieceTexts(), tags.Id3v2Bytes(), {});
    options.leader.assign(tag.begin(), tag.end());
    // A minimal ID3v1 trailer: 128 zero bytes with the "TAG" marker in front.
    options.trailer.assign(size_t(128), uint8_t(0));
    std::copy_n("TAG", 3, options.trailer.begin());
    ExactOutcome outcome;
    QVERIFY(CExactPiece::Write(file, first, end, Std(tagged), options, &outcome));
    QVERIFY(outcome.exact);

    // The audio bytes are those of the untagged piece, between the two tags.
    const std::vector<uint8_t> a = ExactTestUtil::ReadAll(Std(plain));
    const std::vector<uint8_t> b = ExactTestUtil::ReadAll(Std(tagged));
    // The tagged file is the plain piece plus exactly the leader and the 128-byte trailer, so
    // nothing was added or dropped elsewhere.
    QCOMPARE(b.size(), a.size() + size_t(tag.size()) + 128);
    // The audio starts immediately after the leader and matches the plain piece byte for byte.
    QVERIFY(std::equal(a.begin(), a.end(), b.begin() + tag.size()));

    const ExactTestUtil::Pcm p = ExactTestUtil::DecodeGapless(Std(plain));
    const ExactTestUtil::Pcm t = ExactTestUtil::DecodeGapless(Std(tagged));
    QVERIFY(p.ok && t.ok);
    QVERIFY(p.Frames() > 0);
    // Decoding gaplessly gives the same samples, so neither tag shifts or clips the audio.
    QVERIFY(p.samples == t.samples);

    TagLib::MPEG::File f(QFile::encodeName(tagged).constData(), false);
    QVERIFY(f.ID3v2Tag());
    QCOMPARE(S(f.ID3v2Tag()->title()), PieceTexts().title);
    QCOMPARE(f.ID3v2Tag()->frameList("APIC").size(), 1u);
}

QTEST_GUILESS_MAIN(PieceTagsTest)
#include "tst_piecetags.moc"
