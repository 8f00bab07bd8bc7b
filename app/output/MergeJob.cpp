// SPDX-License-Identifier: GPL-3.0-or-later
#include "MergeJob.h"

#include "CExactJoin.h"
#include "CSourceTags.h"
#include "CFrameCopier.h"
#include "CFrameStream.h"
#include "CMergeCompatibility.h"
#include "COutputGuard.h"
#include "CReportThrottle.h"
#include "FileAccess.h"
#include "Id3v2Size.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kReadBuffer = 1024 * 1024;

} // namespace

MergeJob::MergeJob(const QStringList &inputs, const QString &output, int priority, bool exact)
    : CWorkerThread(nullptr, priority), m_inputs(inputs), m_output(output), m_exact(exact)
{
}

MergeJob::~MergeJob()
{
    Wait();
}

QString MergeJob::FormatMismatch(const QStringList &inputs)
{
    const std::optional<CMergeCompatibility::Mismatch> found =
            CMergeCompatibility::FirstMismatch(inputs);
    if (!found)
        return QString();
    const CMergeCompatibility::Format &format = found->format, &first = found->expected;
    auto version = [](int v) {
        return CMergeCompatibility::Describe({v, 0, 0}).section(QLatin1Char(','), 0, 0);
    };
    QStringList differences;
    if (format.version != first.version)
        differences << QStringLiteral("MPEG 版本 %1（第一个文件为 %2）")
                               .arg(version(format.version), version(first.version));
    if (format.sampleRate != first.sampleRate)
        differences << QStringLiteral("采样率 %1 Hz（第一个文件为 %2 Hz）")
                               .arg(format.sampleRate)
                               .arg(first.sampleRate);
    if (format.channels != first.channels)
        differences << QStringLiteral("声道数 %1（第一个文件为 %2）")
                               .arg(format.channels)
                               .arg(first.channels);
    return QStringLiteral("以下文件的音频格式与第一个文件 %1 不同：\n%2\n%3\n"
                          "合并后的文件可能无法正常播放。")
            .arg(found->reference, found->path, differences.join(QStringLiteral("；")));
}

int MergeJob::Run(void * /*argument*/)
{
    Merge();
    emit Done();
    return 0;
}

void MergeJob::Merge()
{
    if (m_inputs.isEmpty()) {
        m_outputError = QStringLiteral("没有要合并的文件，未创建输出文件");
        return;
    }
    // Writing over an input would destroy it before (or while) it is read.
    const QString clash = COutputGuard::FirstClash(m_output, m_inputs);
    if (!clash.isEmpty()) {
        m_outputError = QStringLiteral("输出文件是要合并的文件之一，未写入：\n%1").arg(clash);
        return;
    }
    if (m_exact) {
        MergeExact();
        return;
    }
    CFrameCopier output;
    if (output.Create(m_output)) {
        for (const QString &input : m_inputs) {
            CopyInput(input, output);
            if (output.Failed())
                break;
        }
    }
    if (!output.Close()) {
        m_outputError = output.Error();
        // An incomplete merge is of no use; a device or other special file is left alone.
        if (output.RemoveOutput())
            m_outputError += QStringLiteral("（不完整的文件已删除）");
    }
}

void MergeJob::MergeExact()
{
    // An input that cannot be opened is reported and left out, as in a plain merge.
    std::vector<std::string> readable;
    for (const QString &path : m_inputs) {
        const std::string name = QFile::encodeName(path).toStdString();
        int error = 0;
        const int fd = FileAccess::OpenForRead(name, &error);
        if (fd < 0) {
            AddUnreadable(path, error);
            continue;
        }
        ::close(fd);
        readable.push_back(name);
    }
    // Percentage of the whole output's bytes written: 0 first, then as a bar can show it.
    CReportThrottle throttle;
    throttle.Due(true);
    emit Progress(0);
    ExactOptions options;
    options.progress = [&](int64_t done, int64_t total) {
        if (throttle.Due(false))
            emit Progress(int(std::clamp<int64_t>(done, 0, total) * 100
                              / std::max<int64_t>(total, 1)));
        return true;
    };
    ExactOutcome outcome;
    // No input left: an empty output, as a plain merge of nothing readable makes.
    if (readable.empty()) {
        CFrameCopier output;
        if (output.Create(m_output) && output.Close())
            return;
        m_outputError = output.Error();
        return;
    }
    if (m_id3v2.version != 0) {
        // The first input's tag heads the result (its length and timeline frames left out).
        const CSourceTags first = CSourceTags::Read(readable.front());
        const QByteArray tag = CId3v2Builder::Render(first.Texts(), first.Id3v2Bytes(), m_id3v2);
        options.leader.assign(tag.begin(), tag.end());
    }
    if (!CExactJoin::Write(readable, QFile::encodeName(m_output).toStdString(), options,
                           &outcome)) {
        // The writer has removed what it could not complete.
        m_outputError = QString::fromStdString(outcome.error);
        return;
    }
    m_note = QString::fromStdString(outcome.note);
    m_frames = outcome.frames;
}

void MergeJob::AddUnreadable(const QString &path, int error)
{
    m_unreadable.append(path);
    m_inputErrors.append(QStringLiteral("%1：%2").arg(
            path, QString::fromStdString(FileAccess::ErrorText(error ? error : EIO))));
}

void MergeJob::CopyInput(const QString &path, CFrameCopier &output)
{
    const std::string name = QFile::encodeName(path).toStdString();
    int error = 0;
    std::FILE *input = FileAccess::OpenStreamForRead(name, &error);
    if (!input) {
        AddUnreadable(path, error);
        return;
    }
    // The scan reads the stream byte by byte and frame by frame: a large buffer keeps the
    // reads few, and reading the frames (rather than seeking over them) keeps system calls out.
    std::vector<char> buffer(kReadBuffer);
    std::setvbuf(input, buffer.data(), _IOFBF, buffer.size());
    const int fd = fileno(input);
    struct stat st {};
    const int64_t size = fstat(fd, &st) == 0 ? int64_t(st.st_size) : 0;
    // Bytes inside a leading ID3v2 tag can pass the header test; the frames start behind it.
    const int64_t start = Id3v2Size::Leading(fd);
    const int64_t span = std::max<int64_t>(size - start, 1);

    // Each frame goes to the output as soon as it is found, as far as the file holds it; frames
    // that lie back to back are gathered into ranges and copied together (inside the kernel
    // where it can).
    CFrameStream stream;
    CReportThrottle throttle;
    int n = 0;
    if (fseeko(input, off_t(start), SEEK_SET) == 0) {
        n = stream.VisitFrames(input, true, [&](const CStreamFrame &frame) {
            if (throttle.Due(n == 0)) {
                const int64_t done = std::clamp<int64_t>(frame.Offset() - start, 0, span - 1);
                emit Progress(n == 0 ? 0 : int(done * 100 / span));
            }
            ++n;
            output.AppendRange(fd, frame.Offset(), frame.DataSize());
            return !output.Failed();
        });
    } else {
        error = errno;
    }
    if (stream.InputFailed() || error)
        AddUnreadable(path, error ? error : EIO);
    output.Flush();
    m_frames += n;
    std::fclose(input);
}
