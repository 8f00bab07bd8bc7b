#include "MergeJob.h"

#include "CFrameStream.h"
#include "CReportThrottle.h"
#include "Id3v2Size.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kWriteBuffer = 256 * 1024;
constexpr size_t kReadBuffer = 1024 * 1024;

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

MergeJob::MergeJob(const QStringList &inputs, const QString &output, int priority)
    : CWorkerThread(nullptr, priority), m_inputs(inputs), m_output(output)
{
}

MergeJob::~MergeJob()
{
    Wait();
}

int MergeJob::Run(void * /*argument*/)
{
    std::FILE *output = std::fopen(QFile::encodeName(m_output).constData(), "wb");
    if (!output) {
        m_outputError = QStringLiteral("无法创建文件：%1").arg(SystemError(errno));
    } else {
        std::vector<char> buffer(kWriteBuffer);
        std::setvbuf(output, buffer.data(), _IOFBF, buffer.size());
        for (const QString &input : m_inputs) {
            CopyInput(input, output);
            if (OutputFailed())
                break;
        }
        if (std::fclose(output) != 0 && !OutputFailed())
            m_outputError = QStringLiteral("写入文件出错：%1").arg(SystemError(errno));
    }
    emit Done();
    return 0;
}

void MergeJob::CopyInput(const QString &path, std::FILE *output)
{
    const QByteArray name = QFile::encodeName(path);
    std::FILE *input = std::fopen(name.constData(), "rb");
    if (!input) {
        m_unreadable.append(path);
        return;
    }
    // The scan reads byte by byte through the stream: a large buffer keeps the reads few.
    std::vector<char> inputBuffer(kReadBuffer);
    std::setvbuf(input, inputBuffer.data(), _IOFBF, inputBuffer.size());
    // Bytes inside a leading ID3v2 tag can pass the header test; the frames start behind it.
    const int64_t start = Id3v2Size::Leading(name.toStdString());
    CFrameStream stream;
    // Each input's reports start at 0; further ones go out no faster than a bar can show them.
    CReportThrottle throttle;
    connect(&stream, &CFrameStream::Progress, this, [this, &throttle](int percent) {
        if (throttle.Due(percent == 0))
            emit Progress(percent);
    }, Qt::DirectConnection);
    if (std::fseek(input, long(start), SEEK_SET) != 0) {
        m_unreadable.append(path);
    } else {
        stream.ScanFrames(input, true, false);
        if (stream.InputFailed())
            m_unreadable.append(path);
        m_frames += stream.WriteAll(output);
        if (stream.OutputFailed())
            m_outputError = QStringLiteral("写入文件出错：%1").arg(SystemError(errno));
    }
    std::fclose(input);
}
