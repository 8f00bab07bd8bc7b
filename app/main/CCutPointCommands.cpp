#include "CCutPointCommands.h"

#include "CCueWriter.h"
#include "CFrameGrid.h"
#include "CLabelFile.h"
#include "CMainFrame.h"
#include "CMp3File.h"
#include "CSegmentTag.h"
#include "CSilenceDlg.h"
#include "CWavePanel.h"
#include "resource.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

#include <algorithm>

namespace {

const char kCueFilter[] = "CUE 文件(*.cue);;全部文件(*.*)";
const char kLabelFilter[] = "标签文件(*.txt);;全部文件(*.*)";

// Name of a change made in the panel (mouse, context menu, keys), told by what it did.
QString PanelStepName(const std::vector<int> &before, const std::vector<int> &after)
{
    if (after.size() == before.size() + 1)
        return QStringLiteral("插入切割点");
    if (after.size() < before.size())
        return QStringLiteral("删除切割点");
    if (after.size() == before.size())
        return QStringLiteral("拖动切割点");
    return QStringLiteral("修改切割点");
}

} // namespace

CCutPointCommands::CCutPointCommands(CMainFrame *frame) : QObject(frame), m_frame(frame)
{
    if (CWavePanel *panel = Panel())
        connect(panel, &CWavePanel::CutPointsChanged, this, &CCutPointCommands::OnPanelChanged);
    m_recorded = Current();
    UpdateActions();
}

QString CCutPointCommands::UndoText(const QString &step)
{
    return step.isEmpty() ? QStringLiteral("撤销") : QStringLiteral("撤销 %1").arg(step);
}

QString CCutPointCommands::RedoText(const QString &step)
{
    return step.isEmpty() ? QStringLiteral("重做") : QStringLiteral("重做 %1").arg(step);
}

CWavePanel *CCutPointCommands::Panel() const
{
    return m_frame->WavePanel();
}

CCutPointHistory::State CCutPointCommands::Current() const
{
    const CWavePanel *panel = Panel();
    return { panel ? panel->CutPoints().Points() : std::vector<int>(), m_titles };
}

bool CCutPointCommands::Run(int id)
{
    switch (id) {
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
    if (m_depth++ == 0)
        m_commandId = id;
}

void CCutPointCommands::EndCommand()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    // Clearing the list starts the pieces without texts too (undo brings them back).
    if (m_commandId == ID_CLEAR_CUTPOINTS && Current().points.empty())
        m_titles.clear();
    Commit(StepName(m_commandId));
    m_commandId = 0;
}

QString CCutPointCommands::StepName(int id) const
{
    switch (id) {
    case ID_ADD_CUTPOINTS: {
        // One point typed, or the file divided into equal parts.
        const size_t now = Current().points.size();
        return now == m_recorded.points.size() + 1 ? QStringLiteral("增加分割点")
                                                   : QStringLiteral("平均分割");
    }
    case ID_SET_CUTPOINT: return QStringLiteral("插入切割点");
    case ID_CLEAR_CUTPOINTS: return QStringLiteral("清除全部分割点");
    case ID_LOAD_CUTPOINTS: return QStringLiteral("载入分割点");
    case ID_EDIT_CUTPOINTS: return QStringLiteral("编辑分割点");
    default: return PanelStepName(m_recorded.points, Current().points);
    }
}

void CCutPointCommands::OnPanelChanged()
{
    // Inside a command the change is part of that command's step.
    if (m_depth == 0)
        Commit(PanelStepName(m_recorded.points, Current().points));
}

void CCutPointCommands::Commit(const QString &name)
{
    m_titles = CCutPointHistory::FollowMove(m_recorded.points, Current().points, m_titles);
    const CCutPointHistory::State after = Current();
    m_history.Record(name, m_recorded, after);
    m_recorded = after;
    UpdateActions();
}

void CCutPointCommands::Apply(const CCutPointHistory::State &state)
{
    CWavePanel *panel = Panel();
    if (!panel)
        return;
    panel->CutPoints().Assign(state.points);
    m_titles = state.titles;
    m_recorded = state;
    panel->RepaintNow();
    UpdateActions();
}

void CCutPointCommands::Undo()
{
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
    m_history.Clear();
    m_titles.clear();
    m_recorded = Current();
    UpdateActions();
}

void CCutPointCommands::UpdateActions()
{
    if (QAction *undo = m_frame->Action(ID_EDIT_UNDO)) {
        undo->setText(UndoText(m_history.UndoName()));
        undo->setEnabled(m_history.CanUndo());
    }
    if (QAction *redo = m_frame->Action(ID_EDIT_REDO)) {
        redo->setText(RedoText(m_history.RedoName()));
        redo->setEnabled(m_history.CanRedo());
    }
}

// ---- Piece texts ---------------------------------------------------------------------------------

void CCutPointCommands::FillTags(std::vector<SegmentRecord> &segments) const
{
    const CWavePanel *panel = Panel();
    if (!panel || m_titles.empty())
        return;
    // Segment k starts after cut k - 1 (the first one at frame 0), as the list builds them.
    const std::vector<int> &points = panel->CutPoints().Points();
    for (size_t k = 0; k < segments.size(); ++k) {
        const int key = k == 0 ? 0 : (k - 1 < points.size() ? points[k - 1] : -1);
        const auto it = m_titles.find(key);
        if (key < 0 || it == m_titles.end())
            continue;
        CSegmentTag::Texts texts;
        texts.title = it->second.title;
        texts.artist = it->second.artist;
        texts.album = it->second.album;
        segments[k].tag = CSegmentTag::Build(texts, true);
    }
}

void CCutPointCommands::ExportPieces(std::vector<int> &cuts,
                                     std::vector<CCutPointImport::Piece> &pieces) const
{
    const CMp3File *file = m_frame->CurrentFile();
    const int count = file ? file->Count() : 0;
    cuts.clear();
    for (int point : Panel()->CutPoints().Points()) {
        if (point > 0 && point < count && (cuts.empty() || cuts.back() != point))
            cuts.push_back(point);
    }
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
    const CMp3File *file = m_frame->CurrentFile();
    CWavePanel *panel = Panel();
    if (!file || file->Count() == 0 || !panel) {
        ShowError(QStringLiteral("请先打开一个 MP3 文件，再导入：\n%1")
                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    bool ok = false;
    CCutPointImport result = cue ? CCutPointImport::FromCueFile(path, *file, &ok)
                                 : CCutPointImport::FromLabelFile(path, *file, &ok);
    if (!ok) {
        ShowError(result.warnings.join(QLatin1Char('\n')));
        return;
    }
    if (static_cast<int>(result.cuts.size()) > CCutPointList::kCapacity) {
        result.warnings << QStringLiteral("%1：切割点超过 1024 个，其后的 %2 个未导入")
                               .arg(QFileInfo(path).fileName())
                               .arg(result.cuts.size() - CCutPointList::kCapacity);
        result.cuts.resize(CCutPointList::kCapacity);
    }

    CCutPointHistory::Titles titles;
    for (size_t k = 0; k < result.pieces.size() && k <= result.cuts.size(); ++k) {
        if (result.pieces[k] != CCutPointImport::Piece())
            titles[k == 0 ? 0 : result.cuts[k - 1]] = result.pieces[k];
    }
    panel->CutPoints().Assign(result.cuts);
    m_titles = titles;
    Commit(cue ? QStringLiteral("导入 CUE") : QStringLiteral("导入标签"));
    panel->RepaintNow();
    m_frame->statusBar()->showMessage(QStringLiteral("已从 %1 导入 %2 个切割点")
                                          .arg(QFileInfo(path).fileName())
                                          .arg(result.cuts.size()));

    if (!result.warnings.isEmpty())
        QMessageBox::warning(m_frame, QStringLiteral("警告"), result.warnings.join(QLatin1Char('\n')));
}

void CCutPointCommands::ExportCue()
{
    const CMp3File *file = m_frame->CurrentFile();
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
    QString artist = pieces.front().artist;
    for (const CCutPointImport::Piece &piece : pieces) {
        if (piece.album != album)
            album.clear();
        if (piece.artist != artist)
            artist.clear();
    }
    const QString mp3Name = QFileInfo(QFile::decodeName(file->FileName().c_str())).fileName();
    Write(path, CCueWriter::Write(cuts, pieces, CFrameGrid::Of(*file), mp3Name, album, artist));
}

void CCutPointCommands::ExportLabels()
{
    const CMp3File *file = m_frame->CurrentFile();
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
    if (CCutPointImport::WriteFile(path, bytes, error))
        return true;
    ShowError(error);
    return false;
}

// ---- Silence -------------------------------------------------------------------------------------

void CCutPointCommands::FindSilence()
{
    const CMp3File *file = m_frame->CurrentFile();
    CWavePanel *panel = Panel();
    if (!file || file->Count() == 0 || !panel)
        return;
    CSilenceDlg dialog(*file, m_frame);
    // The pauses of the last search are shaded in the panel while the dialog is open.
    connect(&dialog, &CSilenceDlg::PausesFound, panel, [panel, &dialog] {
        std::vector<std::pair<int, int>> marks;
        for (const CSilenceDetector::Pause &pause : dialog.Pauses())
            marks.emplace_back(pause.start, pause.end);
        panel->SetMarks(std::move(marks));
    });
    connect(&dialog, &CSilenceDlg::SearchCancelled, panel, [panel] { panel->SetMarks({}); });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    panel->SetMarks({});
    if (!accepted || !dialog.HasResult() || dialog.CutFrames().empty())
        return;

    std::vector<int> points = dialog.CutFrames();
    if (!dialog.ReplaceExisting()) {
        for (int point : panel->CutPoints().Points()) {
            if (std::find(points.begin(), points.end(), point) == points.end())
                points.push_back(point);
        }
        std::sort(points.begin(), points.end());
    }
    if (static_cast<int>(points.size()) > CCutPointList::kCapacity) {
        ShowError(CCutPointList::FullMessage());
        return;
    }
    panel->CutPoints().Assign(points);
    Commit(QStringLiteral("静音处切割"));
    panel->RepaintNow();
}

// ---- Helpers ---------------------------------------------------------------------------------------

QString CCutPointCommands::Choose(bool save, const QString &filter, const QString &suffix)
{
    if (m_chooser)
        return m_chooser(save, filter, suffix);
    QFileDialog dialog(m_frame);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

void CCutPointCommands::ShowError(const QString &text)
{
    QMessageBox::critical(m_frame, QStringLiteral("错误"), text);
}
