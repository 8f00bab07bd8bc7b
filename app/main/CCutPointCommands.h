#pragma once
// The main window's commands on the cut point list as a whole: undo and redo of every change
// (a snapshot of the list before and after each user action), CUE and label files in and out
// with the piece titles they carry, and the silence search. It owns the history and the piece
// texts; the list itself belongs to the waveform panel.
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "CCutPointHistory.h"
#include "SaveJob.h"

class CMainFrame;
class CWavePanel;

class CCutPointCommands final : public QObject {
    Q_OBJECT
public:
    // Asks for a file name: to write (`save`) or to read, with a filter such as
    // "CUE 文件(*.cue)" and a default suffix; empty when the user cancels.
    using FileChooser =
        std::function<QString(bool save, const QString &filter, const QString &suffix)>;

    explicit CCutPointCommands(CMainFrame *frame);

    // Replaces the file dialog (tests answer it directly).
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // Runs one of the commands of this class (undo, redo, CUE, labels, silence); false when `id`
    // is none of them.
    bool Run(int id);

    // Around every main-window command: changes of the list from BeginCommand(id) to the
    // matching EndCommand() are one step, named after the command. Calls may nest.
    void BeginCommand(int id);
    void EndCommand();

    // Another file is open: the history and the piece texts are forgotten.
    void FileChanged();

    void Undo();
    void Redo();
    // Reads the CUE sheet `path` for the open file: its cut points replace the list as one step,
    // its titles and performers become the pieces' texts, its warnings are shown in one message.
    void ImportCueFile(const QString &path);
    void ImportLabelFile(const QString &path);

    const CCutPointHistory &History() const { return m_history; }
    const CCutPointHistory::Titles &Titles() const { return m_titles; }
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
    void UpdateActions();
    void OnPanelChanged();
    QString StepName(int id) const;

    void ImportCue();
    void ExportCue();
    void ImportLabels();
    void ExportLabels();
    void FindSilence();
    void Import(const QString &path, bool cue);
    // The list's cuts inside the file (ascending, without duplicates or frame 0) and the
    // pieces they make, for writing CUE and label files.
    void ExportPieces(std::vector<int> &cuts, std::vector<CCutPointImport::Piece> &pieces) const;
    bool Write(const QString &path, const QByteArray &bytes);
    QString Choose(bool save, const QString &filter, const QString &suffix);
    void ShowError(const QString &text);

    CMainFrame *m_frame;
    CCutPointHistory m_history;
    CCutPointHistory::State m_recorded; // the state after the last recorded step
    CCutPointHistory::Titles m_titles;
    FileChooser m_chooser;
    int m_depth = 0;
    int m_commandId = 0;
};
