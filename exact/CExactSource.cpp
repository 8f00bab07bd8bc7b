#include "CExactSource.h"

#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CSideInfo.h"
#include "Crc16.h"
#include "FileAccess.h"
#include "Id3v2Size.h"
#include "MpegTables.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

CExactSource::CExactSource(const CMp3File &file)
    : m_name(file.FileName()), m_fd(file.Fd()), m_fileSize(file.FileSize())
{
    m_entries.reserve(static_cast<size_t>(file.Count()));
    for (int i = 0; i < file.Count(); ++i) {
        const CMp3Frame *f = file.Frame(i);
        m_entries.push_back({f->FrameStart(), f->StoredLength(), static_cast<uint8_t>(f->Version()),
                             static_cast<uint8_t>(f->Layer()),
                             static_cast<uint8_t>(f->BitrateIndex()),
                             static_cast<uint8_t>(f->SampleRateIndex())});
    }
    Model();
}

CExactSource::CExactSource(const std::string &path) : m_name(path)
{
    m_fd = FileAccess::OpenForRead(path, &m_openError);
    if (m_fd < 0)
        return;
    m_ownsFd = true;
    struct stat st {};
    if (::fstat(m_fd, &st) == 0)
        m_fileSize = st.st_size;
    Walk();
    Model();
}

CExactSource::~CExactSource()
{
    if (m_ownsFd && m_fd >= 0)
        ::close(m_fd);
}

int CExactSource::ReadAt(int64_t offset, uint8_t *buffer, int size) const
{
    if (m_fd < 0 || offset < 0 || size <= 0 || !buffer)
        return 0;
    int done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd, buffer + done, static_cast<size_t>(size - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<int>(got);
    }
    return done;
}

// The index's scan rules (CMp3Frame::FindHeader, Next) over a read window instead of a cursor:
// the next 0xFF, byte 1 accepted by MpegTables::AcceptsByte1, a valid bit rate, then a jump by
// the frame's length (the first frame's length where the header gives none).
void CExactSource::Walk()
{
    const int64_t start = std::max<int64_t>(Id3v2Size::Leading(m_fd), 0);
    // A window of its own, left uninitialised: the reads fill what is used.
    constexpr int kWindow = 256 << 10;
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kWindow]);
    uint8_t *const window = buffer.get();
    int64_t windowStart = 0;
    int windowFill = 0;
    auto byteAt = [&](int64_t pos, uint8_t &byte) {
        if (pos < windowStart || pos >= windowStart + windowFill) {
            windowStart = pos;
            windowFill = ReadAt(pos, window, kWindow);
            if (windowFill <= 0) {
                windowFill = 0;
                return false;
            }
        }
        byte = window[static_cast<size_t>(pos - windowStart)];
        return true;
    };
    int firstLength = 0;
    int64_t pos = start;
    for (;;) {
        uint8_t b0 = 0;
        if (!byteAt(pos, b0))
            return;
        if (b0 != 0xFF) {
            const size_t at = static_cast<size_t>(pos - windowStart);
            const void *hit = std::memchr(window + at, 0xFF, static_cast<size_t>(windowFill) - at);
            pos = hit ? windowStart + (static_cast<const uint8_t *>(hit) - window)
                      : windowStart + windowFill;
            continue;
        }
        const int64_t frameStart = pos;
        uint8_t b[4] = {0xFF, 0, 0, 0};
        if (!byteAt(pos + 1, b[1]))
            return;
        if (!MpegTables::AcceptsByte1(b[1])) {
            pos += 2;
            continue;
        }
        if (!byteAt(pos + 2, b[2]))
            return;
        const int version = (b[1] >> 3) & 3;
        const int layer = (b[1] >> 1) & 3;
        const int bitrate = MpegTables::Bitrate(version, layer, b[2] >> 4);
        if (bitrate <= 0) {
            pos += 3;
            continue;
        }
        if (!byteAt(pos + 3, b[3]))
            return;
        const int rateIndex = (b[2] >> 2) & 3;
        const int computed = MpegTables::FrameLength(
            version, layer, bitrate, MpegTables::SampleRate(version, rateIndex), (b[2] >> 1) & 1);
        // As the index: an entry whose header gives no length keeps length 0, while the walk
        // moves on by the first frame's length.
        const int length = computed > 10 ? computed : 0;
        if (computed > 10 && firstLength == 0)
            firstLength = computed;
        const int step = length > 0 ? length : (firstLength > 0 ? firstLength : 1);
        m_entries.push_back({frameStart, length, static_cast<uint8_t>(version),
                             static_cast<uint8_t>(layer), static_cast<uint8_t>(b[2] >> 4),
                             static_cast<uint8_t>(rateIndex)});
        // The frame's CRC over its bytes inside the file, read through the same window.
        uint16_t crc = 0;
        int64_t p = frameStart;
        int64_t left = std::min<int64_t>(length, m_fileSize - frameStart);
        uint8_t unused = 0;
        while (left > 0 && byteAt(p, unused)) {
            const int64_t n = std::min<int64_t>(left, windowStart + windowFill - p);
            crc = Crc16::Arc(crc, window + (p - windowStart), static_cast<size_t>(n));
            p += n;
            left -= n;
        }
        m_crcs.push_back(crc);
        pos = frameStart + step;
    }
}

void CExactSource::Model()
{
    const std::string &name = m_name;
    const int count = Count();
    if (count == 0) {
        m_fallback = "文件 " + name + " 中没有 MPEG 音频帧，已按原样复制，未添加文件头。";
        return;
    }
    std::vector<uint8_t> first(static_cast<size_t>(std::max(EntryLength(0), 0)));
    const int got = ReadAt(EntryOffset(0), first.data(), static_cast<int>(first.size()));
    if (m_tag.Read(first.data(), static_cast<size_t>(got)))
        m_headerFrames = 1;

    // Whole frames only: a frame cut short by the end of the file is left out.
    int end = count;
    while (end > m_headerFrames && EntryOffset(end - 1) + EntryLength(end - 1) > m_fileSize)
        --end;
    m_audioFrames = end - m_headerFrames;
    if (m_audioFrames <= 0) {
        m_fallback = "文件 " + name + " 中没有 MPEG 音频帧，已按原样复制，未添加文件头。";
        return;
    }
    const Entry &a0 = m_entries[static_cast<size_t>(m_headerFrames)];
    ReadAt(a0.offset, m_firstHeader, 4);
    m_cbr = true;
    m_cbrIndex = a0.bitrateIndex;
    for (int i = m_headerFrames; i < end; ++i) {
        const Entry &f = m_entries[static_cast<size_t>(i)];
        if (f.layer != MpegTables::kLayer3) {
            m_fallback = "文件 " + name + " 不是 MPEG Layer III 音频，已按原样复制，未添加文件头。";
            return;
        }
        if (f.bitrateIndex == 0 || f.bitrateIndex == 15) {
            m_fallback = "文件 " + name + " 使用自由格式码率，已按原样复制，未添加文件头。";
            return;
        }
        if (f.version != a0.version || f.rateIndex != a0.rateIndex || f.rateIndex == 3) {
            m_fallback
                = "文件 " + name + " 中的 MPEG 版本或采样率有变化，已按原样复制，未添加文件头。";
            return;
        }
        if (f.bitrateIndex != m_cbrIndex)
            m_cbr = false;
    }
    m_spf = MpegTables::SamplesPerFrame(a0.version, MpegTables::kLayer3);
    const int64_t raw = int64_t(m_audioFrames) * m_spf;
    m_total = HasGapless() ? std::max<int64_t>(0, raw - m_tag.Delay() - m_tag.Padding()) : raw;

    // Only frames with fewer data bytes in front than a reservoir holds can reach before them.
    const int reservoir = MpegTables::ReservoirBytes(a0.version);
    int64_t before = 0;
    for (int a = 0; a < m_audioFrames && before < reservoir; ++a) {
        CSideInfo info;
        if (!ReadSideInfo(a, info))
            break;
        m_neverSent.push_back(static_cast<int>(std::max<int64_t>(info.MainDataBegin() - before, 0)));
        before += std::max(info.DataBytes(), 0);
    }
}

int CExactSource::NeverSentBytes(int a) const
{
    return a >= 0 && static_cast<size_t>(a) < m_neverSent.size()
        ? m_neverSent[static_cast<size_t>(a)]
        : 0;
}

int CExactSource::EntryAt(int64_t offset) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), offset,
                                     [](const Entry &e, int64_t at) { return e.offset < at; });
    return it != m_entries.end() && it->offset == offset ? static_cast<int>(it - m_entries.begin())
                                                         : -1;
}

int64_t CExactSource::FrameOffset(int a) const
{
    return EntryOffset(m_headerFrames + a);
}

int CExactSource::FrameLength(int a) const
{
    return EntryLength(m_headerFrames + a);
}

bool CExactSource::ReadFrame(int a, std::vector<uint8_t> &bytes) const
{
    const int length = FrameLength(a);
    bytes.resize(static_cast<size_t>(std::max(length, 0)));
    return length > 0 && ReadAt(FrameOffset(a), bytes.data(), length) == length;
}

bool CExactSource::ReadSideInfo(int a, CSideInfo &info) const
{
    uint8_t head[CSideInfo::kReadBytes];
    const int want = std::min<int>(CSideInfo::kReadBytes, FrameLength(a));
    const int got = ReadAt(FrameOffset(a), head, want);
    return info.Read(head, static_cast<size_t>(got));
}

std::vector<uint8_t> CExactSource::ReservoirBefore(int a, int count) const
{
    std::vector<uint8_t> out(static_cast<size_t>(std::max(count, 0)), 0);
    int missing = count;
    std::vector<uint8_t> frame;
    CSideInfo info;
    for (int j = a - 1; j >= 0 && missing > 0; --j) {
        if (!ReadFrame(j, frame) || !info.Read(frame.data(), frame.size()))
            break;
        const int data
            = std::min<int>(info.DataBytes(), static_cast<int>(frame.size()) - info.DataOffset());
        const int take = std::min(missing, std::max(data, 0));
        std::copy(frame.end() - take, frame.end(), out.begin() + (missing - take));
        missing -= take;
    }
    return out;
}
