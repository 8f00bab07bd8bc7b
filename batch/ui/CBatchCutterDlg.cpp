// SPDX-License-Identifier: GPL-3.0-or-later
#include "CBatchCutterDlg.h"

#include "BatchTexts.h"
#include "CAboutPictureDlg.h"
#include "CBatchSettings.h"
#include "CCutRangePage.h"
#include "CDesktopSettings.h"
#include "CDialogUnits.h"
#include "CDonationDlg.h"
#include "CHelpWindow.h"
#include "CInstallPaths.h"
#include "CMergePage.h"
#include "CPageSink.h"
#include "CPageTabCtrl.h"
#include "CSplitByTimePage.h"
#include "CSplitBySizePage.h"
#include "CTamsorPicture.h"
#include "CWelcomeDlg.h"
#include "resource.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QPushButton>
#include <QUrl>

CBatchCutterDlg::CBatchCutterDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::number(IDD_BATCHCUTTER_DIALOG));
    setWindowTitle(QStringLiteral("Batch Quorvel(Dravonel)"));
    setWindowIcon(CTamsorPicture::ProgramIcon());
    // The default size is the template's; the window may grow from there.
    // The template's 454 x 350 units and a row below the tabs for the frame-accurate check box.
    m_defaultSize = CDialogUnits::Size(454, 364);
    setMinimumSize(m_defaultSize);
    resize(m_defaultSize);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_settings = std::make_unique<CBatchSettings>();

    m_tabs = new CPageTabCtrl(this);
    CDialogUnits::Place(m_tabs, IDC_MAIN_TAB, 7, 7, 391, 336);
    m_cutRange = new CCutRangePage;
    m_splitBySize = new CSplitBySizePage;
    m_splitByTime = new CSplitByTimePage;
    m_merge = new CMergePage;
    m_tabs->AddPage(QStringLiteral("  按帧数切割"), IDD_CUT_RANGE_PAGE, m_cutRange);
    m_tabs->AddPage(QStringLiteral("  按大小切割"), IDD_SPLIT_BY_SIZE_PAGE, m_splitBySize);
    m_tabs->AddPage(QStringLiteral("  按时间切割"), IDD_SPLIT_BY_TIME_PAGE, m_splitByTime);
    m_tabs->AddPage(QStringLiteral("  合并文件"), IDD_MERGE_PAGE, m_merge);
    m_tabs->CreatePages();
    m_cutRange->SetSettings(m_settings.get());
    m_splitBySize->SetSettings(m_settings.get());
    // The size page's megabytes per part come back as they were left.
    if (auto *megabytes = m_splitBySize->findChild<QSpinBox *>(QString::number(IDC_SIZE_SPIN)))
        m_settings->BindValue(megabytes, QStringLiteral("MegabytesPerPart"));
    m_splitByTime->SetSettings(m_settings.get());
    m_merge->SetSettings(m_settings.get());
    connect(m_tabs, &QTabWidget::currentChanged, this, &CBatchCutterDlg::OnPageChanged);

    // On: cut, split by time and merge work on whole frames; off: the proportional engine.
    m_frameAccurate = new QCheckBox(QStringLiteral("按帧精确切割"), this);
    CDialogUnits::Place(m_frameAccurate, IDC_MAIN_FRAME_ACCURATE, 9, 347, 200, 12);
    m_frameAccurate->setChecked(m_settings->FrameAccurate());
    OnFrameAccurate(m_frameAccurate->isChecked());
    connect(m_frameAccurate, &QCheckBox::toggled, this, &CBatchCutterDlg::OnFrameAccurate);

    const auto button = [this](const QString &text, int id, int y) {
        auto *b = new QPushButton(text, this);
        CDialogUnits::Place(b, id, 408, y, 39, 14);
        b->setAutoDefault(false);
        return b;
    };
    connect(button(QStringLiteral("捐助"), IDC_MAIN_DONATE, 233), &QPushButton::clicked, this,
            &CBatchCutterDlg::OnDonate);
    connect(button(QStringLiteral("帮助"), IDC_MAIN_HELP, 260), &QPushButton::clicked, this,
            &CBatchCutterDlg::OnHelp);
    // F1 opens the help from anywhere in the window, as in Quorvel.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &CBatchCutterDlg::OnHelp);
    connect(button(QStringLiteral("关于"), IDC_MAIN_ABOUT, 287), &QPushButton::clicked, this,
            &CBatchCutterDlg::OnAbout);
    connect(button(QStringLiteral("退出"), IDC_MAIN_EXIT, 314), &QPushButton::clicked, this,
            &CBatchCutterDlg::OnExit);

    // The finishing options, each of which gives the plain behaviour when off.
    QPushButton *options = button(QString::fromUtf8(BatchTexts::Options), IDC_MAIN_OPTIONS, 206);
    auto *menu = new QMenu(options);
    const auto option = [this, menu](const char *text, bool (CBatchSettings::*get)() const,
                                     void (CBatchSettings::*set)(bool)) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        a->setCheckable(true);
        a->setChecked((m_settings.get()->*get)());
        connect(a, &QAction::toggled, this, [this, set](bool on) { (m_settings.get()->*set)(on); });
    };
    option(BatchTexts::OptionAskReplace, &CBatchSettings::AskBeforeReplace, &CBatchSettings::SetAskBeforeReplace);
    option(BatchTexts::OptionRememberFolders, &CBatchSettings::RememberFolders, &CBatchSettings::SetRememberFolders);
    option(BatchTexts::OptionReportDetails, &CBatchSettings::ReportDetails, &CBatchSettings::SetReportDetails);
    options->setMenu(menu);

    // Desktops here have no system menu to append to: the About item is the dialog's context
    // menu (a right click on the dialog's background).
    m_aboutAction = new QAction(QStringLiteral("关于 Tamsor(&A)..."), this);
    m_aboutAction->setObjectName(QString::number(IDM_ABOUTBOX));
    connect(m_aboutAction, &QAction::triggered, this, &CBatchCutterDlg::OnAbout);
    addAction(m_aboutAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    OnPageChanged(0);
}

CBatchCutterDlg::~CBatchCutterDlg() = default;

bool CBatchCutterDlg::HoldsFiles() const
{
    for (QWidget *page : { static_cast<QWidget *>(m_splitBySize), static_cast<QWidget *>(m_splitByTime),
                           static_cast<QWidget *>(m_merge) }) {
        const auto *list = page->findChild<QTreeWidget *>(QString::number(IDC_FILE_LIST));
        if (list && list->topLevelItemCount() > 0)
            return true;
    }
    return false;
}

bool CBatchCutterDlg::MayClose()
{
    if (!HoldsFiles() || CPageSink::Busy())
        return true;
    const auto answer = QMessageBox::question(this, QString::fromUtf8(BatchTexts::ProgramName),
                                              QString::fromUtf8(BatchTexts::ExitQuestion));
    return answer == QMessageBox::Yes;
}

void CBatchCutterDlg::keyPressEvent(QKeyEvent *event)
{
    // Esc would drop the lists at once: ask first when they hold files.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && HoldsFiles()
        && !CPageSink::Busy()) {
        event->accept();
        if (MayClose())
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBatchCutterDlg::closeEvent(QCloseEvent *event)
{
    // The title bar's close button asks as Esc does; a running job keeps the window (reject).
    if (isVisible() && !MayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CBatchCutterDlg::reject()
{
    if (CPageSink::Busy())
        return;
    QDialog::reject();
}

void CBatchCutterDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (!m_anchorsSet) {
        // Controls stand where the constructor put them until the first resize: the tabs grow,
        // the buttons beside them keep to the lower right, controls below them keep to the bottom.
        m_anchorsSet = true;
        const QRect tabs = m_tabs->geometry();
        for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w == m_tabs)
                m_anchors.Add(w, CResizeAnchors::GrowW | CResizeAnchors::GrowH);
            else if (w->geometry().left() >= tabs.right())
                m_anchors.Add(w, CResizeAnchors::MoveX | CResizeAnchors::MoveY);
            else if (w->geometry().top() >= tabs.bottom())
                m_anchors.Add(w, CResizeAnchors::MoveY);
        }
    }
    const QSize growth(std::max(0, width() - m_defaultSize.width()), std::max(0, height() - m_defaultSize.height()));
    m_anchors.Apply(growth);
    m_cutRange->Grow(growth);
    m_splitBySize->Grow(growth);
    m_splitByTime->Grow(growth);
    m_merge->Grow(growth);
}

bool CBatchCutterDlg::ShowWelcome()
{
    CWelcomeDlg welcome(this);
    // The main dialog is not on screen yet: centre the picture on the screen instead.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        welcome.move(screen->availableGeometry().center() - welcome.rect().center());
    welcome.exec();
    return !welcome.ExitChosen();
}

QString CBatchCutterDlg::HelpFile()
{
    // "tamsor-help" beside the program in the build; share/tamsor/help of an installed copy.
    QString folder = CInstallPaths::DataFolder(QStringLiteral("tamsor"), QStringLiteral("help"),
                                               QStringLiteral("tamsor-help"), QStringLiteral("index.html"));
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tamsor-help"));
    return QDir(folder).filePath(QStringLiteral("index.html"));
}

void CBatchCutterDlg::OnPageChanged(int index)
{
    // Enter presses the default button of the page shown.
    QPushButton *button = nullptr;
    switch (index) {
    case 0:
        button = m_cutRange->DefaultButton();
        break;
    case 1:
        button = m_splitBySize->DefaultButton();
        break;
    case 2:
        button = m_splitByTime->DefaultButton();
        break;
    case 3:
        button = m_merge->DefaultButton();
        break;
    default:
        break;
    }
    if (button)
        button->setDefault(true);
}

void CBatchCutterDlg::OnFrameAccurate(bool on)
{
    m_settings->SetFrameAccurate(on);
    m_cutRange->SetFrameAccurate(on);
    m_splitBySize->SetFrameAccurate(on);
    m_splitByTime->SetFrameAccurate(on);
    m_merge->SetFrameAccurate(on);
}

void CBatchCutterDlg::OnDonate()
{
    CDonationDlg(this).exec();
}

void CBatchCutterDlg::OnHelp()
{
    const QString file = HelpFile();
    if (!QFileInfo::exists(file)) {
        const QString text = QStringLiteral("找不到帮助文件:\n%1").arg(file);
        CPageSink::Show(this, { text.toStdString(), BatchTexts::CaptionError, BatchIcon::Error, false });
        return;
    }
    if (CDesktopSettings(QStringLiteral("Belmora Software"), QStringLiteral("Tamsor")).HelpWindow()) {
        CHelpWindow::ShowHelp(this, file);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        const QString text = QStringLiteral("无法用浏览器打开帮助文件:\n%1").arg(file);
        CPageSink::Show(this, { text.toStdString(), BatchTexts::CaptionError, BatchIcon::Error, false });
    }
}

void CBatchCutterDlg::OnAbout()
{
    CAboutPictureDlg(this).exec();
}

void CBatchCutterDlg::OnExit()
{
    // Close the main dialog first, then thank the user.
    accept();
    CDonationDlg(this).exec();
}
