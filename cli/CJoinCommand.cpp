// SPDX-License-Identifier: GPL-3.0-or-later
#include "CJoinCommand.h"

#include "CCliSource.h"
#include "CExactJoin.h"
#include "CFrameCopier.h"
#include "CJobProgress.h"
#include "CMergeCompatibility.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "COutputClaims.h"
#include "FileAccess.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <unistd.h>

// Only the first mismatch that CMergeCompatibility finds is named: the differing input with its
// format, then the reference file with the format it has. RunJob adds this text as a note, so a
// mismatch does not stop the join.
QString CJoinCommand::FormatNote(const QStringList &inputs)
{
    const std::optional<CMergeCompatibility::Mismatch> found =
            CMergeCompatibility::FirstMismatch(inputs);
    if (!found)
        return QString();
    return QStringLiteral("“%1”（%2）与第一个文件“%3”（%4）的音频格式不同，"
                          "合并后的文件可能无法正常播放")
            .arg(found->path, CMergeCompatibility::Describe(found->format), found->reference,
                 CMergeCompatibility::Describe(found->expected));
}

// Returns false with `error` left empty when the progress function asks to stop, and RunJob uses
// its stop flag to tell that case apart. Every failure after Create() removes the partial output.
bool CJoinCommand::PlainJoin(const QStringList &inputs, const QString &output,
                             const std::function<bool(double, double)> &progress, QString &error)
{
    CFrameCopier copier;
    if (!copier.Create(output)) {
        error = QStringLiteral("无法写入“%1”：%2").arg(output, copier.Error());
        return false;
    }
    // Progress is counted in inputs. With three inputs, being halfway through the second gives
    // done 1.5 of total 3.
    const double count = double(inputs.size());
    for (qsizetype n = 0; n < inputs.size(); ++n) {
        CMp3File file(QFile::encodeName(inputs[n]).toStdString());
        if (file.Fd() < 0) {
            error = QStringLiteral("无法打开“%1”：%2")
                            .arg(inputs[n], QString::fromStdString(
                                                    FileAccess::ErrorText(file.OpenError())));
            copier.RemoveOutput();
            return false;
        }
        file.Scan();
        // Frames go out as the index has them, as far as the file holds them; back-to-back
        // frames are gathered into ranges by the copier.
        for (int i = 0; i < file.Count() && !copier.Failed(); ++i) {
            const CMp3Frame *frame = file.Frame(i);
            const int64_t start = frame->FrameStart();
            // The length is limited to the bytes the file still holds from the frame's start, and
            // never goes below zero. A frame at byte 900 with a stored length of 417, in a
            // 1000-byte file, copies 100 bytes.
            copier.AppendRange(file.Fd(),
                               start, std::clamp<int64_t>(file.FileSize() - start, 0,
                                                          frame->StoredLength()));
            // i == 0 passes the test, so each input reports once at its start. An input with no
            // frames skips the loop, so Count() is never zero in the division.
            if (i % 4096 == 0 && !progress(double(n) + double(i) / file.Count(), count)) {
                copier.RemoveOutput();
                return false;
            }
        }
        copier.Flush(); // before the input's descriptor closes
    }
    if (!copier.Close()) {
        error = QStringLiteral("无法写入“%1”：%2").arg(output, copier.Error());
        copier.RemoveOutput();
        return false;
    }
    return true;
}

// The steps run in order. Every input is opened and closed once to prove it readable. Then the
// output is claimed and the format note is added. A dry run stops there, and only after that is
// the folder made and the file written. An unreadable input therefore fails before any output is
// claimed.
CliFileResult CJoinCommand::RunJob(int /*index*/, CJobProgress &progress)
{
    CliFileResult result;
    // One job covers all inputs, so the result is named by its output.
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
    // The output is listed before the claim, so a refused claim still reports the path it wanted.
    if (!m_claims.Claim({output.path}, output.path, m_request.inputs, result.error))
        return result;
    const QString note = FormatNote(m_request.inputs);
    if (!note.isEmpty())
        result.notes << note;
    if (m_request.dryRun) {
        result.ok = true;
        return result;
    }
    if (!MakeFolderFor(output.path, result.error))
        return result;

    // One adapter serves both writers. It moves the bar and turns the stop flag into a false
    // return that ends the write.
    const auto report = [&progress](double done, double total) {
        progress.Set(done, total);
        return !progress.Stopped();
    };
    bool ok = false;
    if (m_request.plain) {
        ok = PlainJoin(m_request.inputs, output.path, report, result.error);
    } else {
        std::vector<std::string> inputs;
        for (const QString &input : m_request.inputs)
            inputs.push_back(QFile::encodeName(input).toStdString());
        ExactOptions options;
        options.progress = [&report](int64_t done, int64_t total) {
            return report(double(done), double(total));
        };
        ExactOutcome outcome;
        // The writer removes an output it could not complete.
        ok = CExactJoin::Write(inputs, QFile::encodeName(output.path).toStdString(), options,
                               &outcome);
        if (!ok)
            result.error = QString::fromStdString(outcome.error);
        if (!outcome.note.empty())
            result.notes << CCliSource::OneLine(QString::fromStdString(outcome.note));
    }
    // A stop takes precedence over any error text the writer left. A failure without text gets the
    // generic message. The output list is emptied because no output remains.
    if (!ok) {
        if (progress.Stopped())
            result.error = CCliSource::StoppedMessage(output.path);
        else if (result.error.isEmpty())
            result.error = QStringLiteral("无法写入“%1”").arg(output.path);
        result.error = CCliSource::OneLine(result.error);
        result.outputs.clear();
        return result;
    }
    result.ok = true;
    return result;
}
