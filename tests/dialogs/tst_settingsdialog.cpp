// SPDX-License-Identifier: GPL-3.0-or-later
// The settings sheet on its real widgets: radio and enabling rules, the folder edit, colour
// schemes, the colour chooser, and what OK writes into the store.
#include "CColorButton.h"
#include "CIntegerCheck.h"
#include "CSettingsDlg.h"
#include "CSettingsGeneralPage.h"
#include "CSettingsLayoutPage.h"
#include "CSettingsStore.h"
#include "ModalHelper.h"
#include "resource.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// Tests CSettingsDlg against a CSettingsStore whose file sits in a temporary folder that init
// makes anew, along with the standalone integer parser and colour button. Most tests first
// register a WhenModal handler and then call CSettingsDlg::Run, which blocks in the dialog's modal
// loop while the handler edits controls found by resource id and clicks OK or cancels. The test
// then checks Run's result, the redraw callback count and the store, and sometimes rereads the
// file from disk. A few tests show the dialog without Run and drive it directly.
class TestSettingsDialog final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void integerParse_data();
    void integerParse();
    void colorButtonPaintsInsetSwatch();

    void radioEnabling_data();
    void radioEnabling();
    void radioClickRevertsTypedFolder_data();
    void radioClickRevertsTypedFolder();
    void browsePicksFolder();
    void browseDefaultsToFolderDialog();

    void commitFolder_data();
    void commitFolder();
    void commitChoices();
    void exactCutsBoxIsStored();
    void tagAndNameChoicesAreStored();
    void layoutNeverShownKeepsColors();
    void schemeLoadedThenCancelStays();
    void schemeLoadAnsweredNoChangesNothing();
    void colorChangeRedrawsAndIsStored();

private:
    // The same path the store is created with in init, so a second store or QSettings opened on it
    // shows what was written to disk.
    QString StorePath() const { return m_dir->filePath(QStringLiteral("quorvel.ini")); }
    static void ClickOk(QDialog *dialog);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_store;
};

void TestSettingsDialog::initTestCase()
{
    // Qt's own file and colour dialogs, which a test can drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestSettingsDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<CSettingsStore>(StorePath());
    // A folder that exists, with both save types at 0, gives every test the same starting choices.
    m_store->SetDefaultFolder(m_dir->path());
    m_store->SetSaveType(0);
    m_store->SetID3SaveType(0);
}

void TestSettingsDialog::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

void TestSettingsDialog::ClickOk(QDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(box);
    box->button(QDialogButtonBox::Ok)->click();
}

// Clicks a radio button on its label, where a user's click lands.
static void ClickLabel(QAbstractButton *button)
{
    // Clicks at x 8 at mid height. QTest::mouseClick sends a press and a release, so the button's
    // clicked signal fires as it would for a user, unlike setChecked.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void TestSettingsDialog::integerParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "1234" << true << 1234;
    QTest::newRow("negative") << "-15" << true << -15;
    QTest::newRow("plus and spaces") << "  +7 " << true << 7;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int; the value is
    // INT_MIN.
    QTest::newRow("lowest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("highest") << "2147483647" << true << 2147483647;
    // One past the int maximum must be refused rather than wrapped.
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("trailing text") << "12abc" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
    QTest::newRow("inner space") << "1 2" << false << 0;
    // Only ASCII digits count; full-width digits are refused even though Unicode classes them as
    // digits.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << false << 0;
}

void TestSettingsDialog::integerParse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto parsed = CIntegerCheck::Parse(text);
    // has_value separates accepted from refused text; the value is compared only when the text is
    // accepted.
    QCOMPARE(parsed.has_value(), ok);
    if (ok)
        QCOMPARE(*parsed, value);
}

void TestSettingsDialog::colorButtonPaintsInsetSwatch()
{
    CColorButton button;
    button.resize(60, 30);
    button.SetColorValue(0x0AC80A); // (10, 200, 10)
    QCOMPARE(button.Color(), QColor(10, 200, 10));
    const QImage image = button.grab().toImage();
    const QColor swatch(10, 200, 10);
    // The 60 by 30 button draws a swatch inset 6 pixels on each side, covering x 6 to 53 and y 6
    // to 23. Its corners are checked here and the pixels just outside below.
    QCOMPARE(image.pixelColor(6, 6), swatch);
    QCOMPARE(image.pixelColor(53, 23), swatch);
    QCOMPARE(image.pixelColor(30, 15), swatch);
    QVERIFY(image.pixelColor(5, 5) != swatch);
    QVERIFY(image.pixelColor(54, 24) != swatch);
    // (30, 2) lies in the top margin at mid width.
    QVERIFY(image.pixelColor(30, 2) != swatch);
}

void TestSettingsDialog::radioEnabling_data()
{
    QTest::addColumn<int>("saveType");
    QTest::addColumn<int>("id3SaveType");
    // 0 stands for no checked radio in that group, and is compared against the five radio ids in
    // the test body.
    QTest::addColumn<int>("checkedSave"); // 0 none
    QTest::addColumn<int>("checkedId3"); // 0 none
    QTest::addColumn<bool>("folderEnabled");
    // Save type 0 checks the fixed-folder radio and enables the folder controls; ID3 type 1 checks
    // the copy radio.
    QTest::newRow("fixed folder") << 0 << 1 << IDC_SET_FIXED_FOLDER << IDC_SET_ID3_COPY << true;
    // Save type 1 asks every time, so the folder controls are disabled; ID3 type 2 checks the none
    // radio.
    QTest::newRow("ask every time") << 1 << 2 << IDC_SET_ASK_FOLDER << IDC_SET_ID3_NONE << false;
    // Unknown values check no radio; the folder controls keep their first state.
    QTest::newRow("unknown values") << 5 << 7 << 0 << 0 << true;
}

void TestSettingsDialog::radioEnabling()
{
    QFETCH(int, saveType);
    QFETCH(int, id3SaveType);
    QFETCH(int, checkedSave);
    QFETCH(int, checkedId3);
    QFETCH(bool, folderEnabled);
    m_store->SetSaveType(saveType);
    m_store->SetID3SaveType(id3SaveType);
    CSettingsDlg dialog(*m_store);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Each of the five radios must be checked exactly when its id is one of the expected ones, so
    // an extra checked radio fails as well.
    for (int id : { IDC_SET_FIXED_FOLDER, IDC_SET_ASK_FOLDER, IDC_SET_ID3_ASK, IDC_SET_ID3_COPY,
                    IDC_SET_ID3_NONE })
        QCOMPARE(Control<QRadioButton>(&dialog, id)->isChecked(),
                 id == checkedSave || id == checkedId3);
    for (int id : { IDC_SET_FOLDER_LABEL, IDC_SET_FOLDER, IDC_SET_BROWSE })
        QCOMPARE(Control<QWidget>(&dialog, id)->isEnabled(), folderEnabled);

    // Clicking a save choice switches the folder controls with it.
    ClickLabel(Control<QRadioButton>(&dialog, IDC_SET_ASK_FOLDER));
    QVERIFY(Control<QRadioButton>(&dialog, IDC_SET_ASK_FOLDER)->isChecked());
    for (int id : { IDC_SET_FOLDER_LABEL, IDC_SET_FOLDER, IDC_SET_BROWSE })
        QVERIFY(!Control<QWidget>(&dialog, id)->isEnabled());
    ClickLabel(Control<QRadioButton>(&dialog, IDC_SET_FIXED_FOLDER));
    for (int id : { IDC_SET_FOLDER_LABEL, IDC_SET_FOLDER, IDC_SET_BROWSE })
        QVERIFY(Control<QWidget>(&dialog, id)->isEnabled());
    // After the clicks the page reports type 0 from the checked radio, also for the row that
    // opened with the unknown value 5.
    QCOMPARE(dialog.GeneralPage()->Values().saveType, 0);
}

void TestSettingsDialog::radioClickRevertsTypedFolder_data()
{
    QTest::addColumn<int>("radio");
    // leaveTabFirst switches to the second page and back before the radio click.
    QTest::addColumn<bool>("leaveTabFirst");
    QTest::newRow("1006") << IDC_SET_ASK_FOLDER << false;
    QTest::newRow("1007") << IDC_SET_FIXED_FOLDER << false;
    // Leaving the page keeps the typed text, so a later click shows it.
    QTest::newRow("1007 after leaving the page") << IDC_SET_FIXED_FOLDER << true;
}

void TestSettingsDialog::radioClickRevertsTypedFolder()
{
    QFETCH(int, radio);
    QFETCH(bool, leaveTabFirst);
    CSettingsDlg dialog(*m_store);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *edit = Control<QLineEdit>(&dialog, IDC_SET_FOLDER);
    QCOMPARE(edit->text(), m_dir->path());

    // selectAll makes the typed keys replace the whole text rather than append to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("/typed/folder"));
    QCOMPARE(edit->text(), QStringLiteral("/typed/folder"));
    if (leaveTabFirst) {
        dialog.Tabs()->setCurrentIndex(1);
        dialog.Tabs()->setCurrentIndex(0);
    }
    ClickLabel(Control<QRadioButton>(&dialog, radio));
    // Without the tab switch the click restores the store's folder; after the switch, the typed
    // text is what the click restores.
    QCOMPARE(edit->text(), leaveTabFirst ? QStringLiteral("/typed/folder") : m_dir->path());
}

void TestSettingsDialog::browsePicksFolder()
{
    const QString picked = m_dir->filePath(QStringLiteral("picked"));
    CSettingsDlg dialog(*m_store);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The chooser answers at once, so the test does not depend on a file dialog's model.
    QStringList startedAt;
    QWidget *owner = nullptr;
    QString answer = picked;
    // The injected chooser records its start folder and parent, then returns answer, which the
    // test changes between the two clicks.
    dialog.GeneralPage()->SetFolderChooser([&](QWidget *parent, const QString &start) {
        startedAt << start;
        owner = parent;
        return answer;
    });
    QTest::mouseClick(Control<QPushButton>(&dialog, IDC_SET_BROWSE), Qt::LeftButton);
    QCOMPARE(startedAt, QStringList { m_dir->path() });
    // The chooser is parented to the general page, not to the dialog.
    QCOMPARE(owner, static_cast<QWidget *>(dialog.GeneralPage()));
    QCOMPARE(Control<QLineEdit>(&dialog, IDC_SET_FOLDER)->text(), picked);
    QCOMPARE(dialog.GeneralPage()->Values().folder, picked);

    // A cancelled chooser changes nothing; the next one starts at the picked folder.
    answer.clear();
    QTest::mouseClick(Control<QPushButton>(&dialog, IDC_SET_BROWSE), Qt::LeftButton);
    // The second call starts at the picked folder, so the chooser starts from the current edit
    // text and not from the store, which still holds the old folder.
    QCOMPARE(startedAt, (QStringList { m_dir->path(), picked }));
    QCOMPARE(Control<QLineEdit>(&dialog, IDC_SET_FOLDER)->text(), picked);
    QCOMPARE(dialog.GeneralPage()->Values().folder, picked);
}

void TestSettingsDialog::browseDefaultsToFolderDialog()
{
    // Without an injected chooser the button opens Qt's folder dialog at the current folder.
    // Rejecting it needs no loaded directory model.
    QObject scope;
    CSettingsDlg dialog(*m_store);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QString shownDirectory;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // Registered before the click because the button opens the folder dialog modally, and the
    // click returns only after the handler rejects it.
    auto seen = WhenModal<QFileDialog>(&scope, [&](QFileDialog *chooser) {
        shownDirectory = chooser->directory().absolutePath();
        mode = chooser->fileMode();
        chooser->reject();
    });
    QTest::mouseClick(Control<QPushButton>(&dialog, IDC_SET_BROWSE), Qt::LeftButton);
    QVERIFY(*seen);
    // Both sides go through absolutePath, so any path normalisation by the dialog does not matter.
    QCOMPARE(shownDirectory, QDir(m_dir->path()).absolutePath());
    QCOMPARE(mode, QFileDialog::Directory);
    QCOMPARE(Control<QLineEdit>(&dialog, IDC_SET_FOLDER)->text(), m_dir->path());
}

void TestSettingsDialog::commitFolder_data()
{
    QTest::addColumn<int>("saveType");
    QTest::addColumn<QString>("folder"); // relative to the temporary folder; "" = a missing one
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("message");
    QTest::addColumn<int>("storedSaveType");
    QTest::newRow("existing folder, type 0") << 0 << "sub" << true << false << 0;
    QTest::newRow("existing folder, type 1") << 1 << "sub" << true << false << 1;
    // With type 0, a missing folder is refused with an error, and the store falls back to type 1
    // and keeps its old folder.
    QTest::newRow("missing folder, type 0") << 0 << "" << false << true << 1;
    // With type 1, the same folder is refused silently and the type stays 1.
    QTest::newRow("missing folder, type 1") << 1 << "" << false << false << 1;
    // An existing regular file is refused like a missing folder.
    QTest::newRow("a file is no folder, type 0") << 0 << "file.txt" << false << true << 1;
}

void TestSettingsDialog::commitFolder()
{
    QFETCH(int, saveType);
    QFETCH(QString, folder);
    QFETCH(bool, accepted);
    QFETCH(bool, message);
    QFETCH(int, storedSaveType);
    QObject scope;
    // Created for every row, so "sub" is an existing folder and "file.txt" an existing file.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("sub")));
    QFile file(m_dir->filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString typed = folder.isEmpty() ? m_dir->filePath(QStringLiteral("missing/folder"))
                                           : m_dir->filePath(folder);
    m_store->SetSaveType(saveType);
    const QString oldFolder = m_store->DefaultFolder();

    int redraws = 0;
    WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
        auto *edit = Control<QLineEdit>(dialog, IDC_SET_FOLDER);
        edit->setText(typed);
        ClickOk(dialog);
    });
    // Answered with OK if the error box appears; in rows without a message the box never shows,
    // which its shown field records.
    auto box = AnswerMessageBox(&scope, QMessageBox::Ok);
    // Run returns true in every row, even when the folder is refused, and calls the redraw
    // callback once.
    QVERIFY(CSettingsDlg::Run(*m_store, nullptr, [&] { ++redraws; }));

    QCOMPARE(box->shown, message);
    if (message) {
        QCOMPARE(box->title, QStringLiteral("错误"));
        QCOMPARE(box->text, QStringLiteral("您输入的文件夹无效，请检查并重试！"));
        QCOMPARE(box->icon, QMessageBox::Critical);
    }
    QCOMPARE(m_store->SaveType(), storedSaveType);
    QCOMPARE(m_store->DefaultFolder(), accepted ? typed : oldFolder);
    QCOMPARE(redraws, 1);
    // The store was saved at once.
    CSettingsStore reread(StorePath());
    QCOMPARE(reread.SaveType(), storedSaveType);
    QCOMPARE(reread.DefaultFolder(), accepted ? typed : oldFolder);
}

void TestSettingsDialog::commitChoices()
{
    QObject scope;
    WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
        Control<QRadioButton>(dialog, IDC_SET_ID3_NONE)->click();
        Control<QCheckBox>(dialog, IDC_SET_QUICK_LOAD)->click();
        ClickOk(dialog);
    });
    QVERIFY(CSettingsDlg::Run(*m_store, nullptr, {}));
    // The none radio is stored as ID3 type 2, matching the radio rows above.
    QCOMPARE(m_store->ID3SaveType(), 2);
    QVERIFY(m_store->QuickLoad());
    // OK with an untouched folder edit keeps the default folder.
    QCOMPARE(m_store->DefaultFolder(), m_dir->path());

    // Cancel takes nothing over.
    WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
        Control<QRadioButton>(dialog, IDC_SET_ID3_ASK)->click();
        dialog->reject();
    });
    // Run returns false on reject, and the click on the ask radio is not taken over.
    QVERIFY(!CSettingsDlg::Run(*m_store, nullptr, {}));
    QCOMPARE(m_store->ID3SaveType(), 2);
}

// The box "精确无缝切割（推荐）" on the first page shows the store's value, which is on for a new
// store; OK stores the change and the next dialog shows it again.
void TestSettingsDialog::exactCutsBoxIsStored()
{
    QVERIFY(m_store->ExactCuts());
    QObject scope;
    // Two passes: the first starts checked and turns the box off; the second shows that stored off
    // state and turns it back on.
    for (const bool expected : {true, false}) {
        WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
            // Found by object name, so the test does not depend on the box's place in the layout.
            auto *box = dialog->findChild<QCheckBox *>(CSettingsGeneralPage::ExactCutsName());
            QVERIFY(box);
            QCOMPARE(box->text(), QString("精确无缝切割（推荐）"));
            QCOMPARE(box->isChecked(), expected);
            QVERIFY(box->isVisibleTo(dialog));
            box->click();
            ClickOk(dialog);
        });
        QVERIFY(CSettingsDlg::Run(*m_store, nullptr, {}));
        QCOMPARE(m_store->ExactCuts(), !expected);
        // The store is saved explicitly before a new store reads the file back.
        m_store->Save();
        QCOMPARE(CSettingsStore(StorePath()).ExactCuts(), !expected);
    }
}

// The ID3v2 version, "保留源文件的其他标签" and the naming style show the store's values (ID3v2.3,
// on, library names for a new store); choices survive a redraw of the page and OK stores them.
void TestSettingsDialog::tagAndNameChoicesAreStored()
{
    QObject scope;
    WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
        auto *version = dialog->findChild<QComboBox *>(CSettingsGeneralPage::Id3v2VersionName());
        auto *keep = dialog->findChild<QCheckBox *>(CSettingsGeneralPage::KeepSourceFramesName());
        auto *names = dialog->findChild<QComboBox *>(CSettingsGeneralPage::NameStyleName());
        QVERIFY(version && keep && names);
        // These are data values: 3 and 4 are the ID3v2 versions, and 0 and 1 are the naming
        // styles.
        QCOMPARE(version->currentData().toInt(), 3);
        QVERIFY(keep->isChecked());
        QCOMPARE(keep->text(), QString("保留源文件的其他标签"));
        QCOMPARE(names->currentData().toInt(), 0);
        QCOMPARE(names->itemText(1), QString("原始编号样式"));
        // With QUORVEL_SCREENSHOTS=<folder> the page as it opens is saved there.
        const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (!shots.isEmpty())
            dialog->grab().save(shots + QStringLiteral("/dialogs-settings-general.png"));
        version->setFocus();
        // Down on a focused combo box selects the next item, here moving the version from 3 to 4
        // and the style from 0 to 1.
        QTest::keyClick(version, Qt::Key_Down); // ID3v2.4
        keep->click();
        names->setFocus();
        QTest::keyClick(names, Qt::Key_Down);
        // A click on a save type redraws the page: the choices stay.
        Control<QRadioButton>(dialog, IDC_SET_ASK_FOLDER)->click();
        QCOMPARE(version->currentData().toInt(), 4);
        QCOMPARE(names->currentData().toInt(), 1);
        ClickOk(dialog);
    });
    QVERIFY(CSettingsDlg::Run(*m_store, nullptr, {}));
    QCOMPARE(m_store->Id3v2Version(), 4);
    // One click turned the keep box off from its checked start.
    QCOMPARE(m_store->KeepSourceFrames(), false);
    QCOMPARE(m_store->NameStyle(), 1);
}

void TestSettingsDialog::layoutNeverShownKeepsColors()
{
    QObject scope;
    // Scheme 1 followed by a custom background gives colours that match no scheme, so a reset to
    // any scheme would show up.
    m_store->ApplyColorScheme(1);
    m_store->SetColorValue(CSettingsStore::Background, 0x123456);
    uint32_t before[CSettingsStore::ColorRoleCount];
    for (int i = 0; i < CSettingsStore::ColorRoleCount; ++i)
        before[i] = m_store->ColorValue(static_cast<CSettingsStore::ColorRole>(i));

    // Starts true, so a handler that never ran fails the check below.
    bool loaded = true;
    WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
        // OK is clicked without ever opening the second page, which therefore stays unloaded.
        loaded = dialog->LayoutPage()->IsLoaded();
        ClickOk(dialog);
    });
    QVERIFY(CSettingsDlg::Run(*m_store, nullptr, {}));
    QVERIFY(!loaded);
    for (int i = 0; i < CSettingsStore::ColorRoleCount; ++i)
        QCOMPARE(m_store->ColorValue(static_cast<CSettingsStore::ColorRole>(i)), before[i]);
}

void TestSettingsDialog::schemeLoadedThenCancelStays()
{
    QObject scope;
    uint32_t shown = 0;
    std::shared_ptr<MessageRecord> box;
    WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
        dialog->Tabs()->setCurrentIndex(1);
        auto *cutPointer = Control<CColorButton>(dialog, IDC_SET_CUT_POINTER);
        // The cut pointer colour of a new store.
        QCOMPARE(cutPointer->ColorValue(), 0x3E3EFFu);
        auto *combo = Control<QComboBox>(dialog, IDC_SET_SCHEME);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("默认"));
        QCOMPARE(combo->itemText(1), QStringLiteral("红"));
        combo->setCurrentIndex(1);
        // Answered Yes before the load click, because that click opens the warning modally.
        box = AnswerMessageBox(&scope, QMessageBox::Yes);
        Control<QPushButton>(dialog, IDC_SET_LOAD_SCHEME)->click();
        // Read inside the handler: the button already shows scheme 1's cut pointer colour before
        // the dialog closes.
        shown = cutPointer->ColorValue();
        dialog->reject();
    });
    // Run returns false because the dialog was rejected.
    QVERIFY(!CSettingsDlg::Run(*m_store, nullptr, {}));
    QVERIFY(box && box->shown);
    QCOMPARE(box->title, QStringLiteral("警告"));
    QCOMPARE(box->text, QStringLiteral("默认颜色将被载入，确定继续？"));
    QCOMPARE(box->icon, QMessageBox::Warning);
    QCOMPARE(shown, 0x0AC80Au);
    // Cancel keeps the loaded scheme in the store, because loading a scheme writes to the store at
    // once, unlike a single colour change.
    QCOMPARE(m_store->ColorValue(CSettingsStore::CutPointer), 0x0AC80Au);
    QCOMPARE(m_store->ColorValue(CSettingsStore::PositionText), 0x6496FFu);
}

void TestSettingsDialog::schemeLoadAnsweredNoChangesNothing()
{
    QObject scope;
    CSettingsDlg dialog(*m_store);
    dialog.show();
    // Driven without Run, so the shown dialog stays open while the load button is clicked.
    dialog.Tabs()->setCurrentIndex(1);
    Control<QComboBox>(&dialog, IDC_SET_SCHEME)->setCurrentIndex(1);
    auto box = AnswerMessageBox(&scope, QMessageBox::No);
    QTest::mouseClick(Control<QPushButton>(&dialog, IDC_SET_LOAD_SCHEME), Qt::LeftButton);
    QVERIFY(box->shown);
    // Answering No leaves both the store and the button at the default cut pointer colour.
    QCOMPARE(m_store->ColorValue(CSettingsStore::CutPointer), 0x3E3EFFu);
    QCOMPARE(Control<CColorButton>(&dialog, IDC_SET_CUT_POINTER)->ColorValue(), 0x3E3EFFu);
}

void TestSettingsDialog::colorChangeRedrawsAndIsStored()
{
    QObject scope;
    const QColor chosen(0x20, 0x40, 0x80);
    QColor drawnWith;
    int redraws = 0;
    // Starts false and is replaced by the flag from the chooser handler, so the check after Run
    // fails if the chooser never appeared.
    auto picked = std::make_shared<bool>(false);
    WhenModal<CSettingsDlg>(&scope, [&](CSettingsDlg *dialog) {
        dialog->Tabs()->setCurrentIndex(1);
        auto *background = Control<CColorButton>(dialog, IDC_SET_BACKGROUND);
        picked = WhenModal<QColorDialog>(&scope, [&](QColorDialog *chooser) {
            // The chooser opens at the button's current colour, which is black for a new store.
            QCOMPARE(chooser->currentColor(), QColor(0, 0, 0));
            chooser->setCurrentColor(chosen);
            chooser->accept();
        });
        background->click();
        QCOMPARE(background->Color(), chosen);
        // The store changes only on OK.
        QCOMPARE(m_store->BackgroundColor(), QColor(0, 0, 0));
        ClickOk(dialog);
    });
    // The callback reads the store, so it sees the new colour only if OK committed it before the
    // redraw.
    QVERIFY(CSettingsDlg::Run(*m_store, nullptr, [&] {
        ++redraws;
        drawnWith = m_store->BackgroundColor();
    }));
    QVERIFY(*picked);
    QCOMPARE(redraws, 1);
    QCOMPARE(drawnWith, chosen);
    QSettings written(StorePath(), QSettings::IniFormat);
    // Red sits in the lowest byte, so (0x20, 0x40, 0x80) is written as 0x804020.
    QCOMPARE(written.value(QStringLiteral("BackgroundColor")).toLongLong(), 0x804020LL);
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
