// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameStream.h"

#include "CFrameSync.h"
#include "CFreeFormatScan.h"
#include "MpegTables.h"

#include <algorithm>

#include <sys/types.h>

namespace {

// 2-bit version code onto the reader's numbering: 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5, 0 = reserved.
int StreamVersion(int versionCode)
{
    static const int kVersions[4] = {3, 0, 2, 1};
    return kVersions[versionCode & 3];
}

} // namespace

// Positioned reads over the caller's stream for the frame search. The search asks for the
// bytes in file order (see CFrameSync), so a stream that cannot seek works as long as nothing
// earlier is asked again; one that can seek is positioned where needed. A read that delivers
// nothing ends the search like the end of the input, so the scan always stops.
class CFrameStream::Reader final {
public:
    explicit Reader(std::FILE *file) : m_file(file)
    {
        const off_t pos = ftello(file);
        m_pos = pos < 0 ? 0 : static_cast<int64_t>(pos);
        m_start = m_pos;
    }

    int64_t Start() const { return m_start; }

    int ReadAt(int64_t offset, uint8_t *buffer, int size)
    {
        if (offset != m_pos) {
            if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0) {
                m_pos = offset;
            } else {
                // Not seekable: pass over the bytes up to `offset` (earlier ones are gone).
                uint8_t scratch[4096];
                while (m_pos < offset) {
                    const size_t want
                        = static_cast<size_t>(std::min<int64_t>(offset - m_pos, sizeof scratch));
                    const size_t got = std::fread(scratch, 1, want, m_file);
                    m_pos += static_cast<int64_t>(got);
                    if (got < want)
                        break;
                }
                if (m_pos != offset)
                    return 0;
            }
        }
        const size_t got = std::fread(buffer, 1, static_cast<size_t>(size), m_file);
        m_pos += static_cast<int64_t>(got);
        return static_cast<int>(got);
    }

    bool Failed() const { return std::ferror(m_file) != 0; }

private:
    std::FILE *m_file;
    int64_t m_pos = 0;
    int64_t m_start = 0;
};

CFrameStream::CFrameStream(QObject *parent)
    : QObject(parent), m_decoder(std::make_unique<CMp3Decoder>())
{
}

CFrameStream::~CFrameStream() = default;

const CStreamFrame *CFrameStream::Frame(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    return m_frames[static_cast<size_t>(i)].get();
}

int CFrameStream::FirstBitrate() const
{
    return m_firstBitrate;
}

int CFrameStream::FirstSampleRate() const
{
    return m_firstSampleRate;
}

int CFrameStream::FirstChannels() const
{
    return m_firstChannels;
}

template <typename Visit>
int CFrameStream::Scan(std::FILE *input, bool loadData, Visit &&visit)
{
    if (!input) {
        m_inputFailed = true;
        return 0;
    }
    // The frames are those of the frame index (CFrameSync): chained headers of any layer, free
    // format measured, other formats refused.
    Reader in(input);
    CFrameSync sync([&in](int64_t offset, uint8_t *buffer,
                          int size) { return in.ReadAt(offset, buffer, size); },
                    in.Start());
    CStreamFrame frame; // reused: its buffer keeps its capacity from frame to frame
    int visited = 0;
    CFrameSync::Frame found;
    for (int64_t from = in.Start(); sync.Find(from, found); from = found.offset + found.length) {
        const uint32_t h = found.header;
        const int versionCode = (h >> 19) & 3;
        frame.m_layer = (h >> 17) & 3;
        frame.m_sampleRate = MpegTables::SampleRate(versionCode, (h >> 10) & 3);
        frame.m_padding = (h >> 9) & 1;
        frame.m_channels = ((h >> 6) & 3) == 3 ? 1 : 2;
        frame.m_version = StreamVersion(versionCode);
        frame.m_length = found.length;
        frame.m_offset = found.offset;
        frame.m_bitrate = CFreeFormatScan::IsFreeFormat(h)
            ? MpegTables::FreeFormatBitrate(versionCode, frame.m_layer, frame.m_sampleRate,
                                            found.length - CFreeFormatScan::PaddingBytes(h))
            : MpegTables::Bitrate(versionCode, frame.m_layer, (h >> 12) & 15);
        if (loadData) {
            frame.m_data.resize(static_cast<size_t>(found.length));
            // A frame cut short keeps the bytes present.
            frame.m_data.resize(static_cast<size_t>(
                std::max(sync.Read(found.offset, frame.m_data.data(), found.length), 0)));
        } else {
            frame.m_data.clear();
        }
        if (m_firstBitrate < 0) {
            m_firstBitrate = frame.m_bitrate;
            m_firstSampleRate = frame.m_sampleRate;
            m_firstChannels = frame.m_channels;
        }
        ++visited;
        if (!visit(frame))
            break;
    }
    if (in.Failed())
        m_inputFailed = true;
    return visited;
}

int CFrameStream::ScanFrames(std::FILE *input, bool loadData, bool stopAfterFirst)
{
    const int added = Scan(input, loadData, [&](CStreamFrame &frame) {
        m_frames.push_back(std::make_unique<CStreamFrame>(std::move(frame)));
        frame.m_data = {}; // moved from: start the next frame from a known state
        emit FrameFound(m_frames.back().get());
        return !stopAfterFirst;
    });
    return stopAfterFirst && added > 0 ? 1 : Count();
}

int CFrameStream::VisitFrames(std::FILE *input, bool loadData,
                              const std::function<bool(const CStreamFrame &)> &visit)
{
    return Scan(input, loadData, [&](const CStreamFrame &frame) { return visit(frame); });
}

void CFrameStream::ReportProgress(int i, int n, int &last)
{
    const int percent = static_cast<int>(static_cast<int64_t>(i) * 100 / n);
    if (percent != last) {
        last = percent;
        emit Progress(percent);
    }
}

// The decoder's input of one feed and its PCM output buffer.
struct CFrameStream::Pcm {
    static constexpr int kGroup = 5; // frames per feed
    Pcm() : out(10240) { in.reserve(10240); }
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
    int64_t written = 0;
};

// Feeds the collected bytes and drains every frame the decoder completes; false when a write
// failed.
bool CFrameStream::FeedAndDrain(Pcm &pcm, std::FILE *output)
{
    const uint8_t *data = pcm.in.empty() ? nullptr : pcm.in.data();
    int size = static_cast<int>(pcm.in.size());
    for (;;) {
        int produced = 0;
        const CMp3Decoder::Result r = m_decoder->Feed(data, size, pcm.out.data(),
                                                      static_cast<int>(pcm.out.size()), &produced);
        if (r != CMp3Decoder::Ok)
            break;
        if (produced > 0) {
            if (!output || std::fwrite(pcm.out.data(), 1, static_cast<size_t>(produced), output)
                               != static_cast<size_t>(produced)) {
                m_outputFailed = true;
                return false;
            }
            pcm.written += produced;
        }
        data = nullptr;
        size = 0;
    }
    pcm.in.clear();
    return true;
}

int64_t CFrameStream::DecodeAll(std::FILE *output)
{
    const int n = Count();
    if (n == 0)
        return 0;
    Pcm pcm;
    int last = -1;
    for (int i = 0; i < n; ++i) {
        ReportProgress(i, n, last);
        const CStreamFrame &frame = *m_frames[static_cast<size_t>(i)];
        pcm.in.insert(pcm.in.end(), frame.Data(), frame.Data() + frame.DataSize());
        if ((i + 1) % Pcm::kGroup == 0 && !FeedAndDrain(pcm, output))
            return pcm.written;
    }
    if (!pcm.in.empty())
        FeedAndDrain(pcm, output);
    return pcm.written;
}

int64_t CFrameStream::DecodeStream(std::FILE *input, int64_t inputEnd, std::FILE *output,
                                   int *frames)
{
    Pcm pcm;
    int last = -1;
    const off_t position = input ? ftello(input) : -1;
    const int64_t start = position < 0 ? 0 : static_cast<int64_t>(position);
    const int64_t span = std::max<int64_t>(inputEnd - start, 1);
    int decoded = 0;
    bool writing = true;
    Scan(input, true, [&](const CStreamFrame &frame) {
        const int64_t done = std::clamp<int64_t>(frame.Offset() - start, 0, span - 1);
        const int percent = static_cast<int>(done * 100 / span);
        if (percent != last) {
            last = percent;
            emit Progress(percent);
        }
        pcm.in.insert(pcm.in.end(), frame.Data(), frame.Data() + frame.DataSize());
        ++decoded;
        if (decoded % Pcm::kGroup == 0)
            writing = FeedAndDrain(pcm, output);
        return writing;
    });
    if (writing && !pcm.in.empty())
        FeedAndDrain(pcm, output);
    if (frames)
        *frames = decoded;
    return pcm.written;
}

int CFrameStream::WriteAll(std::FILE *output)
{
    const int n = Count();
    int last = -1;
    for (int i = 0; i < n; ++i) {
        ReportProgress(i, n, last);
        const CStreamFrame &frame = *m_frames[static_cast<size_t>(i)];
        if (frame.DataSize() == 0)
            continue;
        if (!output || std::fwrite(frame.Data(), 1, static_cast<size_t>(frame.DataSize()), output)
                           != static_cast<size_t>(frame.DataSize())) {
            m_outputFailed = true;
            break;
        }
    }
    return n;
}

// The meta-object code lives in this object, so a program that links this class alone does not
// pull in the rest of the library's meta-objects (and the multimedia libraries behind them).
#include "moc_CFrameStream.cpp"
