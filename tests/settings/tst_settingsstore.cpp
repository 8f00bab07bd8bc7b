// SPDX-License-Identifier: GPL-3.0-or-later
// Settings store: first start, the fall-backs of unusable values, the recent list, the schemes.
#include "CSettingsStore.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The expected default folder: the first music location Qt knows, or an empty string when there is
// none.
const QString kMusic = [] {
    const QStringList l = QStandardPaths::standardLocations(QStandardPaths::MusicLocation);
    return l.isEmpty() ? QString() : l.first();
}();

// A complete, valid set of values different from every default.
void WriteGoodValues(QSettings &s)
{
    // Every value differs from its default: SaveType 0 against 1, ID3SaveType 2 against 0, and
    // QuickLoad 5, which reads back as true.
    s.setValue("DefaultFolder", "/data/out");
    s.setValue("SaveType", 0);
    s.setValue("ID3SaveType", 2);
    // Colours are stored as integers with red in the lowest byte, so 0x010203 is red 3, green 2,
    // blue 1.
    s.setValue("BackgroundColor", 0x010203);
    s.setValue("CutPointerColor", 0x040506);
    s.setValue("SelectedLineColor", 0x070809);
    s.setValue("GridLineColor", 0x0A0B0C);
    s.setValue("FrameLineColor", 0x0D0E0F);
    s.setValue("TitleBackgroundColor", 0x101112);
    s.setValue("PositionTextColor", 0x131415);
    s.setValue("QuickLoad", 5);
}

// Colour scheme 0; for example GridLine 0x266F43 reads as red 0x43, green 0x6F, blue 0x26, that is
// QColor(67, 111, 38), which colourSchemes checks after applying scheme 0.
void ExpectSchemeZeroDefaults(const CSettingsStore &store)
{
    QCOMPARE(store.DefaultFolder(), kMusic);
    QCOMPARE(store.SaveType(), 1);
    QCOMPARE(store.ColorValue(CSettingsStore::Background), 0x000000u);
    QCOMPARE(store.ColorValue(CSettingsStore::CutPointer), 0x3E3EFFu);
    QCOMPARE(store.ColorValue(CSettingsStore::SelectedLine), 0x00FFFFu);
    QCOMPARE(store.ColorValue(CSettingsStore::GridLine), 0x266F43u);
    QCOMPARE(store.ColorValue(CSettingsStore::FrameLine), 0x57A870u);
    QCOMPARE(store.ColorValue(CSettingsStore::TitleBackground), 0x11311Eu);
    QCOMPARE(store.ColorValue(CSettingsStore::PositionText), 0xADDEC0u);
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    // A new folder per test means the settings file is absent at the start of each test.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath("Quorvel.conf");
    }

    // On a first start the store reads defaults and its destructor writes all twelve keys plus the
    // recent list, although none were stored before.
    void firstStartGivesDefaultsAndSavesEverything()
    {
        {
            // The store lives in its own block so its destructor writes the file before QSettings
            // reads it.
            CSettingsStore store(m_path);
            ExpectSchemeZeroDefaults(store);
            QCOMPARE(store.ID3SaveType(), 0);
            QCOMPARE(store.QuickLoad(), false);
            QCOMPARE(store.ExactCuts(), true);
            QVERIFY(store.RecentFiles().isEmpty());
            // Named accessors agree with the stored layout: red is the lowest byte.
            QCOMPARE(store.CutPointerColor(), QColor(255, 62, 62));
            store.AddRecentFile("/m/a.mp3");
        }
        QSettings s(m_path, QSettings::IniFormat);
        const QStringList expected = { "BackgroundColor", "CutPointerColor", "DefaultFolder",
            "ExactCuts", "FrameLineColor", "GridLineColor", "ID3SaveType", "PositionTextColor",
            "QuickLoad", "SaveType", "SelectedLineColor", "TitleBackgroundColor" };
        QStringList keys = s.childKeys();
        keys.sort();
        QCOMPARE(keys, expected);
        // The recent list is kept as a group whose keys are the positions 0, 1, 2 and so on.
        QCOMPARE(s.childGroups(), QStringList { "Recent List" });
        QCOMPARE(s.value("Recent List/0").toString(), QString("/m/a.mp3"));
        // The colour is written as a plain integer, not as a colour string.
        QCOMPARE(s.value("CutPointerColor").toLongLong(), 0x3E3EFFLL);
    }

    // Each value is chosen to stress the round trip: a folder in Chinese, a path with a comma, a
    // colour that uses all 32 bits and a QColor that must be packed into an integer.
    void roundTripKeepsEveryValue()
    {
        {
            CSettingsStore store(m_path);
            store.SetDefaultFolder("/音乐/输出");
            store.SetSaveType(0);
            store.SetID3SaveType(1);
            store.SetQuickLoad(true);
            store.SetColorValue(CSettingsStore::GridLine, 0xFFFFFFFFu);
            store.SetFrameLineColor(QColor(1, 2, 3));
            store.AddRecentFile("/a.mp3");
            store.AddRecentFile("/b,c.mp3");
        }
        CSettingsStore store(m_path);
        QCOMPARE(store.DefaultFolder(), QString("/音乐/输出"));
        QCOMPARE(store.SaveType(), 0);
        QCOMPARE(store.ID3SaveType(), 1);
        QCOMPARE(store.QuickLoad(), true);
        QCOMPARE(store.ColorValue(CSettingsStore::GridLine), 0xFFFFFFFFu);
        // QColor(1, 2, 3) packs to 0x030201 because red goes into the lowest byte.
        QCOMPARE(store.ColorValue(CSettingsStore::FrameLine), 0x030201u);
        QCOMPARE(store.RecentFiles(), (QStringList { "/a.mp3", "/b,c.mp3" }));
    }

    // The tag and naming choices: defaults (ID3v2.3, frames kept, library names) are not
    // written; a change is, and reads back; an unknown stored number reads as the default.
    void tagAndNameChoices()
    {
        {
            CSettingsStore store(m_path);
            QCOMPARE(store.Id3v2Version(), 3);
            QCOMPARE(store.KeepSourceFrames(), true);
            QCOMPARE(store.NameStyle(), 0);
        }
        {
            QSettings s(m_path, QSettings::IniFormat);
            // The default tag and naming choices leave no key in the file, unlike the twelve keys
            // written on a first start.
            QVERIFY(!s.contains("Id3v2Version"));
            QVERIFY(!s.contains("KeepSourceFrames"));
            QVERIFY(!s.contains("NameStyle"));
        }
        {
            CSettingsStore store(m_path);
            store.SetId3v2Version(4);
            store.SetKeepSourceFrames(false);
            store.SetNameStyle(1);
        }
        {
            CSettingsStore store(m_path);
            QCOMPARE(store.Id3v2Version(), 4);
            QCOMPARE(store.KeepSourceFrames(), false);
            QCOMPARE(store.NameStyle(), 1);
            // Version 0 is stored and read back as 0, so it counts as a known number, unlike 7
            // below.
            store.SetId3v2Version(0);
        }
        QCOMPARE(CSettingsStore(m_path).Id3v2Version(), 0);
        {
            QSettings s(m_path, QSettings::IniFormat);
            // Numbers the store does not know, here 7 and 9, read back as the defaults 3 and 0.
            s.setValue("Id3v2Version", 7);
            s.setValue("NameStyle", 9);
        }
        CSettingsStore store(m_path);
        QCOMPARE(store.Id3v2Version(), 3);
        QCOMPARE(store.NameStyle(), 0);
    }

    // ExactCuts is read on its own: missing or unusable it stays on and changes nothing else;
    // a stored 0 turns it off, and a saved change reads back.
    void exactCuts_data()
    {
        // An invalid QVariant marks the key as missing; the text row shows that an unreadable
        // value leaves the flag on.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("exact");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("one") << QVariant(1) << true;
        QTest::newRow("text") << QVariant("yes") << true;
    }

    void exactCuts()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, exact);
        {
            QSettings s(m_path, QSettings::IniFormat);
            WriteGoodValues(s);
            if (value.isValid())
                s.setValue("ExactCuts", value);
            else
                s.remove("ExactCuts");
        }
        {
            CSettingsStore store(m_path);
            QCOMPARE(store.ExactCuts(), exact);
            // The other good values must come through, so a bad ExactCuts does not bring in the
            // fall-back of the whole set.
            QCOMPARE(store.SaveType(), 0);
            QCOMPARE(store.QuickLoad(), true);
            QCOMPARE(store.DefaultFolder(), QString("/data/out"));
            // The opposite value is saved by the destructor and read back by the next store.
            store.SetExactCuts(!exact);
        }
        QCOMPARE(CSettingsStore(m_path).ExactCuts(), !exact);
    }

    // One value is replaced by something unusable; everything read before it is kept for
    // ID3SaveType and QuickLoad, folder, save type and colours fall back.
    void fallBacks_data()
    {
        // usable says whether the whole set was kept; id3 and quick are what ID3SaveType and
        // QuickLoad read as, since those are kept or reset depending on when the bad value was
        // read.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("id3");
        QTest::addColumn<bool>("quick");

        // A leading slash plus 258 characters is 259 bytes and is accepted; 300 bytes is refused,
        // so the limit lies between them.
        const QString folder259 = "/" + QString(258, 'x');
        const QString folder300 = "/" + QString(299, 'x');
        // Chinese text counts in UTF-8 bytes: 87 characters of 3 bytes are 261 bytes.
        const QString folderCjk = "/" + QString(87, QChar(0x97F3));
        QTest::newRow("all good") << "" << QVariant() << true << 2 << true;
        QTest::newRow("folder of 259 bytes") << "DefaultFolder" << QVariant(folder259) << true << 2 << true;
        // A bad folder or save type also resets ID3SaveType to 0 and QuickLoad to false, while a
        // bad colour keeps ID3 type 2 but still clears QuickLoad; so the folder and save type are
        // read before the ID3 type, and the colours between it and QuickLoad.
        QTest::newRow("folder of 300 bytes") << "DefaultFolder" << QVariant(folder300) << false << 0 << false;
        QTest::newRow("folder of 262 UTF-8 bytes") << "DefaultFolder" << QVariant(folderCjk) << false << 0 << false;
        QTest::newRow("folder missing") << "DefaultFolder" << QVariant() << false << 0 << false;
        QTest::newRow("folder not text") << "DefaultFolder" << QVariant(QStringList { "a", "b" }) << false << 0 << false;
        QTest::newRow("save type missing") << "SaveType" << QVariant() << false << 0 << false;
        QTest::newRow("grid colour text") << "GridLineColor" << QVariant("green") << false << 2 << false;
        QTest::newRow("grid colour empty") << "GridLineColor" << QVariant("") << false << 2 << false;
        // 4294967296 is 2^32 and does not fit in 32 bits; 4294967295 fits, and -1 is accepted as
        // well.
        QTest::newRow("grid colour 33 bits") << "GridLineColor" << QVariant("4294967296") << false << 2 << false;
        QTest::newRow("grid colour fraction") << "GridLineColor" << QVariant("1.5") << false << 2 << false;
        QTest::newRow("grid colour 32 bits") << "GridLineColor" << QVariant("4294967295") << true << 2 << true;
        QTest::newRow("grid colour negative") << "GridLineColor" << QVariant("-1") << true << 2 << true;
        QTest::newRow("quick load missing") << "QuickLoad" << QVariant() << false << 2 << false;
        // A stored ID3 type of 7 is kept as it is, with no check of its range.
        QTest::newRow("ID3 type 7 kept") << "ID3SaveType" << QVariant(7) << true << 7 << true;
        QTest::newRow("ID3 type text") << "ID3SaveType" << QVariant("two") << false << 0 << false;
    }

    void fallBacks()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(bool, usable);
        QFETCH(int, id3);
        QFETCH(bool, quick);
        {
            QSettings s(m_path, QSettings::IniFormat);
            WriteGoodValues(s);
            // A recent entry is stored so the test can show that the list is dropped along with
            // the other values when the set falls back.
            s.setValue("Recent List/0", "/r.mp3");
            if (!name.isEmpty()) {
                if (value.isValid())
                    s.setValue(name, value);
                else
                    s.remove(name);
            }
        }
        CSettingsStore store(m_path);
        QCOMPARE(store.ID3SaveType(), id3);
        QCOMPARE(store.QuickLoad(), quick);
        if (usable) {
            QCOMPARE(store.SaveType(), 0);
            QCOMPARE(store.ColorValue(CSettingsStore::TitleBackground), 0x101112u);
            QCOMPARE(store.RecentFiles(), QStringList { "/r.mp3" });
            if (name == "DefaultFolder")
                QCOMPARE(store.DefaultFolder(), value.toString());
            else
                QCOMPARE(store.DefaultFolder(), QString("/data/out"));
            // The colour is expected to be the stored text cut to 32 bits, so "-1" gives
            // 0xFFFFFFFF, and "4294967295" gives the same value.
            if (name == "GridLineColor")
                QCOMPARE(store.ColorValue(CSettingsStore::GridLine),
                         static_cast<uint32_t>(value.toString().toLongLong()));
        } else {
            // When the set is not usable, every value falls back to scheme 0 and the recent list
            // comes back empty.
            ExpectSchemeZeroDefaults(store);
            QVERIFY(store.RecentFiles().isEmpty());
        }
    }

    // With entries 0, 1 and 3 stored, reading stops at the missing 2, and saving writes back only
    // 0 and 1, so entry 3 is removed from the file.
    void recentListStopsAtFirstGap()
    {
        {
            QSettings s(m_path, QSettings::IniFormat);
            WriteGoodValues(s);
            s.setValue("Recent List/0", "/zero.mp3");
            s.setValue("Recent List/1", "/one.mp3");
            s.setValue("Recent List/3", "/three.mp3");
        }
        {
            CSettingsStore store(m_path);
            QCOMPARE(store.RecentFiles(), (QStringList { "/zero.mp3", "/one.mp3" }));
        }
        QSettings s(m_path, QSettings::IniFormat);
        s.beginGroup("Recent List");
        QCOMPARE(s.childKeys(), (QStringList { "0", "1" }));
    }

    // The list holds ten files at most and drops its oldest entry first; adding a file already in
    // the list moves it to the end, and paths that differ only in letter case count as two files.
    void addRecentFile_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("expected");

        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QString("/f%1.mp3").arg(i);
        QTest::newRow("eleventh drops oldest") << ten << "/new.mp3" << (ten.mid(1) << "/new.mp3");
        QTest::newRow("existing moves to end")
            << QStringList { "/a", "/b", "/c" } << "/a" << QStringList { "/b", "/c", "/a" };
        QStringList movedLast = ten;
        movedLast.removeAll("/f3.mp3");
        movedLast << "/f3.mp3";
        QTest::newRow("existing in full list") << ten << "/f3.mp3" << movedLast;
        QTest::newRow("case distinct")
            << QStringList { "c:/a.mp3" } << "C:/a.mp3" << QStringList { "c:/a.mp3", "C:/a.mp3" };
        QTest::newRow("empty list") << QStringList {} << "/x" << QStringList { "/x" };
    }

    void addRecentFile()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, added);
        QFETCH(QStringList, expected);
        CSettingsStore store(m_path);
        for (const QString &p : start)
            store.AddRecentFile(p);
        store.AddRecentFile(added);
        QCOMPARE(store.RecentFiles(), expected);
    }

    // Two schemes exist; any index outside 0 to 1 gets a fixed placeholder name and, when applied,
    // changes nothing.
    void colourSchemes()
    {
        CSettingsStore store(m_path);
        QCOMPARE(CSettingsStore::ColorSchemeCount(), 2);
        QCOMPARE(CSettingsStore::ColorSchemeName(0), QString("默认"));
        QCOMPARE(CSettingsStore::ColorSchemeName(1), QString("红"));
        QCOMPARE(CSettingsStore::ColorSchemeName(2), QString("<无效>"));
        QCOMPARE(CSettingsStore::ColorSchemeName(-1), QString("<无效>"));

        // The background is set to a colour away from black first, so the check below shows that
        // scheme 1 overwrites it.
        store.SetBackgroundColor(QColor(9, 9, 9));
        store.ApplyColorScheme(1);
        QCOMPARE(store.BackgroundColor(), QColor(0, 0, 0));
        QCOMPARE(store.CutPointerColor(), QColor(10, 200, 10));
        QCOMPARE(store.SelectedLineColor(), QColor(249, 181, 70));
        QCOMPARE(store.GridLineColor(), QColor(117, 38, 0));
        QCOMPARE(store.FrameLineColor(), QColor(249, 81, 0));
        QCOMPARE(store.TitleBackgroundColor(), QColor(50, 50, 50));
        QCOMPARE(store.PositionTextColor(), QColor(255, 150, 100));

        // Indices 2 and -1 leave the colours that scheme 1 set.
        store.ApplyColorScheme(2);
        store.ApplyColorScheme(-1);
        QCOMPARE(store.CutPointerColor(), QColor(10, 200, 10));
        store.ApplyColorScheme(0);
        // Scheme 0 restores its grid colour, 0x266F43 unpacked with red in the lowest byte.
        QCOMPARE(store.GridLineColor(), QColor(67, 111, 38));
    }

    void unwritableFileKeepsValuesInMemory()
    {
        // A plain file named missing blocks the folder chain, so the settings file can never be
        // created.
        const QString path = m_dir->filePath("missing/sub/dir/Quorvel.conf");
        QFile blocker(m_dir->filePath("missing"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        CSettingsStore store(path);
        ExpectSchemeZeroDefaults(store);
        store.SetSaveType(0);
        // Save fails without throwing, and the value set in memory still reads back.
        store.Save();
        QCOMPARE(store.SaveType(), 0);
        QVERIFY(!QFile::exists(path));
    }

    // Save writes at once, so a second store on the same path sees the change while the first one
    // still exists.
    void explicitSaveWritesBeforeDestruction()
    {
        CSettingsStore store(m_path);
        store.SetQuickLoad(true);
        store.Save();
        CSettingsStore other(m_path);
        QCOMPARE(other.QuickLoad(), true);
    }

private:
    // Replaced in init, so each test gets a new folder and the previous one is deleted with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Only a core application is created, since the store needs no widgets.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
