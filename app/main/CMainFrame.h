// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window of Quorvel: menus, keys, toolbar and status bar, the client view, opening a file
// (dialog, recent list, drop) through the loading task, and every command by its number. It owns
// the current file, the settings store, the loading task and the view; the cut point list and the
// player belong to the view's waveform panel, the dialogs to the commands that show them. The
// status bar notes while the open file's levels are still measured in the background. It serves
// the cut point commands through CCutPointHost and asks them before the list is dropped.
#include "CCutPointHost.h"

#include <QMainWindow>
#include <QString>

#include <map>
#include <memory>

class CCutPointCommands;
class CLevelIndicator;
class CLoadThread;
class CMp3File;
class CProgressDialog;
class CSettingsStore;
class CToolBarEx;
class CWaveCommands;
class CWavePanel;
class CWorkspaceView;
class QAction;
class QMenu;

class CMainFrame final : public QMainWindow, public CCutPointHost {
    Q_OBJECT
public:
    // `settingsFile`: see CSettingsStore (empty = the user's own settings).
    explicit CMainFrame(const QString &settingsFile = QString(), QWidget *parent = nullptr);
    ~CMainFrame() override;

    // Starts loading `path`, named in the title meanwhile. Once it has frames it replaces the
    // current file (recent list, view from frame 0); a file without frames or one that cannot
    // be opened is refused with a message, and a load cancelled in the progress window ends
    // without one; both leave the window as it was. Cut points changed since they were last
    // saved are asked about first (保存 / 不保存 / 取消); 取消 opens nothing.
    void OpenMp3File(const QString &path);
    // A file handed over from outside (file manager, command line, a drop). An MP3 file opens;
    // a ".ptl" file or CUE sheet first opens the MP3 file it belongs to when that exists and is
    // not the open one, then its points are read for the open file.
    void OpenFromOutside(const QString &path);
    // The message for a refused file: why it could not be opened (`openError`, FileAccess
    // codes), or that it holds no MP3 frames.
    static QString RefusalText(const QString &path, int openError);
    // Rebuilds the submenu "最近打开文件(&R)" from the settings' recent list.
    void RebuildRecentMenu();
    // Runs the command `id` (menu, key, toolbar, recent entry or 32779). False when the command
    // is unknown or disabled.
    bool OnCommand(int id);

    // CCutPointHost
    QWidget *HostWindow() override { return this; }
    CMp3File *CurrentFile() const override { return m_file.get(); }
    CSettingsStore *Settings() const override { return m_settings.get(); }
    CWavePanel *WavePanel() const override;
    // The action of command `id` (objectName = its number), or none.
    QAction *Action(int id) const override;
    // The file dialog (Qt's own after SetNativeDialogs(false)).
    QString AskFileName(bool save, const QString &filter, const QString &suffix) override;
    void ShowStatus(const QString &text) override;

    CWorkspaceView *View() const { return m_view; }
    CToolBarEx *ToolBar() const { return m_toolBar; }
    // Undo/redo, CUE and label files and the silence search of the cut point list.
    CCutPointCommands *CutPointCommands() const { return m_cutCommands; }
    CLoadThread *Loader() const { return m_loader.get(); }
    // True from the start of a load until the task has handed the file over.
    bool IsLoading() const { return m_loading; }
    QMenu *RecentMenu() const { return m_recentMenu; }
    // The progress window while a load runs, else none.
    CProgressDialog *LoadProgress() const { return m_progress; }
    // The status bar's note "正在测量波形电平… N%" (hidden while no measurement runs).
    CLevelIndicator *LevelIndicator() const { return m_levelIndicator; }

    // Address opened by "访问我们的网站" (string 130).
    static QString WebAddress();
    // The folder of the help pages: "help" beside the executable, else the installed copy.
    static QString HelpFolder();
    // Tests use Qt's own file dialogs, which a timer can answer; the program uses the desktop's.
    void SetNativeDialogs(bool on) { m_nativeDialogs = on; }

    // Commands whose dialogs live elsewhere; each is the one place its command is carried out.
    void OnSaveWizard();
    void OnSaveBlock();
    void OnConvertWav();
    void OnMerge();
    void OnMp3Info();
    void OnPlay();
    void OnStop();
    void OnPlayOrStop();
    void OnSettings();

Q_SIGNALS:
    // A load has ended (after command 32779): the view shows the new file, or the file was
    // refused and its message is on its way, or the load was cancelled.
    void FileLoaded();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateWaveCommands();
    void UpdateCommandUI();
    QAction *AddAction(int id);
    bool HasFrames() const;

    void OnOpen();
    void OnRecentFile(int id);
    void OnLoadFinished(CLoadThread *task);
    void OnHelpIndex();
    void OnContextHelp();
    void OnAbout();
    void OnVisitWebSite();

    // Stops playback and closes the sound device before the file it reads goes away.
    void StopPlaybackAndCloseDevice();
    // Drops the current file: the view forgets it first, then it is deleted.
    void DropCurrentFile();
    void ShowLoadProgress();
    void HideLoadProgress();
    void ShowError(const QString &text);

    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CMp3File> m_file;
    std::unique_ptr<CLoadThread> m_loader;
    CWorkspaceView *m_view = nullptr;
    CToolBarEx *m_toolBar = nullptr;
    CCutPointCommands *m_cutCommands = nullptr;
    CWaveCommands *m_waveCommands = nullptr;
    QMenu *m_recentMenu = nullptr;
    CProgressDialog *m_progress = nullptr;
    CLevelIndicator *m_levelIndicator = nullptr;
    std::map<int, QAction *> m_actions;
    bool m_loading = false;
    QString m_loadingPath; // the file being loaded, as the user named it
    QString m_titleBeforeLoad;
    QString m_refusal; // message for the file just refused, shown once the load has ended
    QString m_handedPoints; // a handed ".ptl" file or CUE sheet read once m_handedAudio is open
    QString m_handedAudio;
    bool m_nativeDialogs = true;
};
