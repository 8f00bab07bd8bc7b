#include "CJoinCommand.h"

#include "CCliSource.h"
#include "CJobProgress.h"
#include "COutputClaims.h"
#include "FileAccess.h"
#include "MergeJob.h"

#include <QFile>

#include <unistd.h>

CliFileResult CJoinCommand::RunJob(int /*index*/, CJobProgress &progress)
{
    CliFileResult result;
    result.input = m_request.output;
    result.inputs = m_request.inputs;
    for (const QString &input : m_request.inputs) {
        int error = 0;
        const int fd = FileAccess::OpenForRead(QFile::encodeName(input).toStdString(), &error);
        if (fd < 0) {
            result.error = QStringLiteral("无法打开“%1”：%2")
                                   .arg(input, QString::fromStdString(FileAccess::ErrorText(error)));
            return result;
        }
        ::close(fd);
    }
    CliOutput output;
    output.path = m_request.output;
    result.outputs.push_back(output);
    if (!m_claims.Claim({output.path}, output.path, m_request.inputs, result.error))
        return result;
    const QString mismatch = MergeJob::FormatMismatch(m_request.inputs);
    if (!mismatch.isEmpty())
        result.notes << CCliSource::OneLine(mismatch);
    if (m_request.dryRun) {
        result.ok = true;
        return result;
    }
    if (!MakeFolderFor(output.path, result.error))
        return result;

    const bool exact = !m_request.plain;
    MergeJob job(m_request.inputs, output.path, CWorkerThread::kNormalPriority, exact);
    // The exact join reports the whole output; the plain one each input from 0.
    const double inputs = double(m_request.inputs.size());
    int input = -1;
    int last = 0;
    QObject::connect(
            &job, &MergeJob::Progress, &job,
            [&](int percent) {
                if (exact) {
                    progress.Set(percent, 100);
                    return;
                }
                if (input < 0 || (percent == 0 && last > 0))
                    ++input;
                last = percent;
                progress.Set(input + percent / 100.0, inputs);
            },
            Qt::DirectConnection);
    if (job.Resume() < 0) {
        result.error = QStringLiteral("无法启动写入“%1”的线程").arg(output.path);
        result.outputs.clear();
        return result;
    }
    job.Wait();
    if (job.OutputFailed() || !job.UnreadableInputs().isEmpty()) {
        result.error = job.OutputFailed() ? CCliSource::OneLine(job.OutputError())
                                          : CCliSource::OneLine(job.InputErrors().join(u'；'));
        // A join that left an input out is not the file asked for.
        if (!job.OutputFailed())
            QFile::remove(output.path);
        result.outputs.clear();
        return result;
    }
    if (!job.Note().isEmpty())
        result.notes << CCliSource::OneLine(job.Note());
    result.ok = true;
    return result;
}
