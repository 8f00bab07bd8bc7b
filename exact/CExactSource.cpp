// SPDX-License-Identifier: GPL-3.0-or-later
#include "CExactSource.h"

#include "CFrameSync.h"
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

// Copies the scanned frame list of `file` and reads through its descriptor. m_ownsFd is not set
// here, and no per-entry CRCs are gathered, unlike Walk.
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

// When the open fails, the constructor returns before Walk and Model, so there are no entries.
// Callers check OpenError first, as CExactJoin::Write does.
CExactSource::CExactSource(const std::string &path) : m_name(path)
{
    m_fd = FileAccess::OpenForRead(path, &m_openError);
    if (m_fd < 0)
        return;
    m_ownsFd = true;
    struct stat st {};
    // If fstat fails, m_fileSize keeps its initial value.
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
    // Returns the count of bytes read. That count is short at the end of the file or on an error,
    // and calls interrupted by a signal are retried.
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

// The index's frame search (CFrameSync, as CMp3File::Scan uses it) over this source's reads,
// with each frame's CRC over its bytes inside the file read through the same window.
void CExactSource::Walk()
{
    // The frame search starts behind any leading ID3v2 tag; a negative size from Id3v2Size counts
    // as none.
    const int64_t start = std::max<int64_t>(Id3v2Size::Leading(m_fd), 0);
    CFrameSync sync([this](int64_t offset, uint8_t *buffer,
                           int size) { return ReadAt(offset, buffer, size); },
                    start);
    std::vector<uint8_t> bytes;
    CFrameSync::Frame f;
    // Each search resumes at the end of the frame just found, so the frames come in rising offset
    // order, which EntryAt's binary search depends on.
    for (int64_t from = start; sync.Find(from, f); from = f.offset + f.length) {
        const uint32_t h = f.header;
        // The version, layer, bit-rate index and sample-rate index are the MPEG header's bit
        // fields at bits 19, 17, 12 and 10.
        m_entries.push_back({f.offset, f.length, static_cast<uint8_t>((h >> 19) & 3),
                             static_cast<uint8_t>((h >> 17) & 3),
                             static_cast<uint8_t>((h >> 12) & 15),
                             static_cast<uint8_t>((h >> 10) & 3)});
        bytes.resize(static_cast<size_t>(f.length));
        const int got = sync.Read(f.offset, bytes.data(), f.length);
        // The CRC covers only the bytes actually read, so a frame cut short by the end of the file
        // gets the CRC of its shorter bytes.
        m_crcs.push_back(Crc16::Arc(0, bytes.data(), static_cast<size_t>(std::max(got, 0))));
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
    // When the first index frame parses as a LAME/Xing tag, it counts as a header frame and the
    // audio frames start after it.
    if (m_tag.Read(first.data(), static_cast<size_t>(got)))
        m_headerFrames = 1;

    // Whole frames only: a frame cut short by the end of the file is left out.
    int end = count;
    // Frames that run past the file are dropped from the end. For example, with a 1000-byte file,
    // an entry at 900 that is 200 long is left out.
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
    // Each audio frame must be Layer III, not free format, and share the first frame's version and
    // a non-reserved rate index. The first frame that fails sets the note and returns, before
    // m_spf and m_total are set.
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
    // For example, 100 frames of 1152 samples with a delay of 576 and a padding of 1000 give
    // 113624 samples; the result never goes below 0.
    m_total = HasGapless() ? std::max<int64_t>(0, raw - m_tag.Delay() - m_tag.Padding()) : raw;

    // Only frames with fewer data bytes in front than a reservoir holds can reach before them.
    const int reservoir = MpegTables::ReservoirBytes(a0.version);
    int64_t before = 0;
    for (int a = 0; a < m_audioFrames && before < reservoir; ++a) {
        CSideInfo info;
        if (!ReadSideInfo(a, info))
            break;
        // Frame a misses whatever its main data begin reaches past the data bytes in front of it.
        // If it points back 300 bytes with 200 in front, 100 bytes were never sent.
        m_neverSent.push_back(static_cast<int>(std::max<int64_t>(info.MainDataBegin() - before, 0)));
        before += std::max(info.DataBytes(), 0);
    }
}

// Frames past the list (those behind a reservoir's worth of data) report 0.
int CExactSource::NeverSentBytes(int a) const
{
    return a >= 0 && static_cast<size_t>(a) < m_neverSent.size()
        ? m_neverSent[static_cast<size_t>(a)]
        : 0;
}

int CExactSource::EntryAt(int64_t offset) const
{
    // Only an entry that starts exactly at `offset` matches; any other offset gives -1.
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
    // Fails when the frame has no length or the read comes up short. `bytes` is resized either
    // way.
    return length > 0 && ReadAt(FrameOffset(a), bytes.data(), length) == length;
}

bool CExactSource::ReadSideInfo(int a, CSideInfo &info) const
{
    uint8_t head[CSideInfo::kReadBytes];
    // Only the frame's start is read: kReadBytes, or the whole frame when it is shorter.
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
    // The loop walks back from frame a - 1 and fills `out` from its end with each frame's last
    // data bytes. For count 300, a frame with 200 data bytes fills out[100, 300) and the one
    // before it gives out[0, 100). Bytes that no frame supplies stay zero at the front.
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
