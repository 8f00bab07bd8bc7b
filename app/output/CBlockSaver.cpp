#include "CBlockSaver.h"

#include "CFrameCopier.h"
#include "CReportThrottle.h"

#include <cstdint>

namespace {

// A progress bar cannot show more than about a thousand steps.
constexpr int64_t kProgressSteps = 1000;

} // namespace

CBlockSaver::CBlockSaver(CMp3File *file, int first, int end, const QString &path)
    : CWorkerThread(nullptr, kNormalPriority), m_file(file), m_first(first), m_end(end),
      m_path(path)
{
}

CBlockSaver::~CBlockSaver()
{
    Wait();
}

int CBlockSaver::Run(void * /*argument*/)
{
    CFrameCopier copier(m_file);
    if (copier.Create(m_path)) {
        const int total = m_end - m_first;
        int64_t lastReported = -1;
        CReportThrottle throttle;
        for (int i = m_first; i < m_end; ++i) {
            const int64_t done = i - m_first;
            const bool edge = lastReported < 0 || i == m_end - 1;
            if ((edge || (done - lastReported) * kProgressSteps >= total) && throttle.Due(edge)) {
                lastReported = done;
                emit Progress(int(done), total);
            }
            copier.AppendFrame(i);
        }
    }
    m_ok = copier.Close();
    m_error = copier.Error();
    if (!m_ok && !m_keepIncomplete && copier.RemoveOutput())
        m_error += QStringLiteral("（不完整的文件已删除）");
    emit Finished(m_ok, m_error);
    return 0;
}
