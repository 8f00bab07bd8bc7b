// Output file names: numbered and composed names, the safe form of tag text and distinct names
// for segments whose names coincide.
#include <QDir>
#include <QTest>

#include "CNameComposer.h"
#include "CSegmentTag.h"
#include "GbkCodec.h"
#include "SaveJob.h"

namespace {

SegmentRecord::TagImage Tag(const QByteArray &title, const QByteArray &artist,
                            const QByteArray &album, const QByteArray &year = {},
                            const QByteArray &comment = {})
{
    SegmentRecord::TagImage tag{};
    auto put = [&tag](int offset, int width, const QByteArray &bytes) {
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
    void jobDefaults();
    void tagTextsRoundTrip();
};

void NamesTest::numbered_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("three from 0") << 0 << QList<bool>{true, true, true}
                                  << QStringList{"song.mp3.0.MP3", "song.mp3.1.MP3", "song.mp3.2.MP3"};
    QTest::newRow("gap for an unselected one")
            << 1 << QList<bool>{true, false, true}
            << QStringList{"song.mp3.1.MP3", QString(), "song.mp3.3.MP3"};
    QTest::newRow("negative start") << -2 << QList<bool>{true, true, true}
                                    << QStringList{"song.mp3.-2.MP3", "song.mp3.-1.MP3", "song.mp3.0.MP3"};
}

void NamesTest::numbered()
{
    QFETCH(int, start);
    QFETCH(QList<bool>, selected);
    QFETCH(QStringList, names);
    SaveJob job = SaveJob::Make({{0, 9}, {10, 19}, {20, 29}}, nullptr, "/music/song.mp3", "/out");
    job.startNumber = start;
    for (int k = 0; k < 3; ++k)
        job.segments[size_t(k)].selected = selected[k];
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
    QTest::newRow("empty album adds a bare _") << standard << QByteArray("T") << QByteArray("A")
                                               << QByteArray() << QByteArray() << "A_T_.MP3";
    QTest::newRow("leading empty field adds nothing")
            << standard << QByteArray("T") << QByteArray() << QByteArray("B") << QByteArray()
            << "T_B.MP3";
    QTest::newRow("every field empty") << standard << QByteArray() << QByteArray() << QByteArray()
                                       << QByteArray() << ".MP3";
    const QByteArray thirty(30, 'x');
    QTest::newRow("30-byte title is used whole")
            << QStringList{"标题"} << thirty << QByteArray("A") << QByteArray() << QByteArray()
            << QString(thirty) + ".MP3";
    QTest::newRow("year alone") << QStringList{"年份"} << QByteArray("T") << QByteArray()
                                << QByteArray() << QByteArray("2005") << "2005.MP3";
    QTest::newRow("unknown token passed over, repeated token used twice")
            << QStringList{"音轨", "标题", "标题"} << QByteArray("T") << QByteArray() << QByteArray()
            << QByteArray() << "T_T.MP3";
    QTest::newRow("GBK title") << QStringList{"标题"} << QByteArray("\xB8\xE8", 2) << QByteArray()
                               << QByteArray() << QByteArray() << "歌.MP3";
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

    // Every field empty: ".MP3", then " (2).MP3".
    job.segments[0].tag = {};
    job.segments[1].tag = {};
    const std::vector<QString> empty = CNameComposer::Paths(job);
    QCOMPARE(empty[0], out + ".MP3");
    QCOMPARE(empty[1], out + " (2).MP3");
}

void NamesTest::jobDefaults()
{
    const SaveJob job = SaveJob::Make({{0, 4}, {5, 9}}, nullptr, "/music/a b/song.mp3", "/o");
    QCOMPARE(job.baseName, QString("song.mp3"));
    QCOMPARE(job.namingMode, int(SaveJob::Numbered));
    QCOMPARE(job.startNumber, 0);
    QCOMPARE(job.nameTokens, (QStringList{"艺术家", "标题", "专辑"}));
    QCOMPARE(job.segments.size(), size_t(2));
    QVERIFY(job.segments[1].selected);
    QCOMPARE(job.segments[1].start, 5);
    QCOMPARE(job.segments[1].end, 9);
    QVERIFY(std::all_of(job.segments[1].tag.begin(), job.segments[1].tag.end(),
                        [](uint8_t b) { return b == 0; }));
}

void NamesTest::tagTextsRoundTrip()
{
    // Texts are cut at their field's width in GBK bytes; genre stays 0; "TAG" only on request.
    const CSegmentTag::Texts texts{"标题一", QString(40, 'a'), "专辑", "20051", "出品"};
    const SegmentRecord::TagImage tag = CSegmentTag::Build(texts, false);
    QCOMPARE(tag[0], uint8_t(0));
    QCOMPARE(tag[127], uint8_t(0));
    const CSegmentTag::Texts back = CSegmentTag::Read(tag);
    QCOMPARE(back.title, texts.title);
    QCOMPARE(back.artist, QString(30, 'a'));
    QCOMPARE(back.year, QString("2005"));
    QCOMPARE(CSegmentTag::YearNumber(tag), 2005);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(CSegmentTag::Build(texts, true).data()), 3),
             QByteArray("TAG"));
    QCOMPARE(CSegmentTag::YearNumber(Tag({}, {}, {}, " -12")), -12);
    QCOMPARE(CSegmentTag::YearNumber(Tag({}, {}, {}, "ab")), 0);
}

QTEST_GUILESS_MAIN(NamesTest)
#include "tst_names.moc"
