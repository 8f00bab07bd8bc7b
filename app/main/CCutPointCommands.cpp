// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCutPointCommands.h"

#include "CAddCutPointDlg.h"
#include "CAddListDlg.h"
#include "CCueWriter.h"
#include "CCutPointHost.h"
#include "CFrameGrid.h"
#include "CLabelFile.h"
#include "CMp3File.h"
#include "CPointEditorDlg.h"
#include "CSegmentTag.h"
#include "CSettingsStore.h"
#include "CSilenceDlg.h"
#include "CWavePanel.h"
#include "resource.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

// File dialog filters use Qt's "description(*.ext);;..." form. They are kept as UTF-8 bytes and
// turned into QString with fromUtf8 where they are used.
const char kCueFilter[] = "CUE 文件(*.cue);;全部文件(*.*)";
const char kLabelFilter[] = "标签文件(*.txt);;全部文件(*.*)";
const char kPointFilter[] = "分割点列表文件(*.ptl);;全部文件(*.*)";

// Name of a change made in the panel (mouse, context menu, keys), told by what it did.
QString PanelStepName(const std::vector<int> &before, const std::vector<int> &after)
{
    // The step is classed by the change in size alone. Example: 3 points becoming 4 is an insert;
    // 3 becoming 2 or fewer is a delete; any same-size change counts as a drag; growing by two or
    // more falls through to the generic "修改分割点".
    if (after.size() == before.size() + 1)
        return QStringLiteral("插入分割点");
    if (after.size() < before.size())
        return QStringLiteral("删除分割点");
    if (after.size() == before.size())
        return QStringLiteral("拖动分割点");
    return QStringLiteral("修改分割点");
}

// "text；more" when there is more to say.
QString Joined(const QString &text, const QString &more)
{
    // The full-width "；" joins the two parts. Example: "已载入；2 个被丢弃" when more is non-empty, or
    // just the first text when it is empty.
    return more.isEmpty() ? text : QStringLiteral("%1；%2").arg(text, more);
}

} // namespace

CCutPointCommands::CCutPointCommands(CCutPointHost &host, QObject *parent)
    : QObject(parent), m_host(host)
{
    // Without a panel at construction, no change signal is connected here.
    if (CWavePanel *panel = Panel())
        connect(panel, &CWavePanel::CutPointsChanged, this, &CCutPointCommands::OnPanelChanged);
    // m_recorded is the baseline each step is diffed and recorded from. m_saved is the list last
    // written to or read from a point file, so IsModified() starts out false.
    m_recorded = Current();
    m_saved = m_recorded.points;
    UpdateActions();
}

QString CCutPointCommands::UndoText(const QString &step)
{
    // Example: the step "插入分割点" gives "撤销 插入分割点"; an empty step name gives plain "撤销".
    return step.isEmpty() ? QStringLiteral("撤销") : QStringLiteral("撤销 %1").arg(step);
}

QString CCutPointCommands::RedoText(const QString &step)
{
    return step.isEmpty() ? QStringLiteral("重做") : QStringLiteral("重做 %1").arg(step);
}

CWavePanel *CCutPointCommands::Panel() const
{
    return m_host.WavePanel();
}

CCutPointHistory::State CCutPointCommands::Current() const
{
    const CWavePanel *panel = Panel();
    // This is a snapshot of the panel's points plus the current piece titles. With no panel, the
    // points are empty but the titles are kept.
    return { panel ? panel->CutPoints().Points() : std::vector<int>(), m_titles };
}

bool CCutPointCommands::Run(int id)
{
    // The return value is false only for ids handled elsewhere, so the caller can route those on.
    switch (id) {
    case ID_SET_CUTPOINT: InsertAtCursor(); break;
    case ID_ADD_CUTPOINTS: AddPoints(); break;
    case ID_CLEAR_CUTPOINTS: ClearPoints(); break;
    case ID_EDIT_CUTPOINTS: EditPoints(); break;
    case ID_SAVE_CUTPOINTS: SavePointFile(); break;
    case ID_LOAD_CUTPOINTS: LoadPointFile(); break;
    case ID_EDIT_UNDO: Undo(); break;
    case ID_EDIT_REDO: Redo(); break;
    case ID_IMPORT_CUE: ImportCue(); break;
    case ID_EXPORT_CUE: ExportCue(); break;
    case ID_IMPORT_LABELS: ImportLabels(); break;
    case ID_EXPORT_LABELS: ExportLabels(); break;
    case ID_FIND_SILENCE: FindSilence(); break;
    default: return false;
    }
    return true;
}

// ---- Recording ----------------------------------------------------------------------------------

void CCutPointCommands::BeginCommand(int id)
{
    // Commands may nest; only the outermost BeginCommand records the id. Example: Begin(A),
    // Begin(B), End, End gives one step named after A, committed at the second End.
    if (m_depth++ == 0)
        m_commandId = id;
}

void CCutPointCommands::EndCommand()
{
    // An EndCommand with no open command is ignored, and inner Ends only lower the depth.
    if (m_depth == 0 || --m_depth > 0)
        return;
    // If the list now breaks a rule, TakeBackFault restores the last recorded state and no step is
    // recorded. Otherwise the whole command becomes one history step.
    if (!TakeBackFault()) {
        // Clearing the list starts the pieces without texts too (undo brings them back).
        if (m_commandId == ID_CLEAR_CUTPOINTS && Current().points.empty())
            m_titles.clear();
        Commit(StepName(m_commandId));
    }
    m_commandId = 0;
}

QString CCutPointCommands::StepName(int id) const
{
    switch (id) {
    case ID_ADD_CUTPOINTS: {
        // One point typed, or the file divided into equal parts.
        const size_t now = Current().points.size();
        // Example: 4 recorded points becoming 5 is a single typed point. Becoming 8, or fewer
        // after a clearing split, is named as equal parts.
        return now == m_recorded.points.size() + 1 ? QStringLiteral("增加分割点")
                                                   : QStringLiteral("平均分割");
    }
    case ID_SET_CUTPOINT: return QStringLiteral("插入分割点");
    case ID_CLEAR_CUTPOINTS: return QStringLiteral("清除全部分割点");
    case ID_LOAD_CUTPOINTS: return QStringLiteral("载入分割点");
    case ID_EDIT_CUTPOINTS: return QStringLiteral("编辑分割点");
    // Ids without a name of their own are classed by how the list size changed.
    default: return PanelStepName(m_recorded.points, Current().points);
    }
}

// Panel changes made outside any command become a step at once. A change that breaks a rule is
// reverted instead of recorded.
void CCutPointCommands::OnPanelChanged()
{
    // Inside a command the change is part of that command's step.
    if (m_depth == 0 && !TakeBackFault())
        Commit(PanelStepName(m_recorded.points, Current().points));
}

bool CCutPointCommands::TakeBackFault()
{
    const CWavePanel *panel = Panel();
    if (!panel)
        return false;
    int frame = -1;
    // FindFault checks the whole list and sets frame to the offending point, which goes into the
    // status message.
    const CCutPointRules::Verdict verdict = m_rules.FindFault(panel->CutPoints().Points(), &frame);
    if (verdict == CCutPointRules::Verdict::Allowed)
        return false;
    // Restores both the points and the titles of the last recorded state, so the broken change
    // leaves no trace in the history.
    Apply(m_recorded);
    ShowStatus(CCutPointRules::Message(verdict, frame));
    return true;
}

void CCutPointCommands::Commit(const QString &name)
{
    // Titles are keyed by each piece's start frame. FollowMove carries them over to the moved
    // points before the after-state is taken, so that snapshot holds titles under the new frames.
    m_titles = CCutPointHistory::FollowMove(m_recorded.points, Current().points, m_titles);
    const CCutPointHistory::State after = Current();
    m_history.Record(name, m_recorded, after);
    // Advancing the baseline makes the next step diff against this one rather than an older state.
    m_recorded = after;
    UpdateActions();
}

void CCutPointCommands::Apply(const CCutPointHistory::State &state)
{
    CWavePanel *panel = Panel();
    if (!panel)
        return;
    // Apply sets m_recorded to the applied state, so undo and redo line up with the baseline and
    // do not look like a new change.
    panel->CutPoints().Assign(state.points);
    m_titles = state.titles;
    m_recorded = state;
    panel->RepaintNow();
    UpdateActions();
}

void CCutPointCommands::Undo()
{
    // Undo returns null when there is nothing to undo, and then the list stays as it is.
    if (const CCutPointHistory::State *state = m_history.Undo())
        Apply(*state);
}

void CCutPointCommands::Redo()
{
    if (const CCutPointHistory::State *state = m_history.Redo())
        Apply(*state);
}

void CCutPointCommands::FileChanged()
{
    // A new file starts with empty history and titles, and its current list counts as saved.
    m_history.Clear();
    m_titles.clear();
    m_recorded = Current();
    m_saved = m_recorded.points;
    const CMp3File *file = m_host.CurrentFile();
    if (file) {
        // The rules are bounded by the file's first and end audio frames. Without a file,
        // default-constructed rules are used.
        const auto [first, end] = SaveJob::AudioFrames(*file);
        m_rules = CCutPointRules(first, end);
    } else {
        m_rules = CCutPointRules();
    }
    UpdateActions();
}

void CCutPointCommands::UpdateActions()
{
    // A host may lack either action; whichever exists is updated.
    if (QAction *undo = m_host.Action(ID_EDIT_UNDO)) {
        undo->setText(UndoText(m_history.UndoName()));
        undo->setEnabled(m_history.CanUndo());
    }
    if (QAction *redo = m_host.Action(ID_EDIT_REDO)) {
        redo->setText(RedoText(m_history.RedoName()));
        redo->setEnabled(m_history.CanRedo());
    }
}

// ---- Unsaved changes ---------------------------------------------------------------------------

bool CCutPointCommands::IsModified() const
{
    // Only points are compared, so changing titles alone does not count as unsaved.
    return Current().points != m_saved;
}

bool CCutPointCommands::ConfirmDiscard()
{
    if (!IsModified())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("保存分割点"),
                    QStringLiteral("分割点已经修改，尚未保存到文件。\n要保存分割点吗？"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    m_host.HostWindow());
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Save returns SavePointFile's result, so cancelling the file chooser or a failed write stops
    // the discard. Escape or closing the box maps to Cancel and returns false.
    switch (box.exec()) {
    case QMessageBox::Save: return SavePointFile();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

// ---- Editing the list ----------------------------------------------------------------------------

void CCutPointCommands::SetPoints(const std::vector<int> &points)
{
    // The caller must have checked that the panel exists; this dereferences it directly.
    CWavePanel *panel = Panel();
    panel->CutPoints().Assign(points);
    panel->RepaintNow();
}

void CCutPointCommands::InsertAtCursor()
{
    CWavePanel *panel = Panel();
    if (!panel)
        return;
    const int frame = panel->CursorFrame();
    // Example: if the rules refuse the cursor frame, only a status message appears and the list
    // stays untouched.
    const CCutPointRules::Verdict verdict = m_rules.Check(panel->CutPoints().Points(), frame);
    if (verdict != CCutPointRules::Verdict::Allowed) {
        ShowStatus(CCutPointRules::Message(verdict, frame));
        return;
    }
    panel->InsertCutPoint(frame);
    panel->RepaintNow();
}

void CCutPointCommands::AddPoints()
{
    CMp3File *file = m_host.CurrentFile();
    CWavePanel *panel = Panel();
    if (!panel)
        return;
    CAddCutPointDlg dialog(file, m_host.HostWindow());
    // The dialog is preloaded with the accept times kept in the settings.
    dialog.SetAcceptTimes(m_host.Settings()->AddDialogTimes());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A typed frame goes in rounded to a multiple of 5, a typed time as the frame holding it;
    // equal parts clear first when asked.
    QString refusal;
    // ApplyTo returns false when the list is full. A non-empty refusal means the rules turned some
    // point away. Without a file the frame count passed is 0.
    if (!dialog.Request().ApplyTo(panel->CutPoints(), file ? file->Count() : 0, m_rules, &refusal))
        ShowError(CCutPointList::FullMessage());
    else if (!refusal.isEmpty())
        ShowStatus(refusal);
    panel->RepaintNow();
}

void CCutPointCommands::ClearPoints()
{
    CWavePanel *panel = Panel();
    if (!panel)
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("警告"),
                    QStringLiteral("您确定清除全部的分割点？"), QMessageBox::Yes | QMessageBox::No,
                    m_host.HostWindow());
    // No, or closing the box, leaves the list as it is.
    if (box.exec() != QMessageBox::Yes)
        return;
    panel->ClearCutPoints();
    panel->RepaintNow();
}

void CCutPointCommands::EditPoints()
{
    // The editor changes the panel's list in place (it only deletes points); a file without
    // frames gets no list.
    CWavePanel *panel = Panel();
    CMp3File *file = m_host.CurrentFile();
    if (!panel)
        return;
    // When there are no frames, the editor gets a null list and a count of 0, so there is nothing
    // for it to change.
    const bool frames = file && file->Count() > 0;
    CPointEditorDlg dialog(file, frames ? &panel->CutPoints() : nullptr, frames ? file->Count() : 0,
                           m_host.HostWindow());
    dialog.exec();
    panel->RepaintNow();
}

// ---- The cut point file --------------------------------------------------------------------------

bool CCutPointCommands::SavePointFile()
{
    const CWavePanel *panel = Panel();
    if (!panel)
        return false;
    const QString path = Choose(true, QString::fromUtf8(kPointFilter), QStringLiteral("ptl"));
    if (path.isEmpty())
        return false;
    // On failure m_saved is left unchanged, so the list still counts as modified.
    if (!panel->CutPoints().SaveFile(path)) {
        ShowError(QStringLiteral("无法保存分割点文件：\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // Example status: "已把 12 个分割点保存到 a.ptl", which shows the file name only, not the folder.
    m_saved = panel->CutPoints().Points();
    ShowStatus(QStringLiteral("已把 %1 个分割点保存到 %2")
                   .arg(m_saved.size())
                   .arg(QFileInfo(path).fileName()));
    return true;
}

void CCutPointCommands::LoadPointFile()
{
    CWavePanel *panel = Panel();
    if (!panel)
        return;
    const QString path = Choose(false, QString::fromUtf8(kPointFilter), QStringLiteral("ptl"));
    // An empty path means the chooser was cancelled.
    if (!path.isEmpty())
        LoadPointFileFrom(path);
}

void CCutPointCommands::LoadPointFileFrom(const QString &path)
{
    CWavePanel *panel = Panel();
    // Both an open file and a panel are required. Otherwise an error names the file and nothing is
    // read.
    if (!m_host.CurrentFile() || !panel) {
        ShowError(QStringLiteral("请先打开一个 MP3 文件，再载入分割点：\n%1")
                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QString name = QDir::toNativeSeparators(path);
    bool ok = false;
    std::vector<int> values = CCutPointList::LoadFile(path, &ok);
    // ok false means the file could not be read at all, which is told apart from a readable file
    // holding no points.
    if (!ok) {
        ShowError(QStringLiteral("无法读取分割点文件：\n%1").arg(name));
        return;
    }
    // A file without a single point line (empty, binary, another kind of file) changes nothing.
    if (values.empty()) {
        ShowError(QStringLiteral("没有载入分割点：文件中没有分割点（“帧=”行）：\n%1").arg(name));
        return;
    }
    CAddListDlg choice(m_host.HostWindow());
    if (choice.exec() != QDialog::Accepted)
        return;
    const bool replace = choice.Choice() == CAddListDlg::ReplacePoints;
    // -1 stands for the cursor frame, as everywhere a point is given.
    for (int &value : values) {
        if (value == -1)
            value = panel->CursorFrame();
    }
    int dropped = 0;
    // Replacing merges into an empty list; adding merges into the current points. Merge leaves out
    // points the rules refuse and counts them in dropped.
    std::vector<int> points =
        m_rules.Merge(replace ? std::vector<int>() : panel->CutPoints().Points(), values, &dropped);
    // Told once, however many values are left out.
    const bool full = static_cast<int>(points.size()) > CCutPointList::kCapacity;
    // Example: a merge giving kCapacity + 3 points keeps the first kCapacity and shows FullMessage
    // once.
    if (full)
        points.resize(CCutPointList::kCapacity);
    SetPoints(points);
    // After replacing, the loaded list counts as saved. Added points leave the list modified.
    // Unlike Import, no step is committed here.
    if (replace)
        m_saved = points;
    ShowStatus(Joined(QStringLiteral("已从 %1 载入分割点，现有 %2 个分割点")
                          .arg(QFileInfo(path).fileName())
                          .arg(points.size()),
                      CCutPointRules::DroppedMessage(dropped)));
    if (full)
        ShowError(CCutPointList::FullMessage());
}

// ---- Piece texts ---------------------------------------------------------------------------------

void CCutPointCommands::FillTags(std::vector<SegmentRecord> &segments) const
{
    const CWavePanel *panel = Panel();
    // Without any titles, the segments keep the tags they already have.
    if (!panel || m_titles.empty())
        return;
    // Segment k starts after cut k - 1 (the first one at frame 0), as the list builds them.
    const std::vector<int> &points = panel->CutPoints().Points();
    for (size_t k = 0; k < segments.size(); ++k) {
        // Example: with points {1000, 2500}, segments 0, 1 and 2 use keys 0, 1000 and 2500. A
        // fourth segment has no point, gets -1, and is skipped.
        const int key = k == 0 ? 0 : (k - 1 < points.size() ? points[k - 1] : -1);
        const auto it = m_titles.find(key);
        if (key < 0 || it == m_titles.end())
            continue;
        CSegmentTag::Texts texts;
        texts.title = it->second.title;
        texts.artist = it->second.artist;
        texts.album = it->second.album;
        CSegmentTag::Assign(segments[k], texts, true); // whole texts for the ID3v2 tag too
    }
}

void CCutPointCommands::ExportPieces(std::vector<int> &cuts,
                                     std::vector<CCutPointImport::Piece> &pieces) const
{
    const CMp3File *file = m_host.CurrentFile();
    const int count = file ? file->Count() : 0;
    cuts.clear();
    // Only points strictly inside the file are kept, with repeats in a row dropped. Example: with
    // 5000 frames, {0, 1200, 1200, 5000} becomes {1200}.
    for (int point : Panel()->CutPoints().Points()) {
        if (point > 0 && point < count && (cuts.empty() || cuts.back() != point))
            cuts.push_back(point);
    }
    // There is one more piece than cuts. Piece k takes the title keyed by its start frame, which
    // is 0 for the first piece.
    pieces.assign(cuts.size() + 1, {});
    for (size_t k = 0; k < pieces.size(); ++k) {
        const auto it = m_titles.find(k == 0 ? 0 : cuts[k - 1]);
        if (it != m_titles.end())
            pieces[k] = it->second;
    }
}

// ---- CUE and label files -------------------------------------------------------------------------

void CCutPointCommands::ImportCue()
{
    const QString path = Choose(false, QString::fromUtf8(kCueFilter), QStringLiteral("cue"));
    if (!path.isEmpty())
        ImportCueFile(path);
}

void CCutPointCommands::ImportLabels()
{
    const QString path = Choose(false, QString::fromUtf8(kLabelFilter), QStringLiteral("txt"));
    if (!path.isEmpty())
        ImportLabelFile(path);
}

void CCutPointCommands::ImportCueFile(const QString &path)
{
    Import(path, true);
}

void CCutPointCommands::ImportLabelFile(const QString &path)
{
    Import(path, false);
}

void CCutPointCommands::Import(const QString &path, bool cue)
{
    const CMp3File *file = m_host.CurrentFile();
    CWavePanel *panel = Panel();
    // Importing needs a file with frames and a panel. Otherwise nothing is read.
    if (!file || file->Count() == 0 || !panel) {
        ShowError(QStringLiteral("请先打开一个 MP3 文件，再导入：\n%1")
                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    bool ok = false;
    CCutPointImport result = cue ? CCutPointImport::FromCueFile(path, *file, &ok)
                                 : CCutPointImport::FromLabelFile(path, *file, &ok);
    // A file that gives nothing leaves the list as it is and says why.
    if (!ok) {
        // When ok is false, the importer's warnings hold the reason.
        ShowError(result.warnings.join(QLatin1Char('\n')));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    // Cuts that would make a piece without audio frames go, with their pieces' texts.
    int dropped = 0;
    // Merging into an empty base means an import always replaces the whole list.
    std::vector<int> cuts = m_rules.Merge({}, result.cuts, &dropped);
    if (dropped > 0)
        result.warnings << QStringLiteral("%1：%2").arg(name, CCutPointRules::DroppedMessage(dropped));
    // If every cut is dropped, the list is left as it is, and this reason is put first in the
    // error.
    if (cuts.empty()) {
        result.warnings.prepend(
            QStringLiteral("没有导入分割点：文件“%1”给出的分割点都会产生没有音频帧的片段").arg(path));
        ShowError(result.warnings.join(QLatin1Char('\n')));
        return;
    }
    if (static_cast<int>(cuts.size()) > CCutPointList::kCapacity) {
        result.warnings << QStringLiteral("%1：分割点超过 1024 个，其后的 %2 个未导入")
                               .arg(name)
                               .arg(cuts.size() - CCutPointList::kCapacity);
        cuts.resize(CCutPointList::kCapacity);
    }

    CCutPointHistory::Titles titles;
    // Pieces line up with the file's own cuts, before dropping. A title is kept only if the piece
    // is not empty and its start frame is 0 or survived among the kept cuts. Example: file cuts
    // {300, 900} with 900 dropped keeps the titles of pieces 0 and 1, but piece 2 loses its title.
    for (size_t k = 0; k < result.pieces.size() && k <= result.cuts.size(); ++k) {
        const int key = k == 0 ? 0 : result.cuts[k - 1];
        if (result.pieces[k] != CCutPointImport::Piece()
            && (key == 0 || std::binary_search(cuts.begin(), cuts.end(), key)))
            titles[key] = result.pieces[k];
    }
    SetPoints(cuts);
    // Titles are set before Commit so the recorded after-state holds them.
    m_titles = titles;
    Commit(cue ? QStringLiteral("导入 CUE") : QStringLiteral("导入标签"));
    // m_saved is set after the commit, so the imported list counts as unmodified.
    m_saved = cuts;
    ShowStatus(QStringLiteral("已从 %1 导入 %2 个分割点").arg(name).arg(cuts.size()));

    // All warnings are shown in one box after the list has already changed.
    if (!result.warnings.isEmpty()) {
        QMessageBox::warning(m_host.HostWindow(), QStringLiteral("警告"),
                             result.warnings.join(QLatin1Char('\n')));
    }
}

void CCutPointCommands::ExportCue()
{
    const CMp3File *file = m_host.CurrentFile();
    if (!file || file->Count() == 0)
        return;
    const QString path = Choose(true, QString::fromUtf8(kCueFilter), QStringLiteral("cue"));
    if (path.isEmpty())
        return;
    std::vector<int> cuts;
    std::vector<CCutPointImport::Piece> pieces;
    ExportPieces(cuts, pieces);
    // The disc is named after the album and performer all pieces share.
    QString album = pieces.front().album;
    // pieces always has at least one entry (cuts + 1), so front() is valid. Example: albums "A",
    // "A", "" clear the shared album to empty.
    QString artist = pieces.front().artist;
    for (const CCutPointImport::Piece &piece : pieces) {
        if (piece.album != album)
            album.clear();
        if (piece.artist != artist)
            artist.clear();
    }
    // Only the MP3's file name goes into the CUE sheet, decoded from the local 8-bit file name.
    const QString mp3Name = QFileInfo(QFile::decodeName(file->FileName().c_str())).fileName();
    Write(path, CCueWriter::Write(cuts, pieces, CFrameGrid::Of(*file), mp3Name, album, artist));
}

void CCutPointCommands::ExportLabels()
{
    const CMp3File *file = m_host.CurrentFile();
    if (!file || file->Count() == 0)
        return;
    const QString path = Choose(true, QString::fromUtf8(kLabelFilter), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    std::vector<int> cuts;
    std::vector<CCutPointImport::Piece> pieces;
    ExportPieces(cuts, pieces);
    Write(path, CLabelFile::Write(cuts, pieces, CFrameGrid::Of(*file)));
}

bool CCutPointCommands::Write(const QString &path, const QByteArray &bytes)
{
    QString error;
    // On failure, WriteFile fills error with the text shown to the user.
    if (CCutPointImport::WriteFile(path, bytes, error))
        return true;
    ShowError(error);
    return false;
}

// ---- Silence -------------------------------------------------------------------------------------

void CCutPointCommands::FindSilence()
{
    const CMp3File *file = m_host.CurrentFile();
    CWavePanel *panel = Panel();
    if (!file || file->Count() == 0 || !panel)
        return;
    CSilenceDlg dialog(*file, m_host.HostWindow());
    // The pauses of the last search are shaded in the panel while the dialog is open.
    connect(&dialog, &CSilenceDlg::PausesFound, panel, [panel, &dialog] {
        std::vector<std::pair<int, int>> marks;
        for (const CSilenceDetector::Pause &pause : dialog.Pauses())
            marks.emplace_back(pause.start, pause.end);
        panel->SetMarks(std::move(marks));
    });
    connect(&dialog, &CSilenceDlg::SearchCancelled, panel, [panel] { panel->SetMarks({}); });
    // The dialog runs modally here, and its signals update the marks while it is open.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The marks are cleared whatever the outcome, so no shading outlives the dialog.
    panel->SetMarks({});
    // Rejecting, a cancelled search, or a search without cuts changes nothing.
    if (!accepted || !dialog.HasResult() || dialog.CutFrames().empty())
        return;

    int dropped = 0;
    const std::vector<int> points = m_rules.Merge(
        dialog.ReplaceExisting() ? std::vector<int>() : panel->CutPoints().Points(),
        dialog.CutFrames(), &dropped);
    // Unlike loading a point file, an over-full result is not cut down; nothing is applied at all.
    if (static_cast<int>(points.size()) > CCutPointList::kCapacity) {
        ShowError(CCutPointList::FullMessage());
        return;
    }
    SetPoints(points);
    // This is outside BeginCommand and EndCommand, so the step is committed here with its own
    // name.
    Commit(QStringLiteral("静音处切割"));
    ShowStatus(Joined(QStringLiteral("已在静音处设置分割点，现有 %1 个分割点").arg(points.size()),
                      CCutPointRules::DroppedMessage(dropped)));
}

// ---- Helpers ---------------------------------------------------------------------------------------

QString CCutPointCommands::Choose(bool save, const QString &filter, const QString &suffix)
{
    // A chooser set in m_chooser takes the place of the host's file dialog.
    return m_chooser ? m_chooser(save, filter, suffix) : m_host.AskFileName(save, filter, suffix);
}

void CCutPointCommands::ShowError(const QString &text)
{
    QMessageBox::critical(m_host.HostWindow(), QStringLiteral("错误"), text);
}

void CCutPointCommands::ShowStatus(const QString &text)
{
    m_host.ShowStatus(text);
}
