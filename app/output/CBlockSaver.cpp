// SPDX-License-Identifier: GPL-3.0-or-later
#include "CBlockSaver.h"

#include "CExactPiece.h"
#include "CFrameCopier.h"
#include "CMp3File.h"
#include "CReportThrottle.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

namespace {

// A progress bar cannot show more than about a thousand steps.
constexpr int64_t kProgressSteps = 1000;
// Bytes of frames copied between two progress reports at most.
constexpr int64_t kBlockBytes = 1024 * 1024;

} // namespace

CBlockSaver::CBlockSaver(CMp3File *file, int first, int end, const QString &path, bool exact)
    : CWorkerThread(nullptr, kNormalPriority), m_file(file), m_first(first), m_end(end),
      m_path(path), m_exact(exact)
{
}

CBlockSaver::~CBlockSaver()
{
    Wait();
}

void CBlockSaver::WriteExact()
{
    // Bytes written map onto the block's frames for the bar.
    const int total = m_end - m_first;
    CReportThrottle throttle;
    int64_t lastReported = -1;
    ExactOptions options;
    options.leader.assign(m_leader.begin(), m_leader.end());
    options.progress = [&](int64_t done, int64_t bytes) {
        const int64_t frames = total * std::min(done, bytes) / std::max<int64_t>(bytes, 1);
        const bool edge = lastReported < 0;
        if ((edge || (frames - lastReported) * kProgressSteps >= total) && throttle.Due(edge)) {
            lastReported = frames;
            emit Progress(int(frames), total);
        }
        return true;
    };
    emit Progress(0, total);
    lastReported = 0;
    ExactOutcome outcome;
    m_ok = CExactPiece::Write(*m_file, m_first, m_end, QFile::encodeName(m_path).toStdString(),
                              options, &outcome);
    m_note = QString::fromStdString(outcome.note);
    // The writer has removed a file it could not complete.
    if (!m_ok)
        m_error = QString::fromStdString(outcome.error);
}

int CBlockSaver::Run(void * /*argument*/)
{
    if (m_exact && m_file) {
        WriteExact();
        emit Finished(m_ok, m_error);
        return 0;
    }
    CFrameCopier copier(m_file);
    if (copier.Create(m_path)) {
        copier.AppendBytes(reinterpret_cast<const uint8_t *>(m_leader.constData()),
                           int(m_leader.size()));
        const int total = m_end - m_first;
        int64_t lastReported = -1;
        CReportThrottle throttle;
        // The first and the last frame one by one (always reported), the frames between them
        // in blocks of runs of bytes, reported before each block.
        for (int i = m_first; i < m_end;) {
            const int64_t done = i - m_first;
            const bool edge = lastReported < 0 || i == m_end - 1;
            if ((edge || (done - lastReported) * kProgressSteps >= total) && throttle.Due(edge)) {
                lastReported = done;
                emit Progress(int(done), total);
            }
            if (i == m_first || i == m_end - 1) {
                copier.AppendFrame(i);
                ++i;
            } else {
                i = copier.AppendFrames(i, m_end - 1, kBlockBytes);
            }
        }
    }
    m_ok = copier.Close(m_keepIncomplete);
    m_error = copier.Error();
    if (!m_ok && !m_keepIncomplete && copier.RemoveOutput())
        m_error += QStringLiteral("（不完整的文件已删除）");
    emit Finished(m_ok, m_error);
    return 0;
}
