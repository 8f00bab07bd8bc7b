// SPDX-License-Identifier: GPL-3.0-or-later
// The 128-byte record, segment tags, the tag policy per mode, GBK text and ID3v2 tag sizes.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GbkCodec.h"
#include "ID3SaveType.h"
#include "Id3v1Record.h"
#include "Id3v2Size.h"

// Each int is narrowed to a char, so byte values such as 0xFF can be listed as numbers.
static QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// Copies all kSize bytes of the record, so zero padding takes part in the comparisons.
static QByteArray Raw(const Id3v1Record &r)
{
    return QByteArray(reinterpret_cast<const char *>(r.Data()), Id3v1Record::kSize);
}

class TagsTest : public QObject {
    Q_OBJECT
private slots:
    void recordLayout();
    void fieldWidths_data();
    void fieldWidths();
    void policy_data();
    void policy();
    void gbk();
    void id3v2Header_data();
    void id3v2Header();
    void id3v2Leading_data();
    void id3v2Leading();
    void id3v2File();
};

// Field offsets in the record: title at 3, artist at 33, album at 63 (30 bytes each), year at 93
// (4 bytes), comment at 97. Shorter text is padded with zero bytes.
void TagsTest::recordLayout()
{
    TagFields f;
    f.title = "T";
    f.artist = "Ar";
    f.album = "Al";
    f.year = "2024";
    f.comment = "C";
    Id3v1Record r = Id3v1Record::FromFields(f);
    const QByteArray b = Raw(r);
    QCOMPARE(b.left(3), QByteArray(3, '\0')); // the writer adds the marker
    QCOMPARE(b.mid(3, 2), QByteArray("T\0", 2));
    QCOMPARE(b.mid(33, 3), QByteArray("Ar\0", 3));
    QCOMPARE(b.mid(63, 3), QByteArray("Al\0", 3));
    QCOMPARE(b.mid(93, 4), QByteArray("2024"));
    QCOMPARE(b.mid(97, 2), QByteArray("C\0", 2));
    // A record built from fields starts with genre 255.
    QCOMPARE(r.Genre(), 255); // no genre (0 would show as "Blues")
    QVERIFY(!r.HasMarker());
    r.SetMarker();
    QVERIFY(r.HasMarker());
    QCOMPARE(r.Fields(), f);
    // A record read back: fields stop at their first zero byte.
    Id3v1Record copy(r.Data());
    QCOMPARE(copy.Fields(), f);
}

// The title field is 30 bytes wide. Up to 29 bytes leave a terminator; exactly 30 fill it with no
// terminator; anything longer is cut at 30.
void TagsTest::fieldWidths_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("empty") << QByteArray() << QByteArray(30, '\0');
    QTest::newRow("29 bytes") << QByteArray(29, 'a') << QByteArray(29, 'a') + QByteArray(1, '\0');
    QTest::newRow("exactly 30, no terminator") << QByteArray(30, 'b') << QByteArray(30, 'b');
    QTest::newRow("31 loses its last byte") << QByteArray(30, 'c') + "d" << QByteArray(30, 'c');
    // GBK text is cut at the width in bytes, even inside a double-byte character.
    const QByteArray gbk = "a" + GbkCodec::FromUnicode(QString(16, QChar(0x4E2D)));
    QTest::newRow("GBK cut in half") << gbk << gbk.left(30);
}

void TagsTest::fieldWidths()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, stored);
    TagFields f;
    f.title = title;
    // A 6-byte year is cut to its 4-byte field, "1234", and does not spill into the comment at 97.
    f.year = "123456";
    const QByteArray b = Raw(Id3v1Record::FromFields(f));
    QCOMPARE(b.mid(3, 30), stored);
    QCOMPARE(b.mid(33, 30), QByteArray(30, '\0')); // the neighbour is untouched
    QCOMPARE(b.mid(93, 4), QByteArray("1234"));
    QCOMPARE(b.at(97), '\0');
}

// Mode 0 writes the segment's own record with the marker forced and genre 0 turned into 255. Mode
// 1 asks the source and copies its record, or writes nothing if it has none. Modes 2 and 7 write
// nothing and never ask the source.
void TagsTest::policy_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sourceHasTag");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("sourceAsked");

    QByteArray segment(128, '\0');
    segment.replace(3, 5, "Piece");
    QByteArray segmentTagged = segment;
    segmentTagged.replace(0, 3, "TAG");
    segmentTagged[127] = char(255); // genre byte 0 of an image is no genre (0 shows as "Blues")
    // A copy of the source's tag keeps its own genre byte (17, Rock).
    QByteArray source = QByteArray("TAG") + QByteArray(124, 's') + QByteArray(1, '\x11');

    QTest::newRow("0: segment tag with marker") << 0 << true << segmentTagged << false;
    QTest::newRow("1: copy of the source tag") << 1 << true << source << true;
    QTest::newRow("1: source without tag") << 1 << false << QByteArray() << true;
    QTest::newRow("2: nothing") << 2 << true << QByteArray() << false;
    QTest::newRow("7: nothing") << 7 << true << QByteArray() << false;
}

void TagsTest::policy()
{
    QFETCH(int, mode);
    QFETCH(bool, sourceHasTag);
    QFETCH(QByteArray, expected);
    QFETCH(bool, sourceAsked);
    uint8_t segment[128] = {};
    segment[0] = 'x'; // whatever bytes 0-2 held, the marker is forced
    std::memcpy(segment + 3, "Piece", 5);
    bool asked = false;
    const ID3SaveType type(mode);
    // The callback fills a 128-byte record from the source and returns false when the source has
    // none; the test notes whether it was called.
    const QByteArray bytes = type.BytesAfterSegment(segment, [&](uint8_t out[128]) {
        asked = true;
        if (!sourceHasTag)
            return false;
        std::memcpy(out, "TAG", 3);
        std::memset(out + 3, 's', 124);
        out[127] = 17;
        return true;
    });
    QCOMPARE(bytes, expected);
    QCOMPARE(asked, sourceAsked);
    // Of the modes tried, only mode 0 shows the tag page.
    QCOMPARE(type.ShowsTagPage(), mode == 0);

    // An untouched segment tag in mode 0: "TAG", 124 zero bytes and genre 255 (none, not "Blues").
    if (mode == 0) {
        const uint8_t zero[128] = {};
        // An empty callback works here because mode 0 never asks the source.
        QCOMPARE(type.BytesAfterSegment(zero, {}),
                 QByteArray("TAG") + QByteArray(124, '\0') + QByteArray(1, char(255)));
        // A genre the image names is kept.
        uint8_t rock[128] = {};
        rock[127] = 17;
        QCOMPARE(type.BytesAfterSegment(rock, {}).at(127), char(17));
    }
}

void TagsTest::gbk()
{
    const QString text = QString::fromUtf8("测试标题 Abc");
    // Four characters of two bytes each, a space and three ASCII letters: 12 bytes.
    const QByteArray gbk = Bytes({0xB2, 0xE2, 0xCA, 0xD4, 0xB1, 0xEA, 0xCC, 0xE2, ' ', 'A', 'b', 'c'});
    QCOMPARE(GbkCodec::FromUnicode(text), gbk);
    QCOMPARE(GbkCodec::ToUnicode(gbk), text);
    // A field stops at its first zero byte.
    QCOMPARE(GbkCodec::ToUnicode(gbk + QByteArray(5, '\0') + "junk"), text);
    QCOMPARE(GbkCodec::ToUnicode(QByteArray()), QString());
    // Bytes that are not GBK do not crash or vanish silently.
    QVERIFY(!GbkCodec::ToUnicode(Bytes({0xFF, 0x81, 'a'})).isEmpty());
    // Fitting never splits a double-byte character.
    QCOMPARE(GbkCodec::FromUnicodeFitting(text, 7), gbk.left(6));
    QCOMPARE(GbkCodec::FromUnicodeFitting(text, 8), gbk.left(8));
    QCOMPARE(GbkCodec::FromUnicodeFitting(text, 100), gbk);
    QCOMPARE(GbkCodec::FromUnicodeFitting(text, 0), QByteArray());
}

// The size is the 10-byte header plus the syncsafe body size: 0,0,2,1 gives 2*128 + 1 = 257, so
// 267. Four 0x7F bytes give 268435455. A v2.4 footer flag (0x10) adds 10 more. A size byte with
// its high bit set, a version or revision of 0xFF, or a wrong magic gives 0.
void TagsTest::id3v2Header_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint64>("size");
    QTest::newRow("v2.3, 257-byte body") << Bytes({'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1}) << qint64(267);
    QTest::newRow("largest syncsafe") << Bytes({'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}) << qint64(10 + 268435455);
    QTest::newRow("v2.4 footer") << Bytes({'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5}) << qint64(25);
    // Version 2.3 ignores the 0x10 flag, so the size is 10 + 5.
    QTest::newRow("v2.3 has no footer") << Bytes({'I', 'D', '3', 3, 0, 0x10, 0, 0, 0, 5}) << qint64(15);
    QTest::newRow("empty body") << Bytes({'I', 'D', '3', 2, 0, 0, 0, 0, 0, 0}) << qint64(10);
    QTest::newRow("size not syncsafe") << Bytes({'I', 'D', '3', 3, 0, 0, 0, 0, 0x80, 0}) << qint64(0);
    QTest::newRow("version FF") << Bytes({'I', 'D', '3', 0xFF, 0, 0, 0, 0, 0, 5}) << qint64(0);
    QTest::newRow("revision FF") << Bytes({'I', 'D', '3', 3, 0xFF, 0, 0, 0, 0, 5}) << qint64(0);
    QTest::newRow("not ID3") << Bytes({'I', 'D', '4', 3, 0, 0, 0, 0, 0, 5}) << qint64(0);
}

void TagsTest::id3v2Header()
{
    QFETCH(QByteArray, header);
    QFETCH(qint64, size);
    QCOMPARE(Id3v2Size::TagSize(reinterpret_cast<const uint8_t *>(header.constData())), size);
}

// Only the two low syncsafe bytes are filled, so bodies stay below 16384 bytes. A v2.4 tag with
// flag 0x10 gets a footer: "3DI" followed by the 7 header bytes after the magic.
static QByteArray Tag(int body, int version = 3, int flags = 0)
{
    QByteArray t = Bytes({'I', 'D', '3', version, 0, flags, 0, 0, (body >> 7) & 127, body & 127});
    t += QByteArray(body, 'x');
    if (version == 4 && (flags & 0x10))
        t += QByteArray("3DI") + t.mid(3, 7);
    return t;
}

// Leading adds up the tags stacked at the start: Tag(20) + Tag(5, 4, 0x10) + Tag(0) is 30 + 25 +
// 10. A tag running past the data's end is not counted, and neither is anything after it.
void TagsTest::id3v2Leading_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("leading");
    const QByteArray audio = Bytes({0xFF, 0xFB, 0x90, 0x64}) + QByteArray(100, '\0');
    QTest::newRow("none") << audio << qint64(0);
    QTest::newRow("one") << Tag(300) + audio << qint64(310);
    QTest::newRow("stacked three") << Tag(20) + Tag(5, 4, 0x10) + Tag(0) + audio << qint64(30 + 25 + 10);
    QTest::newRow("tag is the whole file") << Tag(50) << qint64(60);
    QTest::newRow("size past the end") << Tag(300).left(200) << qint64(0);
    QTest::newRow("second tag past the end") << Tag(20) + Tag(300).left(100) << qint64(30);
    // Five bytes are too few to hold a header, so nothing is counted.
    QTest::newRow("header cut off") << QByteArray("ID3\x03\0", 5) << qint64(0);
    QTest::newRow("empty") << QByteArray() << qint64(0);
}

void TagsTest::id3v2Leading()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, leading);
    QCOMPARE(Id3v2Size::Leading(reinterpret_cast<const uint8_t *>(data.constData()), data.size()),
             leading);
    // The same through a file, by descriptor and by path.
    QTemporaryDir dir;
    const QString path = dir.filePath("t.mp3");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    QCOMPARE(Id3v2Size::Leading(path.toStdString()), leading);
    const int fd = open(path.toLocal8Bit().constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    // The descriptor is left at offset 3, yet the result equals the buffer's, so Leading reads
    // from the file's start.
    lseek(fd, 3, SEEK_SET);
    QCOMPARE(Id3v2Size::Leading(fd), leading);
    QCOMPARE(lseek(fd, 0, SEEK_CUR), off_t(3)); // the file position is left alone
    close(fd);
}

// A missing path and descriptor -1 both give 0. A named pipe with no writer also gives 0 at once
// instead of blocking. The large-picture fixture has a 12034-byte leading tag.
void TagsTest::id3v2File()
{
    QCOMPARE(Id3v2Size::Leading(std::string("/nonexistent/file.mp3")), int64_t(0));
    QCOMPARE(Id3v2Size::Leading(-1), int64_t(0));
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.mp3");
    QCOMPARE(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    QCOMPARE(Id3v2Size::Leading(pipe.toStdString()), int64_t(0)); // returns, does not wait
    QCOMPARE(Id3v2Size::Leading(std::string(FIXTURE_DIR "/id3v2_large_picture_mpeg1_44k.mp3")),
             int64_t(12034));
}

QTEST_GUILESS_MAIN(TagsTest)
#include "tst_tags.moc"
