// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWavCommand.h"

#include "CCliSource.h"
#include "CJobProgress.h"
#include "COutputClaims.h"
#include "CWavExportThread.h"
#include "FileAccess.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

CliFileResult CWavCommand::RunJob(int index, CJobProgress &progress)
{
    const QString path = m_request.inputs.value(index);
    CliFileResult result;
    result.input = path;
    int error = 0;
    // Opening and closing at once only checks that the input can be read, so an unreadable file is
    // reported before any output is claimed or thread started.
    const int fd = FileAccess::OpenForRead(QFile::encodeName(path).toStdString(), &error);
    if (fd < 0) {
        result.error = QStringLiteral("无法打开“%1”：%2")
                               .arg(path, QString::fromStdString(FileAccess::ErrorText(error)));
        return result;
    }
    ::close(fd);
    CliOutput output;
    output.path = SingleOutput(path, QFileInfo(path).completeBaseName() + QLatin1String(".wav"));
    result.outputs.push_back(output);
    // Claim fails, filling result.error, when the path is already taken; the planned output stays
    // listed.
    if (!m_claims.Claim({output.path}, path, {path}, result.error))
        return result;
    // A dry run reports the planned output without creating folders or writing anything.
    if (m_request.dryRun) {
        result.ok = true;
        return result;
    }
    if (!MakeFolderFor(output.path, result.error))
        return result;

    CWavExportThread task(QFile::encodeName(path).toStdString(),
                          QFile::encodeName(output.path).toStdString(),
                          CWorkerThread::kNormalPriority);
    // Wait below blocks this thread, so progress must be set directly in the emitting thread.
    QObject::connect(
            &task, &CWavExportThread::Progress, &task,
            [&progress](int percent) { progress.Set(percent, 100); }, Qt::DirectConnection);
    if (task.Resume() < 0) {
        result.error = QStringLiteral("无法启动写入“%1”的线程").arg(output.path);
        // A failed job lists no outputs.
        result.outputs.clear();
        return result;
    }
    task.Wait();
    if (!task.Succeeded()) {
        result.error = CCliSource::OneLine(task.ErrorText());
        result.outputs.clear();
        return result;
    }
    result.ok = true;
    return result;
}
