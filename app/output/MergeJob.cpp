#include "MergeJob.h"

#include "CFrameCopier.h"
#include "CFrameStream.h"
#include "CReportThrottle.h"
#include "Id3v2Size.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The scan reads byte by byte through the stream: a large buffer keeps the reads few.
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
    std::vector<char> inputBuffer(kReadBuffer);
    std::setvbuf(input, inputBuffer.data(), _IOFBF, inputBuffer.size());
    // Bytes inside a leading ID3v2 tag can pass the header test; the frames start behind it.
    const int64_t start = Id3v2Size::Leading(name.toStdString());
    std::fseek(input, 0, SEEK_END);
    const int64_t size = std::ftell(input);
    CFrameStream stream;
    if (size < 0 || std::fseek(input, long(start), SEEK_SET) != 0) {
        m_unreadable.append(path);
    } else {
        // The stream finds the frames; their bytes are then copied straight from the file, in
        // order, each frame as the file holds it (a last frame cut short gives what is there).
        const int n = stream.ScanFrames(input, false, false);
        if (stream.InputFailed())
            m_unreadable.append(path);
        CReportThrottle throttle;
        for (int j = 0; j < n && !output.Failed(); ++j) {
            if (throttle.Due(j == 0))
                emit Progress(int(int64_t(j) * 100 / n));
            const CStreamFrame *frame = stream.Frame(j);
            output.AppendRange(fileno(input), frame->Offset(),
                               std::clamp<int64_t>(size - frame->Offset(), 0, frame->Length()));
        }
        output.Flush();
        m_frames += n;
    }
    std::fclose(input);
}
