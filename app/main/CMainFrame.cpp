// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMainFrame.h"

#include "CAboutDialog.h"
#include "CCommandTable.h"
#include "CDesktopSettings.h"
#include "CHandedFile.h"
#include "CHelpWindow.h"
#include "CInstallPaths.h"
#include "CLevelIndicator.h"
#include "CCutPointCommands.h"
#include "CLoadThread.h"
#include "CMP3InfoDlg.h"
#include "CMergerDlg.h"
#include "CMp3File.h"
#include "CProgressDialog.h"
#include "CSaveBlockDlg.h"
#include "CSaveWizard.h"
#include "CSettingsDlg.h"
#include "CSettingsStore.h"
#include "CToolBarEx.h"
#include "SaveJob.h"
#include "CWavExportController.h"
#include "CWaveCommands.h"
#include "CWavePanel.h"
#include "CWorkspaceView.h"
#include "FileAccess.h"
#include "resource.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <utility>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>

namespace {

// The maker's web site (string 130).
const char kWebAddress[] = "https://quorvel.example.org/";

bool IsRecentId(int id)
{
    return id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST;
}

} // namespace

CMainFrame::CMainFrame(const QString &settingsFile, QWidget *parent)
    : QMainWindow(parent), m_settings(std::make_unique<CSettingsStore>(settingsFile))
{
    Q_INIT_RESOURCE(main);
    setObjectName(QString::number(IDR_MAINFRAME));
    setWindowTitle(CCommandTable::AppTitle());
    setWindowIcon(QIcon(QStringLiteral(":/main/icons/quorvel.png")));
    setAcceptDrops(true);
    resize(960, 640);

    m_view = new CWorkspaceView(m_settings.get(), this);
    setCentralWidget(m_view);
    setFocusProxy(m_view);

    CreateActions();
    CreateMenus();
    CreateToolBar();
    m_cutCommands = new CCutPointCommands(*this, this);
    CreateWaveCommands();
    statusBar()->setObjectName(QString::number(ID_VIEW_STATUS_BAR));
    // On the right, where the command prompts on the left never cover it.
    m_levelIndicator = new CLevelIndicator(
            [this](CLevelProgress &progress) {
                progress.Update(m_file ? m_file->BackgroundLevels() : nullptr);
            },
            statusBar());
    statusBar()->addPermanentWidget(m_levelIndicator);

    // Context-menu items and the play/stop buttons of the panels are main-window commands.
    connect(WavePanel(), &CWavePanel::CommandRequested, this, [this](int id) { OnCommand(id); });

    RebuildRecentMenu();
    UpdateCommandUI();
    // Size, position and maximised state of the last session.
    if (!m_settings->WindowGeometry().isEmpty())
        restoreGeometry(m_settings->WindowGeometry());
}

CMainFrame::~CMainFrame()
{
    // A running load waits on this window at each step: keep serving it until it has ended.
    while (m_loader && !m_loader->Wait(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_loader.reset();
    StopPlaybackAndCloseDevice();
    DropCurrentFile();
    // The view holds pointers to the settings: it goes first, then the store saves itself.
    delete m_view;
    m_view = nullptr;
    m_settings.reset();
}

CWavePanel *CMainFrame::WavePanel() const
{
    return m_view ? m_view->WavePanel() : nullptr;
}

QAction *CMainFrame::Action(int id) const
{
    if (IsRecentId(id)) {
        for (QAction *action : m_recentMenu->actions()) {
            if (action->objectName() == QString::number(id))
                return action;
        }
        return nullptr;
    }
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QString CMainFrame::WebAddress()
{
    return QString::fromLatin1(kWebAddress);
}

QString CMainFrame::HelpFolder()
{
    return CInstallPaths::DataFolder(QStringLiteral("quorvel"), QStringLiteral("help"),
                                     QStringLiteral("help"), QStringLiteral("index.html"));
}

// ---- Building the window ----------------------------------------------------------------------

QAction *CMainFrame::AddAction(int id)
{
    const CommandInfo *info = CCommandTable::Find(id);
    auto *action = new QAction(QString::fromUtf8(info->menuText), this);
    action->setObjectName(QString::number(id));
    if (*info->shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(info->shortcut)));
    const QString prompt = CCommandTable::Prompt(id);
    action->setStatusTip(prompt);
    action->setWhatsThis(prompt);
    const QString tip = CCommandTable::ToolTip(id);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // Keys work whether or not the item is in a visible menu.
    addAction(action);
    m_actions[id] = action;
    return action;
}

void CMainFrame::CreateActions()
{
    for (const CommandInfo &info : CCommandTable::Commands())
        AddAction(info.id);
    Action(ID_VIEW_TOOLBAR)->setCheckable(true);
    Action(ID_VIEW_STATUS_BAR)->setCheckable(true);
}

void CMainFrame::CreateMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(Action(ID_FILE_OPEN_MP3));
    file->addAction(Action(ID_FILE_SAVE_SPLIT));
    file->addAction(Action(ID_SAVE_BLOCK));
    m_recentMenu = file->addMenu(QStringLiteral("最近打开文件(&R)"));
    file->addSeparator();
    for (int id : { ID_IMPORT_CUE, ID_EXPORT_CUE, ID_IMPORT_LABELS, ID_EXPORT_LABELS })
        file->addAction(Action(id));
    file->addSeparator();
    file->addAction(Action(ID_CONVERT_WAV));
    file->addAction(Action(ID_MERGE));
    file->addAction(Action(ID_MP3_INFO));
    file->addSeparator();
    file->addAction(Action(ID_PLAY));
    file->addAction(Action(ID_STOP));
    file->addAction(Action(ID_PLAY_OR_STOP));
    file->addAction(Action(ID_PLAY_SEGMENT));
    file->addAction(Action(ID_PRELISTEN_CUT));
    file->addSeparator();
    file->addAction(Action(ID_SETTINGS));
    file->addSeparator();
    file->addAction(Action(ID_APP_EXIT));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->addAction(Action(ID_EDIT_UNDO));
    edit->addAction(Action(ID_EDIT_REDO));

    QMenu *cut = menuBar()->addMenu(QStringLiteral("分割点(&C)"));
    cut->addAction(Action(ID_ADD_CUTPOINTS));
    cut->addAction(Action(ID_SET_CUTPOINT));
    cut->addAction(Action(ID_DELETE_AT_CURSOR));
    cut->addAction(Action(ID_CLEAR_CUTPOINTS));
    cut->addSeparator();
    cut->addAction(Action(ID_SAVE_CUTPOINTS));
    cut->addAction(Action(ID_LOAD_CUTPOINTS));
    cut->addSeparator();
    cut->addAction(Action(ID_EDIT_CUTPOINTS));
    cut->addSeparator();
    cut->addAction(Action(ID_FIND_SILENCE));

    QMenu *view = menuBar()->addMenu(QStringLiteral("查看(&V)"));
    view->addAction(Action(ID_VIEW_TOOLBAR));
    view->addAction(Action(ID_VIEW_STATUS_BAR));
    view->addSeparator();
    for (int id : { ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_FIT, ID_ZOOM_SEGMENT })
        view->addAction(Action(id));
    view->addSeparator();
    view->addAction(Action(ID_FOLLOW_PLAYBACK));
    view->addAction(Action(ID_GO_TO));
    QMenu *cursor = view->addMenu(QStringLiteral("移动光标(&M)"));
    for (int id = ID_CURSOR_PREV_FRAME; id <= ID_CURSOR_NEXT_CUTPOINT; ++id)
        cursor->addAction(Action(id));

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->addAction(Action(ID_HELP_INDEX));
    help->addSeparator();
    help->addAction(Action(ID_APP_ABOUT));
    help->addAction(Action(ID_VISIT_WEBSITE));
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new CToolBarEx(this);
    m_toolBar->setWindowTitle(QStringLiteral("工具栏"));
    m_toolBar->LoadDefaultPictures();
    for (int id : CCommandTable::ToolBarOrder())
        m_toolBar->addAction(Action(id));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // The toolbar can also be hidden from the tool area's own menu: keep the check mark true.
    connect(m_toolBar, &QToolBar::visibilityChanged, this, [this] {
        Action(ID_VIEW_TOOLBAR)->setChecked(!m_toolBar->isHidden());
    });
}

void CMainFrame::CreateWaveCommands()
{
    m_waveCommands = new CWaveCommands(WavePanel(), this);
    // Second keys: "=" beside "+" (no Shift needed), Insert beside Ctrl+X.
    Action(ID_ZOOM_IN)->setShortcuts({ QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal) });
    Action(ID_SET_CUTPOINT)->setShortcuts(
        { QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(Qt::Key_Insert) });
    QAction *follow = Action(ID_FOLLOW_PLAYBACK);
    follow->setCheckable(true);
    follow->setChecked(WavePanel()->FollowPlayback());
}

void CMainFrame::RebuildRecentMenu()
{
    m_recentMenu->clear();
    const QStringList recent = m_settings->RecentFiles();
    if (recent.isEmpty()) {
        m_recentMenu->addAction(QStringLiteral("(无)"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < recent.size() && ID_RECENT_FIRST + i <= ID_RECENT_LAST; ++i) {
        const int id = ID_RECENT_FIRST + i;
        QString text = recent.at(i);
        QAction *action = m_recentMenu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setObjectName(QString::number(id));
        action->setData(recent.at(i));
        // Queued: opening rebuilds this menu, which deletes the action being triggered.
        connect(action, &QAction::triggered, this, [this, id] {
            QTimer::singleShot(0, this, [this, id] { OnCommand(id); });
        });
    }
}

bool CMainFrame::HasFrames() const
{
    return m_file && m_file->Count() > 0;
}

void CMainFrame::UpdateCommandUI()
{
    const bool enable = HasFrames();
    for (const CommandInfo &info : CCommandTable::Commands()) {
        if (info.needsFile)
            Action(info.id)->setEnabled(enable);
    }
    Action(ID_VIEW_TOOLBAR)->setChecked(!m_toolBar->isHidden());
    Action(ID_VIEW_STATUS_BAR)->setChecked(!statusBar()->isHidden());
}

// ---- Commands -----------------------------------------------------------------------------------

bool CMainFrame::OnCommand(int id)
{
    if (id == ID_LOAD_FINISHED) {
        if (!m_loader)
            return false;
        OnLoadFinished(m_loader.get());
        return true;
    }
    QAction *action = Action(id);
    if (!action || !action->isEnabled())
        return false;
    if (IsRecentId(id)) {
        OnRecentFile(id);
        return true;
    }
    // Whatever the command changes in the cut point list is one undoable step.
    struct CommandStep {
        CCutPointCommands *commands;
        ~CommandStep() { commands->EndCommand(); }
    } step { m_cutCommands };
    m_cutCommands->BeginCommand(id);
    switch (id) {
    case ID_FILE_OPEN_MP3: OnOpen(); break;
    case ID_FILE_SAVE_SPLIT: OnSaveWizard(); break;
    case ID_SAVE_BLOCK: OnSaveBlock(); break;
    case ID_CONVERT_WAV: OnConvertWav(); break;
    case ID_MERGE: OnMerge(); break;
    case ID_MP3_INFO: OnMp3Info(); break;
    case ID_PLAY: OnPlay(); break;
    case ID_STOP: OnStop(); break;
    case ID_PLAY_OR_STOP: OnPlayOrStop(); break;
    case ID_SETTINGS: OnSettings(); break;
    case ID_APP_EXIT: close(); break;
    case ID_VIEW_TOOLBAR:
        m_toolBar->setVisible(m_toolBar->isHidden());
        UpdateCommandUI();
        break;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(statusBar()->isHidden());
        UpdateCommandUI();
        break;
    case ID_HELP_INDEX:
    case ID_HELP:
    case ID_DEFAULT_HELP: OnHelpIndex(); break;
    case ID_CONTEXT_HELP: OnContextHelp(); break;
    case ID_APP_ABOUT: OnAbout(); break;
    case ID_VISIT_WEBSITE: OnVisitWebSite(); break;
    case ID_FOLLOW_PLAYBACK:
        m_waveCommands->Run(id);
        Action(id)->setChecked(WavePanel()->FollowPlayback());
        break;
    default: return m_cutCommands->Run(id) || m_waveCommands->Run(id);
    }
    return true;
}

void CMainFrame::OnOpen()
{
    const QString path = AskFileName(false, QStringLiteral("MP3 音频文件(*.MP3)"), QStringLiteral("MP3"));
    if (!path.isEmpty())
        OpenMp3File(path);
    m_toolBar->update();
}

void CMainFrame::OnRecentFile(int id)
{
    QAction *action = Action(id);
    const QString path = action ? action->data().toString() : QString();
    if (!path.isEmpty() && QFileInfo::exists(path))
        OpenMp3File(path);
    else
        ShowError(QStringLiteral("文件不存在"));
}

// Commands whose dialogs are built elsewhere: they are wired here when those dialogs land.
void CMainFrame::OnSaveWizard()
{
    if (!m_file)
        return;
    const QString source = QFile::decodeName(QByteArray::fromStdString(m_file->FileName()));
    SaveJob job = SaveJob::Make(WavePanel()->CutPoints().Segments(m_file->Count()), m_file.get(),
                                source, SaveJob::ProposedFolder(m_settings->DefaultFolder(), source));
    m_cutCommands->FillTags(job.segments); // titles of an imported sheet
    job.TakeSettings(*m_settings); // exact cuts, names, ID3v2 tags
    CSaveWizard wizard(job, m_settings->ID3SaveType(), this);
    wizard.exec();
}
void CMainFrame::OnSaveBlock()
{
    if (!m_file)
        return;
    CSaveBlockDlg dialog(m_file.get(), WavePanel()->CutPoints().Blocks(m_file->Count()), this);
    dialog.SetExactCuts(m_settings->ExactCuts());
    dialog.SetTagOptions({m_settings->Id3v2Version(), m_settings->KeepSourceFrames()});
    dialog.exec();
}
void CMainFrame::OnConvertWav()
{
    // The export controller lives as a child of the main window from the first export on.
    auto *wav = findChild<CWavExportController *>();
    if (!wav)
        wav = new CWavExportController(this, [](QWidget *owner) { return new CProgressDialog(owner); });
    wav->SetGapless(m_settings->ExactCuts());
    wav->Run(m_file.get());
}
void CMainFrame::OnMerge()
{
    CMergerDlg dialog(this);
    dialog.SetExactCuts(m_settings->ExactCuts());
    dialog.SetTagOptions({m_settings->Id3v2Version(), m_settings->KeepSourceFrames()});
    dialog.exec();
}
void CMainFrame::OnMp3Info()
{
    CMP3InfoDlg dialog(m_file.get(), this);
    dialog.exec();
}
// Playback: from the cursor; Stop lets the queued buffers drain; Space toggles.
void CMainFrame::OnPlay()
{
    CWavePanel *panel = WavePanel();
    if (panel && m_file && !panel->IsPlaying())
        panel->Play();
}

void CMainFrame::OnStop()
{
    if (CWavePanel *panel = WavePanel())
        panel->Stop();
}

void CMainFrame::OnPlayOrStop()
{
    CWavePanel *panel = WavePanel();
    if (!panel || !m_file)
        return;
    if (panel->IsPlaying())
        panel->Stop();
    else
        panel->Play();
}
void CMainFrame::OnSettings()
{
    CSettingsDlg::Run(*m_settings, this, [this] { WavePanel()->RedrawWave(); });
    m_toolBar->update();
}

void CMainFrame::OnHelpIndex()
{
    QString folder = HelpFolder();
    if (folder.isEmpty())
        folder = CInstallPaths::InstalledFolder(QStringLiteral("quorvel"), QStringLiteral("help"));
    const bool inWindow = CDesktopSettings(QCoreApplication::organizationName(),
                                           QCoreApplication::applicationName()).HelpWindow();
    CHelpWindow::ShowHelp(this, folder + QStringLiteral("/index.html"), inWindow);
}

void CMainFrame::OnContextHelp()
{
    statusBar()->showMessage(CCommandTable::HelpModeText());
    QWhatsThis::enterWhatsThisMode();
    // The prompt stays while the mode lasts (it ends with a click or Esc).
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this, watch] {
        if (QWhatsThis::inWhatsThisMode())
            return;
        if (statusBar()->currentMessage() == CCommandTable::HelpModeText())
            statusBar()->clearMessage();
        watch->deleteLater();
    });
    watch->start(100);
}

void CMainFrame::OnAbout()
{
    CAboutDialog about(this);
    about.exec();
}

void CMainFrame::OnVisitWebSite()
{
    if (!QDesktopServices::openUrl(QUrl(WebAddress())))
        ShowError(QStringLiteral("无法打开浏览器访问：\n%1").arg(WebAddress()));
}

// ---- Opening and loading ------------------------------------------------------------------------

void CMainFrame::StopPlaybackAndCloseDevice()
{
    if (CWavePanel *panel = WavePanel()) {
        panel->Stop();
        panel->CloseDevice();
    }
}

void CMainFrame::DropCurrentFile()
{
    CWavePanel *panel = WavePanel();
    if (panel) {
        // The player reads the file: it goes before the file does.
        panel->SetPlayer(nullptr);
        m_view->SetFile(nullptr);
        panel->Reset();
        panel->RepaintNow();
    }
    m_file.reset();
    if (m_levelIndicator)
        m_levelIndicator->Restart();
}

void CMainFrame::OpenMp3File(const QString &path)
{
    // The window is disabled while a file loads; a second open must not start beside it.
    if (m_loading)
        return;
    // The cut points go with the file they were made for.
    if (!m_cutCommands->ConfirmDiscard())
        return;
    // The current file stays open until the new one has been read: a file that is refused
    // changes nothing but the message. Playback stops, as the window cannot be used meanwhile.
    if (CWavePanel *panel = WavePanel())
        panel->Stop();
    m_loader.reset();
    m_loadingPath = path;
    // The title names the file while it loads; a refusal puts the previous title back.
    m_titleBeforeLoad = windowTitle();
    setWindowTitle(QStringLiteral("[%1] - %2").arg(CCommandTable::AppTitle(), path));

    m_loader = std::make_unique<CLoadThread>(QFile::encodeName(path).toStdString(),
                                             m_settings->QuickLoad());
    CLoadThread *task = m_loader.get();
    task->SetBackgroundLevels(m_settings->BackgroundLevels());
    // The task waits at each of these steps until the window has acted, as the user sees them.
    connect(task, &CLoadThread::LoadingStarted, this, &CMainFrame::ShowLoadProgress,
            Qt::BlockingQueuedConnection);
    connect(task, &CLoadThread::ProgressText, this, [this](const QString &text) {
        if (m_progress) {
            m_progress->SetText(text);
            m_progress->repaint();
        }
    }, Qt::BlockingQueuedConnection);
    connect(task, &CLoadThread::ProgressRange, this, [this](int min, int max) {
        if (m_progress)
            m_progress->SetRange(min, max);
    }, Qt::BlockingQueuedConnection);
    // Positions come as fast as the window takes them; the task never waits for a repaint.
    connect(task, &CLoadThread::ProgressPosted, this, [this] {
        if (m_loader && m_progress)
            m_progress->SetPos(m_loader->TakeProgress());
    }, Qt::QueuedConnection);
    connect(task, &CLoadThread::LoadFinished, this, [this](CLoadThread *finished) {
        setEnabled(true);
        if (finished == m_loader.get())
            OnCommand(ID_LOAD_FINISHED);
    }, Qt::BlockingQueuedConnection);
    connect(task, &CLoadThread::LoadingEnded, this, &CMainFrame::HideLoadProgress,
            Qt::BlockingQueuedConnection);

    m_loading = true;
    if (task->Resume() < 0) {
        m_loading = false;
        m_loader.reset();
        setWindowTitle(m_titleBeforeLoad);
        ShowError(QStringLiteral("无法启动载入任务。"));
    }
}

void CMainFrame::OpenFromOutside(const QString &path)
{
    const CHandedFile::Kind kind = CHandedFile::KindOf(path);
    if (kind == CHandedFile::Kind::Audio) {
        OpenMp3File(path);
        return;
    }
    const QString audio = CHandedFile::AudioFor(path);
    const QString open = m_file ? QString::fromStdString(m_file->FileName()) : QString();
    if (!audio.isEmpty() && !CHandedFile::SameFile(audio, open)) {
        OpenMp3File(audio);
        // Read once the file has loaded; a load that did not start (a busy window, 取消 to the
        // unsaved points) reads nothing.
        if (m_loading) {
            m_handedPoints = path;
            m_handedAudio = audio;
        }
        return;
    }
    if (kind == CHandedFile::Kind::CueSheet)
        m_cutCommands->ImportCueFile(path);
    else
        m_cutCommands->LoadPointFileFrom(path);
}

void CMainFrame::ShowLoadProgress()
{
    setEnabled(false);
    delete m_progress;
    m_progress = new CProgressDialog(this);
    // "取消" stops the load; the file that is open stays as it is.
    m_progress->SetCancelable(true);
    connect(m_progress, &CProgressDialog::CancelRequested, this, [this] {
        if (m_loader)
            m_loader->Cancel();
    });
    m_progress->ShowNow();
}

void CMainFrame::OnLoadFinished(CLoadThread *task)
{
    std::unique_ptr<CMp3File> loaded = task->TakeFile();
    if (task->Cancelled()) {
        // Cancelled: nothing changes but the title, which named the file meanwhile.
        setWindowTitle(m_titleBeforeLoad);
        UpdateCommandUI();
        return;
    }
    if (!loaded || loaded->Count() == 0) {
        // Refused: the window keeps its file, title, cut points and recent list.
        m_refusal = RefusalText(m_loadingPath, loaded ? loaded->OpenError() : 0);
        if (loaded && !loaded->Refusal().empty()) // another format, such as a WAV file
            m_refusal = QStringLiteral("无法打开文件：\n%1\n原因：%2")
                            .arg(QDir::toNativeSeparators(m_loadingPath),
                                 QString::fromStdString(loaded->Refusal()));
        setWindowTitle(m_titleBeforeLoad);
        UpdateCommandUI();
        return;
    }
    StopPlaybackAndCloseDevice();
    DropCurrentFile();
    m_file = std::move(loaded);
    m_view->SetFile(m_file.get());
    m_levelIndicator->Restart();
    m_cutCommands->FileChanged();
    m_settings->AddRecentFile(m_loadingPath);
    RebuildRecentMenu();
    UpdateCommandUI();
}

QString CMainFrame::RefusalText(const QString &path, int openError)
{
    const QString name = QDir::toNativeSeparators(path);
    if (openError != 0) {
        return QStringLiteral("无法打开文件：\n%1\n原因：%2")
            .arg(name, QString::fromStdString(FileAccess::ErrorText(openError)));
    }
    return QStringLiteral("文件中没有找到 MP3 音频帧：\n%1").arg(name);
}

void CMainFrame::HideLoadProgress()
{
    delete m_progress;
    m_progress = nullptr;
    m_loading = false;
    UpdateCommandUI();
    if (!m_refusal.isEmpty()) {
        // Told after the task has been released, so that it ends while the box is open.
        const QString text = m_refusal;
        m_refusal.clear();
        QTimer::singleShot(0, this, [this, text] { ShowError(text); });
    }
    // Points handed over with the file are read when that file is now the open one.
    const QString points = std::exchange(m_handedPoints, QString());
    const QString audio = std::exchange(m_handedAudio, QString());
    if (!points.isEmpty() && m_file &&
        CHandedFile::SameFile(QString::fromStdString(m_file->FileName()), audio))
        QTimer::singleShot(0, this, [this, points] { OpenFromOutside(points); });
    emit FileLoaded();
}

// ---- Window events ------------------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Answered after the drop has ended, so that no box stays open inside the drag.
    QTimer::singleShot(0, this, [this, urls] {
        if (urls.size() > 1) {
            ShowError(QStringLiteral("请只从资源管理器拖曳一个文件！"));
            return;
        }
        const QString path = urls.value(0).toLocalFile();
        if (path.isEmpty())
            return;
        if (!QFileInfo::exists(path)) {
            ShowError(QStringLiteral("文件不存在"));
            return;
        }
        OpenFromOutside(path);
    });
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // A load or a WAV export cannot be cancelled; the window closes once it has ended.
    const auto *wav = findChild<CWavExportController *>();
    if (m_loading || (wav && wav->IsBusy())) {
        event->ignore();
        return;
    }
    if (!m_cutCommands->ConfirmDiscard()) {
        event->ignore();
        return;
    }
    StopPlaybackAndCloseDevice();
    m_settings->SetWindowGeometry(saveGeometry());
    QMainWindow::closeEvent(event);
}

// ---- Helpers ------------------------------------------------------------------------------------

QString CMainFrame::AskFileName(bool save, const QString &filter, const QString &suffix)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(suffix);
    if (!m_nativeDialogs)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

void CMainFrame::ShowStatus(const QString &text)
{
    statusBar()->showMessage(text);
}

void CMainFrame::ShowError(const QString &text)
{
    QMessageBox::critical(this, QStringLiteral("错误"), text);
}
