// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSegmentSaver.h"

#include "CExactPiece.h"
#include "CFrameCopier.h"
#include "CId3v2Builder.h"
#include "CId3v1Tag.h"
#include "CMp3File.h"
#include "CNameComposer.h"
#include "COutputGuard.h"
#include "CSourceTags.h"
#include "ID3SaveType.h"

#include <QFile>

#include <algorithm>

namespace {

// The overall bar moves visibly only after about a thousandth of its range.
constexpr int64_t kPositionSteps = 1000;
// Bytes of frames copied between two looks at pause, cancel and progress.
constexpr int64_t kBlockBytes = 1024 * 1024;

} // namespace

// Output paths are composed once from the job at construction; m_job is a copy, so later edits of
// the wizard's job do not reach the worker.
CSegmentSaver::CSegmentSaver(const SaveJob &job, int id3Mode, int priority)
    : CWorkerThread(nullptr, priority), m_id3Mode(id3Mode), m_job(job),
      m_paths(CNameComposer::Paths(job))
{
}

CSegmentSaver::~CSegmentSaver()
{
    // The order matters: the cancel is set before unpausing, so a worker woken from the pause
    // stops instead of writing on, and Wait then returns.
    RequestCancel();
    SetPaused(false);
    Wait();
}

void CSegmentSaver::SetPaused(bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
        // m_paused is read under the mutex by the condition variable. The atomic copy lets
        // WaitWhilePaused skip the lock when no pause is asked.
        m_pauseRequested.store(paused);
    }
    if (!paused)
        m_resumed.notify_all();
}

void CSegmentSaver::WaitWhilePaused()
{
    if (!m_pauseRequested.load())
        return;
    std::unique_lock lock(m_mutex);
    // m_held mirrors m_paused read under the lock; if the pause has already ended it stays false
    // and the wait returns at once.
    m_held.store(m_paused);
    m_resumed.wait(lock, [this] { return !m_paused; });
    m_held.store(false);
}

std::vector<CSegmentSaver::Failure> CSegmentSaver::Failures() const
{
    std::lock_guard lock(m_mutex);
    return m_failures;
}

void CSegmentSaver::AddFailure(int k, const QString &path, const QString &reason)
{
    std::lock_guard lock(m_mutex);
    m_failures.push_back({k, path, reason});
}

QStringList CSegmentSaver::Notes() const
{
    std::lock_guard lock(m_mutex);
    return m_notes;
}

void CSegmentSaver::ReportFrame(int frame, int percent, const QString &path, bool edge)
{
    // A position change is reported once the step reaches a thousandth of the total, e.g. every 50
    // frames for a total of 50,000; a step backwards, as at the next segment, always counts. With
    // a total of 0, every call counts.
    const int64_t step = frame - m_lastFrame;
    const bool fileChange = percent != m_lastPercent;
    const bool positionChange = step * kPositionSteps >= m_total || step < 0;
    if (!edge && !fileChange && !positionChange)
        return;
    // Even a wanted report is sent only when m_throttle.Due agrees; edge is passed to it.
    if (!m_throttle.Due(edge))
        return;
    if (edge || fileChange) {
        m_lastPercent = percent;
        emit FileProgress(percent, path);
    }
    if (edge || positionChange) {
        m_lastFrame = frame;
        emit FramePosition(frame);
    }
}

int CSegmentSaver::Run(void * /*argument*/)
{
    // The total sums end - start over all segments, selected or not: [0,99] and [100,199] give 99
    // + 99 = 198.
    m_total = 0;
    for (const SegmentRecord &segment : m_job.segments)
        m_total += int64_t(segment.end) - segment.start;
    emit TotalSet(m_total);
    m_lastFrame = 0;
    emit FramePosition(0);
    // Source tags are read only when an ID3v2 tag is to be written, because only Id3v2Bytes uses
    // them.
    if (m_job.id3v2.version != 0)
        m_job.ReadSourceTags();

    const QString source =
            m_job.file ? QFile::decodeName(QByteArray::fromStdString(m_job.file->FileName())) : QString();
    for (size_t k = 0; k < m_job.segments.size(); ++k) {
        const SegmentRecord &segment = m_job.segments[k];
        if (!segment.selected)
            continue;
        const QString &path = m_paths[k];
        QString reason;
        // A path that is the source file is never opened. It is listed as a failure and the loop
        // goes on to the next piece.
        if (COutputGuard::SameFile(path, source))
            AddFailure(int(k), path, QStringLiteral("这是正在读取的源文件，未覆盖"));
        else if (!WriteSegmentFile(segment.start, segment.end, path, int(k), reason))
            AddFailure(int(k), path, reason);
        // Cancel is checked after each piece, so the cut piece's failure is recorded before the
        // loop breaks.
        if (m_cancel.load())
            break;
    }
    // If the page paused the worker for its question, Done waits until the answer; a "Yes" sets
    // the cancel, and Done is then not sent.
    WaitWhilePaused();
    if (!m_cancel.load())
        emit Done();
    return 0;
}

QByteArray CSegmentSaver::TagBytes(int k)
{
    // ID3SaveType decides from the mode what follows the frames. The callback supplies the
    // source's ID3v1 tag on demand and returns false when the source has none.
    return ID3SaveType(m_id3Mode).BytesAfterSegment(
            m_job.segments[size_t(k)].tag.data(), [this](uint8_t out[128]) {
                // The source's tag is read afresh for every piece.
                CId3v1Tag *sourceTag = m_job.file ? m_job.file->Id3v1Tag() : nullptr;
                if (!sourceTag)
                    return false;
                sourceTag->Serialize(out);
                return true;
            });
}

QByteArray CSegmentSaver::Id3v2Bytes(int k) const
{
    // A version of 0 means the job writes no ID3v2 tag.
    if (m_job.id3v2.version == 0)
        return {};
    const QByteArray source = m_job.sourceTags ? m_job.sourceTags->Id3v2Bytes() : QByteArray();
    return CId3v2Builder::Render(m_job.PieceTexts(k), source, m_job.id3v2);
}

bool CSegmentSaver::WriteExactFile(int first, int last, const QString &path, int k,
                                   QString &reason)
{
    // A pause or cancel asked before the piece starts takes effect before anything is created.
    WaitWhilePaused();
    if (m_cancel.load()) {
        reason = QStringLiteral("保存已取消，此文件未写完（不完整的文件已删除）");
        return false;
    }
    ReportFrame(first, 0, path, true);
    ExactOptions options;
    const QByteArray tag = TagBytes(k);
    options.trailer.assign(tag.begin(), tag.end());
    const QByteArray front = Id3v2Bytes(k);
    options.leader.assign(front.begin(), front.end());
    // Bytes written map onto the segment's frames for the two bars; pause and cancel are
    // honoured between the writer's blocks.
    options.progress = [&](int64_t done, int64_t total) {
        WaitWhilePaused();
        if (m_cancel.load())
            return false;
        // The span is at least 1 so that a total of 0 cannot divide by zero, and done is capped at
        // the span. For first 10, last 110 and half done, the frame is 60 and the percent 50.
        const int64_t span = std::max<int64_t>(total, 1);
        const int frame = first + int((int64_t(last) - first) * std::min(done, span) / span);
        ReportFrame(frame, int(100 * std::min(done, span) / span), path, false);
        return true;
    };
    ExactOutcome outcome;
    const bool ok = CExactPiece::Write(*m_job.file, first, last + 1,
                                       QFile::encodeName(path).toStdString(), options, &outcome);
    // Notes are added under the mutex because Notes() reads them from the GUI thread. The same
    // text is kept once, however many pieces report it.
    if (!outcome.note.empty()) {
        const QString note = QString::fromStdString(outcome.note);
        std::lock_guard lock(m_mutex);
        if (!m_notes.contains(note))
            m_notes.append(note);
    }
    if (ok) {
        ReportFrame(last, 100, path, true);
        return true;
    }
    // The writer removes what it could not complete.
    if (m_cancel.load())
        reason = QStringLiteral("保存已取消，此文件未写完（不完整的文件已删除）");
    else
        reason = QString::fromStdString(outcome.error);
    return false;
}

bool CSegmentSaver::WriteSegmentFile(int first, int last, const QString &path, int k,
                                     QString &reason)
{
    // The exact writer needs the file; without exact mode, or without a file, frames are copied as
    // they are.
    if (m_job.exact && m_job.file)
        return WriteExactFile(first, last, path, k, reason);
    CFrameCopier copier(m_job.file);
    if (!copier.Create(path)) {
        reason = copier.Error();
        return false;
    }
    const QByteArray front = Id3v2Bytes(k);
    // The ID3v2 bytes go first; they are empty when the job writes no ID3v2 tag.
    copier.AppendBytes(reinterpret_cast<const uint8_t *>(front.constData()), int(front.size()));
    // The first and the last frame one by one (they are always reported, and a cancel or pause
    // asked at the first takes effect right behind it); the frames between them in blocks of
    // runs of bytes, with pause, cancel and reports between the blocks.
    int written = first - 1; // the last frame appended
    for (int i = first; i <= last;) {
        WaitWhilePaused();
        if (m_cancel.load())
            break;
        const int j = i - first;
        // The percent is the position within the segment: for first 0 and last 200, frame 100
        // gives 50. A one-frame segment gives 0.
        const int percent = last == first ? 0 : int(100.0 * j / (double(last) - first));
        ReportFrame(i, percent, path, i == first || i == last);
        if (i == first || i == last) {
            copier.AppendFrame(i);
            ++i;
        } else {
            // AppendFrames returns the next frame to write after up to kBlockBytes of frames, so
            // the pause and cancel checks run once per block.
            i = copier.AppendFrames(i, last, kBlockBytes);
        }
        written = i - 1;
        if (m_cancel.load())
            break;
    }
    // written stays below last only when the loop broke before the last frame was appended.
    const bool cancelled = written < last;
    // When incomplete pieces are kept, a cut piece still gets its closing tag and is closed like a
    // complete one.
    if (cancelled && !m_keepIncomplete) {
        copier.RemoveOutput();
        reason = QStringLiteral("保存已取消，此文件未写完（不完整的文件已删除）");
        return false;
    }

    const QByteArray after = TagBytes(k);
    copier.AppendBytes(reinterpret_cast<const uint8_t *>(after.constData()), int(after.size()));
    const bool ok = copier.Close(m_keepIncomplete);
    reason = copier.Error();
    // The reason is taken from the copier, and a note is added only when the failed output was
    // actually removed.
    if (!ok && !m_keepIncomplete && copier.RemoveOutput())
        reason += QStringLiteral("（不完整的文件已删除）");
    return ok;
}
