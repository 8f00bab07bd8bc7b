// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's commands on the cut point list: inserting, adding (one point or equal
// parts), clearing, editing, the ".ptl" file, CUE and label files in and out with the piece
// titles they carry, the silence search, and undo and redo of every change (a snapshot of the
// list before and after each user action). No command lets in a point that would make a piece
// without audio frames (CCutPointRules): a single point is refused with a note in the status
// bar, a loaded list loses such points and says how many, and a change made in the panel
// (a double click, a drag) that makes one is taken back. It also knows whether the list has
// changed since it was last saved or loaded, and asks before it is dropped. It owns the
// history, the piece texts and the rules of the open file; the list belongs to the waveform
// panel, everything else to the host window.
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "CCutPointHistory.h"
#include "CCutPointRules.h"
#include "SaveJob.h"

class CCutPointHost;
class CWavePanel;

class CCutPointCommands final : public QObject {
    Q_OBJECT
public:
    // Asks for a file name: to write (`save`) or to read, with a filter such as
    // "CUE 文件(*.cue)" and a default suffix; empty when the user cancels.
    using FileChooser =
        std::function<QString(bool save, const QString &filter, const QString &suffix)>;

    CCutPointCommands(CCutPointHost &host, QObject *parent);

    // Replaces the host's file chooser (tests answer it directly).
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // Runs one of the commands of this class; false when `id` is none of them.
    bool Run(int id);

    // Around every main-window command: changes of the list from BeginCommand(id) to the
    // matching EndCommand() are one step, named after the command. Calls may nest.
    void BeginCommand(int id);
    void EndCommand();

    // Another file is open: the history and the piece texts are forgotten, the rules follow
    // the new file, and its (empty) list counts as saved.
    void FileChanged();

    // The list differs from the one last saved to or loaded from a file.
    bool IsModified() const;
    // Before the list is dropped (quitting, closing, opening another file): when it was
    // modified, asks "保存 / 不保存 / 取消". True when the caller may go on: nothing to save,
    // saved, or not to be saved; false for 取消 or a save that was cancelled or failed.
    bool ConfirmDiscard();
    // Writes the list to a ".ptl" file the user chooses; true once it is written.
    bool SavePointFile();

    void Undo();
    void Redo();
    // Reads the CUE sheet `path` for the open file: its cut points replace the list as one step,
    // its titles and performers become the pieces' texts, its warnings are shown in one message.
    // A sheet that gives no cut point changes nothing and says why.
    void ImportCueFile(const QString &path);
    void ImportLabelFile(const QString &path);
    // Reads the ".ptl" file `path` for the open file, asking whether its points replace the
    // list or are added to it.
    void LoadPointFileFrom(const QString &path);

    const CCutPointHistory &History() const { return m_history; }
    const CCutPointHistory::Titles &Titles() const { return m_titles; }
    const CCutPointRules &Rules() const { return m_rules; }
    // Gives each segment of the save wizard (in list order) its piece's texts as its tag image;
    // segments without texts keep theirs.
    void FillTags(std::vector<SegmentRecord> &segments) const;

    // Step names of the changes made in the panel and by the commands.
    static QString UndoText(const QString &step);
    static QString RedoText(const QString &step);

private:
    CWavePanel *Panel() const;
    CCutPointHistory::State Current() const;
    // Records the change since the last recorded state as the step `name`.
    void Commit(const QString &name);
    // Puts `state` in place (undo, redo) without recording it.
    void Apply(const CCutPointHistory::State &state);
    // Takes back a change that left a point making an empty piece, with a note; true if so.
    bool TakeBackFault();
    void UpdateActions();
    void OnPanelChanged();
    QString StepName(int id) const;

    void InsertAtCursor();
    void AddPoints();
    void ClearPoints();
    void EditPoints();
    void LoadPointFile();
    void ImportCue();
    void ExportCue();
    void ImportLabels();
    void ExportLabels();
    void FindSilence();
    void Import(const QString &path, bool cue);
    // Puts `points` (ascending, allowed) in place of the list and repaints; the caller records.
    void SetPoints(const std::vector<int> &points);
    // The list's cuts inside the file (ascending, without duplicates or frame 0) and the
    // pieces they make, for writing CUE and label files.
    void ExportPieces(std::vector<int> &cuts, std::vector<CCutPointImport::Piece> &pieces) const;
    bool Write(const QString &path, const QByteArray &bytes);
    QString Choose(bool save, const QString &filter, const QString &suffix);
    void ShowError(const QString &text);
    void ShowStatus(const QString &text);

    CCutPointHost &m_host;
    CCutPointHistory m_history;
    CCutPointHistory::State m_recorded; // the state after the last recorded step
    CCutPointHistory::Titles m_titles;
    CCutPointRules m_rules;
    std::vector<int> m_saved; // the list as last saved or loaded
    FileChooser m_chooser;
    int m_depth = 0;
    int m_commandId = 0;
};
