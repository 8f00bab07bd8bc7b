#include "CWavExportThread.h"

#include "CFrameStream.h"
#include "CWavHeader.h"
#include "Id3v2Size.h"

#include <cstdio>
#include <filesystem>

#include <sys/types.h>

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

    // The audio starts behind the leading ID3v2 tags (all of them), as in the frame index.
    const int64_t audioStart = Id3v2Size::Leading(m_source);
    FilePtr in(std::fopen(m_source.c_str(), "rb"));
    if (!in)
        return Fail(QStringLiteral("无法打开源文件：\n%1").arg(Native(m_source)));
    std::setvbuf(in.get(), nullptr, _IOFBF, kStreamBuffer);
    if (fseeko(in.get(), static_cast<off_t>(audioStart), SEEK_SET) != 0)
        return Fail(QStringLiteral("读取源文件时出错：\n%1").arg(Native(m_source)));

    CFrameStream stream;
    connect(&stream, &CFrameStream::Progress, this, &CWavExportThread::Progress,
            Qt::DirectConnection);
    m_frames = stream.ScanFrames(in.get(), true, false);
    if (stream.InputFailed())
        return Fail(QStringLiteral("读取源文件时出错：\n%1").arg(Native(m_source)));
    in.reset();
    if (m_frames == 0)
        return Fail(QStringLiteral("源文件中没有找到 MP3 音频帧，无法转换为 WAV 文件：\n%1")
                        .arg(Native(m_source)));

    // The destination is created only now, so a refused conversion leaves it untouched.
    FilePtr out(std::fopen(m_destination.c_str(), "wb"));
    if (!out)
        return Fail(QStringLiteral("无法创建 WAV 文件：\n%1").arg(Native(m_destination)));
    std::setvbuf(out.get(), nullptr, _IOFBF, kStreamBuffer);

    CWavHeader header;
    bool written = header.Write(out.get()) == CWavHeader::kSize; // placeholder, rewritten below
    if (written) {
        m_pcmBytes = stream.DecodeAll(out.get());
        written = !stream.OutputFailed();
    }
    if (written) {
        header.SetSampleRate(stream.FirstSampleRate());
        header.SetChannels(stream.FirstChannels());
        header.SetFileSize(CWavHeader::kSize + m_pcmBytes);
        written = fseeko(out.get(), 0, SEEK_SET) == 0 && header.Write(out.get()) == CWavHeader::kSize;
    }
    // Closing flushes the last buffered PCM; a full disk may show only here.
    written = std::fclose(out.release()) == 0 && written;
    if (!written) {
        // The half-written file is of no use; a device or other special file is left alone.
        if (fs::is_regular_file(fs::path(m_destination), ec))
            fs::remove(fs::path(m_destination), ec);
        return Fail(QStringLiteral("写入 WAV 文件失败（磁盘已满或没有写入权限？）：\n%1")
                        .arg(Native(m_destination)));
    }
    return true;
}

// The meta-object code lives in this object (see CFrameStream.cpp).
#include "moc_CWavExportThread.cpp"
