#include "CFrameStream.h"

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

// Byte reader over the caller's stream. Every read that delivers nothing ends the scan, whether
// the stream reports its end or failed, so the scan always stops.
class CFrameStream::Reader final {
public:
    explicit Reader(std::FILE *file) : m_file(file)
    {
        const off_t pos = ftello(file);
        m_pos = pos < 0 ? 0 : static_cast<int64_t>(pos);
    }

    int Get()
    {
        const int c = getc_unlocked(m_file);
        if (c == EOF) {
            m_ended = true;
            return -1;
        }
        ++m_pos;
        return c;
    }
    void Unget(int c)
    {
        ungetc(c, m_file);
        --m_pos;
    }
    // Reads up to `size` bytes; returns the bytes delivered.
    size_t Read(uint8_t *buffer, size_t size)
    {
        const size_t got = std::fread(buffer, 1, size, m_file);
        m_pos += static_cast<int64_t>(got);
        if (got < size)
            m_ended = true;
        return got;
    }
    // Passes over `size` bytes, seeking where the stream allows it.
    void Skip(int64_t size)
    {
        if (size <= 0)
            return;
        if (fseeko(m_file, static_cast<off_t>(size), SEEK_CUR) == 0) {
            m_pos += size;
            return;
        }
        uint8_t scratch[4096];
        while (size > 0 && !m_ended) {
            const size_t n = Read(scratch, static_cast<size_t>(std::min<int64_t>(size, sizeof scratch)));
            size -= static_cast<int64_t>(n);
        }
    }
    bool Ended() const { return m_ended; }
    bool Failed() const { return std::ferror(m_file) != 0; }
    int64_t Position() const { return m_pos; }

    // The sync search: true when the next byte is byte 1 of a header (0xFF consumed). A byte read
    // as byte 1 and rejected is not looked at again as a possible 0xFF.
    bool FindSync()
    {
        for (;;) {
            const int c = Get();
            if (c < 0)
                return false;
            if (c != 0xFF)
                continue;
            const int b = Get();
            if (b < 0)
                return false;
            if ((b & 0xE2) == 0xE2 && b != 0xFF) {
                Unget(b);
                return true;
            }
        }
    }

private:
    std::FILE *m_file;
    int64_t m_pos = 0;
    bool m_ended = false;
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
    Reader in(input);
    CStreamFrame frame; // reused: its buffer keeps its capacity from frame to frame
    int visited = 0;
    bool found = in.FindSync();
    while (found) {
        // The header rules (tables, versions, layers, lengths) are the frame index's own.
        const int64_t start = in.Position() - 1;
        const int b1 = in.Get();
        const int b2 = b1 < 0 ? -1 : in.Get();
        if (b2 < 0)
            break; // header cut off by the end
        const int versionCode = (b1 >> 3) & 3;
        const int layer = (b1 >> 1) & 3;
        const int bitrate = MpegTables::Bitrate(versionCode, layer, (b2 >> 4) & 15);
        const int sampleRate = MpegTables::SampleRate(versionCode, (b2 >> 2) & 3);
        if (bitrate <= 0 || sampleRate <= 0) {
            // Reserved version, free format, bitrate index 15 or sample-rate index 3: not a
            // frame; the search goes on behind byte 2.
            found = in.FindSync();
            continue;
        }
        const int b3 = in.Get();
        if (b3 < 0)
            break;
        const uint8_t header[4] = {0xFF, static_cast<uint8_t>(b1), static_cast<uint8_t>(b2),
                                   static_cast<uint8_t>(b3)};

        frame.m_bitrate = bitrate;
        frame.m_sampleRate = sampleRate;
        frame.m_padding = (b2 >> 1) & 1;
        frame.m_channels = ((b3 >> 6) & 3) == 3 ? 1 : 2;
        frame.m_version = StreamVersion(versionCode);
        frame.m_layer = layer;
        frame.m_length = MpegTables::FrameLength(versionCode, layer, bitrate, sampleRate,
                                                 frame.m_padding);
        frame.m_offset = start;
        if (frame.m_length < 4) { // never for a header the tables accept
            found = in.FindSync();
            continue;
        }
        if (loadData) {
            frame.m_data.resize(static_cast<size_t>(frame.m_length));
            std::copy(header, header + 4, frame.m_data.begin());
            const size_t got = in.Read(frame.m_data.data() + 4, frame.m_data.size() - 4);
            frame.m_data.resize(4 + got); // a frame cut short keeps the bytes present
        } else {
            frame.m_data.clear();
            in.Skip(frame.m_length - 4);
        }
        if (m_firstBitrate < 0) {
            m_firstBitrate = frame.m_bitrate;
            m_firstSampleRate = frame.m_sampleRate;
            m_firstChannels = frame.m_channels;
        }
        ++visited;
        if (!visit(frame))
            break;
        found = !in.Ended() && in.FindSync();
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
