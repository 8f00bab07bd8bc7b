// SPDX-License-Identifier: GPL-3.0-or-later
#include "CWavExportThread.h"

#include "CFrameStream.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "COutputFile.h"
#include "CTimeline.h"
#include "CWavHeader.h"
#include "FileAccess.h"
#include "Id3v2Size.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr size_t kStreamBuffer = 256 * 1024;

QString Native(const std::string &path)
{
    return QString::fromStdString(path);
}

// Closes a stdio stream on scope exit.
struct FileCloser {
    void operator()(std::FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A stdio stream over a copy of the output's descriptor, so that closing the stream reports
// what the last flush met and the output itself is closed when it is committed. nullptr with
// errno set on failure.
std::FILE *StreamOver(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    std::FILE *stream = fdopen(copy, "wb");
    if (!stream) {
        const int error = errno;
        ::close(copy);
        errno = error;
    }
    return stream;
}

// The decoded bytes a gapless player plays: a window of the decoder's output, the rest dropped.
struct PcmWindow {
    std::FILE *out = nullptr;
    int64_t skip = 0;     // bytes dropped in front
    int64_t keep = 0;     // bytes kept behind them
    int64_t seen = 0;     // bytes handed in so far
    int64_t written = 0;  // bytes passed on
};

ssize_t WriteWindow(void *cookie, const char *buffer, size_t size)
{
    auto *w = static_cast<PcmWindow *>(cookie);
    const int64_t n = static_cast<int64_t>(size);
    const int64_t from = std::clamp<int64_t>(w->skip - w->seen, 0, n);
    const int64_t to = std::clamp<int64_t>(w->skip + w->keep - w->seen, 0, n);
    if (to > from) {
        const size_t count = static_cast<size_t>(to - from);
        if (std::fwrite(buffer + from, 1, count, w->out) != count)
            return -1;
        w->written += to - from;
    }
    w->seen += n;
    return static_cast<ssize_t>(size);
}

// The window of the decoded bytes of `path` that a gapless player plays; false when the file
// has no gapless fields (then every byte is kept).
bool GaplessWindow(const std::string &path, PcmWindow &window)
{
    CMp3File file(path);
    if (file.Fd() < 0 || !file.Scan())
        return false;
    const CTimeline timeline(file);
    if (!timeline.Gapless() || timeline.AudioFrames() <= 0 || timeline.FreeFormat())
        return false;
    const CMp3Frame *first = file.Frame(timeline.HeaderFrames());
    const int64_t bytesPerSample = 2 * (first ? first->Channels() : 2);
    window.skip = int64_t(timeline.Delay() + CTimeline::kDecoderDelay) * bytesPerSample;
    window.keep = timeline.PlayingSamples() * bytesPerSample;
    return true;
}

} // namespace

CWavExportThread::CWavExportThread(const std::string &source, const std::string &destination,
                                   int priority)
    : CWorkerThread(nullptr, priority, 64), m_source(source), m_destination(destination)
{
}

CWavExportThread::~CWavExportThread()
{
    Wait();
}

int CWavExportThread::Run(void *)
{
    m_busy.store(true);
    m_ok = Convert();
    // The owner may delete the task once Finished is handled: nothing of it is used afterwards.
    const bool ok = m_ok;
    const QString error = m_error;
    m_busy.store(false);
    emit Finished(ok, error);
    return ok ? 0 : 1;
}

bool CWavExportThread::Fail(const QString &error)
{
    m_error = error;
    return false;
}

bool CWavExportThread::Convert()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::equivalent(fs::path(m_source), fs::path(m_destination), ec) && !ec)
        return Fail(QStringLiteral("不能把 WAV 文件保存到正在转换的源文件上，请另选一个文件名：\n%1")
                        .arg(Native(m_destination)));

    // Without waiting (a named pipe with no writer would block) and regular files only.
    int error = 0;
    FilePtr in(FileAccess::OpenStreamForRead(m_source, &error));
    if (!in)
        return Fail(QStringLiteral("无法打开源文件（%1）：\n%2")
                        .arg(Native(FileAccess::ErrorText(error)), Native(m_source)));
    std::setvbuf(in.get(), nullptr, _IOFBF, kStreamBuffer);
    struct stat st {};
    const int64_t size = fstat(fileno(in.get()), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    // The audio starts behind the leading ID3v2 tags (all of them), as in the frame index.
    const int64_t audioStart = Id3v2Size::Leading(fileno(in.get()));
    if (fseeko(in.get(), static_cast<off_t>(audioStart), SEEK_SET) != 0)
        return Fail(ReadFailure(errno));

    // A first look for one frame, so that a file without audio leaves the destination untouched.
    CFrameStream probe;
    if (probe.ScanFrames(in.get(), false, true) == 0) {
        if (probe.InputFailed())
            return Fail(ReadFailure(errno));
        return Fail(QStringLiteral("源文件中没有找到 MP3 音频帧，无法转换为 WAV 文件：\n%1")
                        .arg(Native(m_source)));
    }
    if (fseeko(in.get(), static_cast<off_t>(audioStart), SEEK_SET) != 0)
        return Fail(ReadFailure(errno));

    // The destination is started only now, beside its final name, which it takes once the
    // conversion is complete: a refused or failed conversion leaves a file of that name as it was.
    COutputFile file;
    if (!file.Open(m_destination))
        return Fail(QStringLiteral("无法创建 WAV 文件（%1）：\n%2")
                        .arg(Native(file.ErrorText()), Native(m_destination)));
    FilePtr out(StreamOver(file.Fd()));
    if (!out)
        return Fail(QStringLiteral("无法创建 WAV 文件（%1）：\n%2")
                        .arg(Native(FileAccess::ErrorText(errno)), Native(m_destination)));
    std::setvbuf(out.get(), nullptr, _IOFBF, kStreamBuffer);

    // The frames are decoded as they are read: memory stays a few buffers whatever the size.
    CFrameStream stream;
    connect(&stream, &CFrameStream::Progress, this, &CWavExportThread::Progress,
            Qt::DirectConnection);
    CWavHeader header;
    int writeError = 0;
    QString failure;
    bool written = header.Write(out.get()) == CWavHeader::kSize; // placeholder, rewritten below
    // Gapless: the decoded bytes pass through a window that drops the delay and the padding.
    PcmWindow window;
    window.out = out.get();
    std::FILE *pcmOut = out.get();
    FilePtr windowed;
    if (written && m_gapless && GaplessWindow(m_source, window)) {
        static const cookie_io_functions_t kWindow = {nullptr, WriteWindow, nullptr, nullptr};
        windowed.reset(fopencookie(&window, "wb", kWindow));
        if (!windowed)
            written = false;
        pcmOut = windowed.get();
    }
    if (written) {
        m_pcmBytes = stream.DecodeStream(in.get(), size, pcmOut, &m_frames);
        written = !stream.OutputFailed();
        if (windowed) {
            // Closing the window hands its last bytes on; the output stays open.
            written = std::fclose(windowed.release()) == 0 && written;
            m_pcmBytes = window.written;
        }
        if (stream.InputFailed())
            failure = ReadFailure(EIO);
        // A source cut short while it was read ends the decoding early, like its real end.
        struct stat now {};
        if (written && failure.isEmpty() && fstat(fileno(in.get()), &now) == 0
            && static_cast<int64_t>(now.st_size) < size)
            failure = QStringLiteral("读取源文件时出错（源文件比预期的短）：\n%1").arg(Native(m_source));
    }
    if (!written)
        writeError = errno;
    if (written && failure.isEmpty()) {
        header.SetSampleRate(stream.FirstSampleRate());
        header.SetChannels(stream.FirstChannels());
        header.SetFileSize(CWavHeader::kSize + m_pcmBytes);
        written = fseeko(out.get(), 0, SEEK_SET) == 0 && header.Write(out.get()) == CWavHeader::kSize;
        if (!written)
            writeError = errno;
    }
    // Closing flushes the last buffered PCM; a full disk may show only here.
    if (std::fclose(out.release()) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (written && failure.isEmpty() && !file.Commit())
        failure = QStringLiteral("写入 WAV 文件失败（%1）：\n%2")
                          .arg(Native(file.ErrorText()), Native(m_destination));
    if (!written && failure.isEmpty())
        failure = QStringLiteral("写入 WAV 文件失败（%1）：\n%2")
                          .arg(Native(FileAccess::ErrorText(writeError ? writeError : EIO)),
                               Native(m_destination));
    if (!failure.isEmpty()) {
        // The half-written file is of no use: it never gets the destination's name.
        file.Discard();
        return Fail(failure);
    }
    return true;
}

QString CWavExportThread::ReadFailure(int error) const
{
    return QStringLiteral("读取源文件时出错（%1）：\n%2")
            .arg(Native(FileAccess::ErrorText(error ? error : EIO)), Native(m_source));
}

// The meta-object code lives in this object (see CFrameStream.cpp).
#include "moc_CWavExportThread.cpp"
