// SPDX-License-Identifier: GPL-3.0-or-later
// Output file names: numbered and composed names, the safe form of tag text and distinct names
// for segments whose names coincide; the tag images that names and page 3 read.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "CMp3File.h"
#include "CNameComposer.h"
#include "CSegmentTag.h"
#include "GbkCodec.h"
#include "OutputFixtures.h"
#include "SaveJob.h"

namespace {

// Builds an ID3v1-style image: title at byte 3, artist at 33, album at 63 (30 bytes each), year at
// 93 (4 bytes) and comment at 97 (30 bytes). Bytes 0 to 2 stay zero, so there is no "TAG" marker.
// Unused bytes, including the genre byte, stay zero.
SegmentRecord::TagImage Tag(const QByteArray &title, const QByteArray &artist,
                            const QByteArray &album, const QByteArray &year = {},
                            const QByteArray &comment = {})
{
    SegmentRecord::TagImage tag{};
    auto put = [&tag](int offset, int width, const QByteArray &bytes) {
        // Copies at most `width` bytes, so a 40-byte text keeps 30. A shorter one leaves the rest
        // of the field zero.
        for (int i = 0; i < qMin<int>(width, int(bytes.size())); ++i)
            tag[size_t(offset + i)] = uint8_t(bytes[i]);
    };
    put(3, 30, title);
    put(33, 30, artist);
    put(63, 30, album);
    put(93, 4, year);
    put(97, 30, comment);
    return tag;
}

// The platform's separator, so the expected paths match what CNameComposer joins on any system.
QString Sep()
{
    return QString(QDir::separator());
}

} // namespace

class NamesTest : public QObject {
    Q_OBJECT
private slots:
    void numbered_data();
    void numbered();
    void composed_data();
    void composed();
    void coincidingNamesAreMadeDistinct();
    void libraryNames_data();
    void libraryNames();
    void libraryComposed();
    void longTitleCutAtWholeCharacter();
    void jobDefaults();
    void tagTextsRoundTrip();
    void yearValue_data();
    void yearValue();
    void sourceTagImage();
};

void NamesTest::numbered_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("three from 0") << 0 << QList<bool>{true, true, true}
                                  << QStringList{"song.mp3.0.MP3", "song.mp3.1.MP3", "song.mp3.2.MP3"};
    // An unselected piece gets an empty path but still uses up its number: from 1, the pieces get
    // 1, nothing, then 3.
    QTest::newRow("gap for an unselected one")
            << 1 << QList<bool>{true, false, true}
            << QStringList{"song.mp3.1.MP3", QString(), "song.mp3.3.MP3"};
    // Negative numbers are written with their sign: -2, -1, 0.
    QTest::newRow("negative start") << -2 << QList<bool>{true, true, true}
                                    << QStringList{"song.mp3.-2.MP3", "song.mp3.-1.MP3", "song.mp3.0.MP3"};
}

void NamesTest::numbered()
{
    QFETCH(int, start);
    QFETCH(QList<bool>, selected);
    QFETCH(QStringList, names);
    // Three segments with no source file object; "/out" has no trailing separator.
    SaveJob job = SaveJob::Make({{0, 9}, {10, 19}, {20, 29}}, nullptr, "/music/song.mp3", "/out");
    job.startNumber = start;
    for (int k = 0; k < 3; ++k)
        job.segments[size_t(k)].selected = selected[k];
    // One entry per segment, in segment order, including the empty entries.
    const std::vector<QString> paths = CNameComposer::Paths(job);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(paths[size_t(k)], names[k].isEmpty() ? QString() : "/out" + Sep() + names[k]);
}

void NamesTest::composed_data()
{
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("artist");
    QTest::addColumn<QByteArray>("album");
    QTest::addColumn<QByteArray>("year");
    QTest::addColumn<QString>("name");
    const QStringList standard{"艺术家", "标题", "专辑"};
    // Fields are joined with "_" in token order. An empty field after a filled one still adds its
    // "_", so artist A, title T and an empty album give "A_T_".
    QTest::newRow("empty album adds a bare _") << standard << QByteArray("T") << QByteArray("A")
                                               << QByteArray() << QByteArray() << "A_T_.MP3";
    // Empty fields before the first filled one are dropped with their "_": an empty artist, T and
    // B give "T_B".
    QTest::newRow("leading empty field adds nothing")
            << standard << QByteArray("T") << QByteArray() << QByteArray("B") << QByteArray()
            << "T_B.MP3";
    // No hidden files and no leading blanks: an empty name falls back to the numbered one.
    QTest::newRow("every field empty: numbered name")
            << standard << QByteArray() << QByteArray() << QByteArray() << QByteArray()
            << "song.mp3.0.MP3";
    QTest::newRow("leading dots dropped") << QStringList{"标题"} << QByteArray("..hidden")
                                          << QByteArray() << QByteArray() << QByteArray()
                                          << "hidden.MP3";
    QTest::newRow("leading blanks dropped")
            << standard << QByteArray("T") << QByteArray("  A") << QByteArray() << QByteArray()
            << "A_T_.MP3";
    QTest::newRow("leading full-width space dropped")
            << QStringList{"标题"} << QByteArray("\xA1\xA1\xB8\xE8", 4) << QByteArray()
            << QByteArray() << QByteArray() << "歌.MP3";
    QTest::newRow("only dots and blanks: numbered name")
            << QStringList{"标题"} << QByteArray(". . ") << QByteArray() << QByteArray()
            << QByteArray() << "song.mp3.0.MP3";
    // Only the leading dot goes: ".a.b." becomes "a.b.", and the album's trailing blank in "c "
    // stays.
    QTest::newRow("dots inside and at the end stay")
            << QStringList{"标题", "专辑"} << QByteArray(".a.b.") << QByteArray() << QByteArray("c ")
            << QByteArray() << "a.b._c .MP3";
    QTest::newRow("empty year adds no digit")
            << QStringList{"标题", "年份"} << QByteArray("T") << QByteArray() << QByteArray()
            << QByteArray() << "T_.MP3";
    const QByteArray thirty(30, 'x');
    QTest::newRow("30-byte title is used whole")
            << QStringList{"标题"} << thirty << QByteArray("A") << QByteArray() << QByteArray()
            << QString(thirty) + ".MP3";
    QTest::newRow("year alone") << QStringList{"年份"} << QByteArray("T") << QByteArray()
                                << QByteArray() << QByteArray("2005") << "2005.MP3";
    // The unknown first token adds nothing, not even a "_". Title twice gives "T_T".
    QTest::newRow("unknown token passed over, repeated token used twice")
            << QStringList{"音轨", "标题", "标题"} << QByteArray("T") << QByteArray() << QByteArray()
            << QByteArray() << "T_T.MP3";
    QTest::newRow("GBK title") << QStringList{"标题"} << QByteArray("\xB8\xE8", 2) << QByteArray()
                               << QByteArray() << QByteArray() << "歌.MP3";
    // Separators in tag text become "_", so "../../etc/x" turns into ".._.._etc_x" and cannot
    // climb out of the folder. The album ".." stays, giving "_.." then ".MP3".
    QTest::newRow("separators in tag text stay inside the folder")
            << standard << QByteArray("../../etc/x") << QByteArray("a\\b") << QByteArray("..")
            << QByteArray() << "a_b_.._.._etc_x_...MP3";
}

void NamesTest::composed()
{
    QFETCH(QStringList, tokens);
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, artist);
    QFETCH(QByteArray, album);
    QFETCH(QByteArray, year);
    QFETCH(QString, name);
    // The folder ends in "/" and a separator is still added, so the expected path holds both.
    SaveJob job = SaveJob::Make({{0, 9}}, nullptr, "/music/song.mp3", "/out/");
    job.namingMode = SaveJob::Composed;
    job.nameTokens = tokens;
    job.segments[0].tag = Tag(title, artist, album, year);
    // The folder is used as entered: one separator is always added.
    QCOMPARE(CNameComposer::ComposePath(job, 0), "/out/" + Sep() + name);
}

void NamesTest::coincidingNamesAreMadeDistinct()
{
    SaveJob job = SaveJob::Make({{0, 1}, {2, 3}, {4, 5}, {6, 7}}, nullptr, "/a/s.mp3", "/out");
    job.namingMode = SaveJob::Composed;
    job.nameTokens = {"标题"};
    // Equal composed names get " (n)" from the second copy on. The number counts earlier copies,
    // so segment 3 is "(3)" although "Other" sits between.
    job.segments[0].tag = Tag("Same", {}, {});
    job.segments[1].tag = Tag("Same", {}, {});
    job.segments[2].tag = Tag("Other", {}, {});
    job.segments[3].tag = Tag("Same", {}, {});
    const std::vector<QString> paths = CNameComposer::Paths(job);
    const QString out = "/out" + Sep();
    QCOMPARE(paths[0], out + "Same.MP3");
    QCOMPARE(paths[1], out + "Same (2).MP3");
    QCOMPARE(paths[2], out + "Other.MP3");
    QCOMPARE(paths[3], out + "Same (3).MP3");

    // Every field empty: each piece its own numbered name, never ".MP3" and " (2).MP3".
    job.segments[0].tag = {};
    job.segments[1].tag = {};
    // Segments 0 and 1 fall back to numbers from their own index. Segment 3 is now the only "Same"
    // and loses its suffix.
    const std::vector<QString> empty = CNameComposer::Paths(job);
    QCOMPARE(empty[0], out + "s.mp3.0.MP3");
    QCOMPARE(empty[1], out + "s.mp3.1.MP3");
    QCOMPARE(empty[3], out + "Same.MP3");
    // A fallback name that another piece's composed name already took gets a suffix.
    job.segments[2].tag = Tag("s.mp3.0", {}, {});
    const std::vector<QString> taken = CNameComposer::Paths(job);
    QCOMPARE(taken[0], out + "s.mp3.0.MP3");
    QCOMPARE(taken[2], out + "s.mp3.0 (2).MP3");
}

void NamesTest::libraryNames_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    const QString long20 = QStringLiteral("第一乐章黄河船夫曲之一二三四五六七八九十");
    // In library style the number is zero-padded to at least two digits, then a blank, the title
    // and a lowercase ".mp3".
    QTest::newRow("title") << 3 << 0 << long20 << "01 " + long20 + ".mp3";
    // Without a title, the source name is used without its extension, followed by the number:
    // segment 2 from start 1 is "03".
    QTest::newRow("no title: source name") << 3 << 2 << QString() << "My Song 03.mp3";
    // 120 pieces need three digits, so segment 6 from start 1 is "007".
    QTest::newRow("width of the count") << 120 << 6 << QString() << "My Song 007.mp3";
    QTest::newRow("refused characters") << 2 << 1 << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j\tk")
                                        << "02 a_b_c_d_e_f_g_h_i_j_k.mp3";
    // Leading blanks and dots, and trailing dots and blanks, are removed: " ..标题. " gives "标题".
    QTest::newRow("leading dot and trailing space") << 2 << 0 << QStringLiteral(" ..标题. ")
                                                    << "01 标题.mp3";
}

void NamesTest::libraryNames()
{
    QFETCH(int, count);
    QFETCH(int, k);
    QFETCH(QString, title);
    QFETCH(QString, name);
    std::vector<std::pair<int, int>> ranges;
    // Segment i spans frames 2i to 2i+1; only the count of segments matters here.
    for (int i = 0; i < count; ++i)
        ranges.emplace_back(i * 2, i * 2 + 1);
    SaveJob job = SaveJob::Make(ranges, nullptr, "/music/My Song.MP3", "/out");
    job.nameStyle = SaveJob::LibraryNames;
    job.startNumber = 1;
    // The title is set on the piece's texts alone, with its tag image left zeroed, and the name
    // still uses it.
    job.segments[size_t(k)].texts.title = title;
    QCOMPARE(CNameComposer::Paths(job)[size_t(k)], "/out" + Sep() + name);
}

void NamesTest::libraryComposed()
{
    SaveJob job = SaveJob::Make({{0, 1}, {2, 3}, {4, 5}}, nullptr, "/m/s.mp3", "/out");
    job.nameStyle = SaveJob::LibraryNames;
    job.startNumber = 1;
    job.namingMode = SaveJob::Composed;
    job.nameTokens = {"编号", "总数", "艺术家", "标题"};
    // Segment 1 is not written, so segment 2 becomes piece 02 and the total is 2.
    job.segments[1].selected = false; // numbers count the pieces written
    CSegmentTag::Assign(job.segments[2], {QStringLiteral("很长的标题很长的标题很长的标题很长的标题"),
                                          QStringLiteral("艺术家"), {}, {}, {}},
                        true);
    const std::vector<QString> paths = CNameComposer::Paths(job);
    // Segment 0 has no artist or title, and in library style those empty fields add no "_": the
    // name is just "01_2".
    QCOMPARE(paths[0], "/out" + Sep() + "01_2.mp3");
    QVERIFY(paths[1].isEmpty());
    // The 20-character title is too long for a 30-byte ID3v1 field, yet it appears whole, so
    // library names use the piece's texts rather than its tag image.
    QCOMPARE(paths[2], "/out" + Sep() + "02_2_艺术家_很长的标题很长的标题很长的标题很长的标题.mp3");
    QCOMPARE(job.PieceTexts(2).track, 2);
    QCOMPARE(job.PieceTexts(2).trackCount, 2);
}

void NamesTest::longTitleCutAtWholeCharacter()
{
    // 20 Chinese characters are 40 GBK bytes: the ID3v1 field keeps 15 whole ones, the piece's
    // texts keep all 20.
    const QString title = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸");
    SegmentRecord segment(0, 9);
    // "x" plus 20 characters is 41 GBK bytes. "x" and 14 characters make 29 bytes, and a 15th
    // would reach 31, so the cut falls after 14 rather than in the middle of a character.
    CSegmentTag::Assign(segment, {QStringLiteral("x") + title, {}, {}, {}, {}}, true);
    QCOMPARE(CSegmentTag::Read(segment.tag).title, QStringLiteral("x") + title.left(14));
    QCOMPARE(CSegmentTag::TextsOf(segment).title, QStringLiteral("x") + title);
    // Without the "x", 15 characters are exactly 30 bytes and all fit.
    CSegmentTag::Assign(segment, {title, {}, {}, {}, {}}, true);
    QCOMPARE(CSegmentTag::Read(segment.tag).title, title.left(15));
}

void NamesTest::jobDefaults()
{
    const SaveJob job = SaveJob::Make({{0, 4}, {5, 9}}, nullptr, "/music/a b/song.mp3", "/o");
    // The base name keeps its extension and drops its folder, even when that folder holds a blank.
    QCOMPARE(job.baseName, QString("song.mp3"));
    QCOMPARE(job.namingMode, int(SaveJob::Numbered));
    QCOMPARE(job.startNumber, 0);
    QCOMPARE(job.nameTokens, (QStringList{"艺术家", "标题", "专辑"}));
    QCOMPARE(job.segments.size(), size_t(2));
    QVERIFY(job.segments[1].selected);
    QCOMPARE(job.segments[1].start, 5);
    QCOMPARE(job.segments[1].end, 9);
    // A fresh segment's tag image is all zero bytes.
    QVERIFY(std::all_of(job.segments[1].tag.begin(), job.segments[1].tag.end(),
                        [](uint8_t b) { return b == 0; }));
}

void NamesTest::tagTextsRoundTrip()
{
    // Texts are cut at their field's width in GBK bytes; no genre; "TAG" only on request.
    const CSegmentTag::Texts texts{"标题一", QString(40, 'a'), "专辑", "20051", "出品"};
    const SegmentRecord::TagImage tag = CSegmentTag::Build(texts, false);
    QCOMPARE(tag[0], uint8_t(0));
    // Byte 127 is the ID3v1 genre byte.
    QCOMPARE(tag[127], uint8_t(255)); // none (0 would show as "Blues")
    const CSegmentTag::Texts back = CSegmentTag::Read(tag);
    QCOMPARE(back.title, texts.title);
    // 40 'a' characters are cut to the 30-byte artist field, and the 5-character year to its
    // 4-byte field, giving "2005".
    QCOMPARE(back.artist, QString(30, 'a'));
    QCOMPARE(back.year, QString("2005"));
    QCOMPARE(CSegmentTag::YearNumber(tag), 2005);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(CSegmentTag::Build(texts, true).data()), 3),
             QByteArray("TAG"));
    // YearNumber accepts leading blanks and a sign, and gives 0 when there are no digits.
    QCOMPARE(CSegmentTag::YearNumber(Tag({}, {}, {}, " -12")), -12);
    QCOMPARE(CSegmentTag::YearNumber(Tag({}, {}, {}, "ab")), 0);
}

void NamesTest::yearValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // -1 means "none" in this column only; the real year 0 is a separate row.
    QTest::addColumn<int>("value"); // -1: none
    QTest::addColumn<int>("number");
    // YearValue tells "no year" apart from 0, while YearNumber gives 0 for both.
    QTest::newRow("empty stays empty") << QByteArray() << -1 << 0;
    QTest::newRow("no digits") << QByteArray("ab") << -1 << 0;
    QTest::newRow("sign alone") << QByteArray(" -") << -1 << 0;
    QTest::newRow("four digits") << QByteArray("2005") << 2005 << 2005;
    QTest::newRow("zero is a year") << QByteArray("0") << 0 << 0;
    QTest::newRow("blank and sign") << QByteArray(" +12") << 12 << 12;
    // Parsing stops at the first non-digit, so "05x" is 5.
    QTest::newRow("digits then text") << QByteArray("05x") << 5 << 5;
}

void NamesTest::yearValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, value);
    QFETCH(int, number);
    const SegmentRecord::TagImage tag = Tag({}, {}, {}, bytes);
    const std::optional<int> year = CSegmentTag::YearValue(tag);
    QCOMPARE(year.has_value(), value >= 0);
    if (year)
        QCOMPARE(*year, value);
    QCOMPARE(CSegmentTag::YearNumber(tag), number);
}

void NamesTest::sourceTagImage()
{
    QTemporaryDir dir;
    const QString tagged = dir.filePath("tagged.mp3");
    const QString bare = dir.filePath("bare.mp3");
    // A 128-byte ID3v1 tag with a GBK title and its own genre byte, appended after three frames.
    const QByteArray tag = fixtures::Id3v1("\xB8\xE8 title", "artist", 17);
    QVERIFY(fixtures::Write(tagged, fixtures::Frames(0, 3) + tag));
    QVERIFY(fixtures::Write(bare, fixtures::Frames(0, 3)));

    CMp3File withTag(QFile::encodeName(tagged).toStdString());
    const std::optional<SegmentRecord::TagImage> image = CSegmentTag::FromSource(&withTag);
    QVERIFY(image.has_value());
    // The source's bytes as stored, "TAG" in front, its own genre byte kept.
    const QByteArray expected = tag;
    // FromSource returns the stored 128 bytes unchanged, "TAG" marker and genre included, unlike
    // Build, which leaves the marker out unless asked and sets the genre byte to 255.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image->data()), 128), expected);
    // The stored GBK title bytes are decoded back into this text.
    QCOMPARE(CSegmentTag::Read(*image).title, QString("歌 title"));

    CMp3File withoutTag(QFile::encodeName(bare).toStdString());
    QVERIFY(!CSegmentTag::FromSource(&withoutTag).has_value());
    // Both a file without a trailing tag and a null file object give no image.
    QVERIFY(!CSegmentTag::FromSource(nullptr).has_value());
}

// Uses a QCoreApplication, since nothing here shows a widget.
QTEST_GUILESS_MAIN(NamesTest)
#include "tst_names.moc"
