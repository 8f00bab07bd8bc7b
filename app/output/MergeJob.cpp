#include "MergeJob.h"

#include "CFrameCopier.h"
#include "CFrameStream.h"
#include "CReportThrottle.h"
#include "Id3v2Size.h"

#include <QFile>

#include <cstdio>
#include <vector>

namespace {

constexpr size_t kReadBuffer = 1024 * 1024;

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
    CFrameCopier output;
    if (output.Create(m_output)) {
        for (const QString &input : m_inputs) {
            CopyInput(input, output);
            if (output.Failed())
                break;
        }
    }
    if (!output.Close())
        m_outputError = output.Error();
    emit Done();
    return 0;
}

void MergeJob::CopyInput(const QString &path, CFrameCopier &output)
{
    const QByteArray name = QFile::encodeName(path);
    std::FILE *input = std::fopen(name.constData(), "rb");
    if (!input) {
        m_unreadable.append(path);
        return;
    }
    // The scan reads the stream byte by byte and frame by frame: a large buffer keeps the
    // reads few, and reading the frames (rather than seeking over them) keeps system calls out.
    std::vector<char> buffer(kReadBuffer);
    std::setvbuf(input, buffer.data(), _IOFBF, buffer.size());
    // Bytes inside a leading ID3v2 tag can pass the header test; the frames start behind it.
    const int64_t start = Id3v2Size::Leading(name.toStdString());
    CFrameStream stream;
    int n = 0;
    if (std::fseek(input, long(start), SEEK_SET) == 0)
        n = stream.ScanFrames(input, true, false);
    if (stream.InputFailed())
        m_unreadable.append(path);

    // The frames' bytes go from the file to the output in ranges of frames that lie back to
    // back (inside the kernel where it can), each frame as far as the file holds it.
    CReportThrottle throttle;
    for (int j = 0; j < n && !output.Failed(); ++j) {
        if (throttle.Due(j == 0))
            emit Progress(int(int64_t(j) * 100 / n));
        const CStreamFrame *frame = stream.Frame(j);
        output.AppendRange(fileno(input), frame->Offset(), frame->DataSize());
    }
    output.Flush();
    m_frames += n;
    std::fclose(input);
}
