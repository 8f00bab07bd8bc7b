#include "CExactSource.h"

#include "CMp3File.h"
#include "CMp3Frame.h"
#include "CSideInfo.h"
#include "MpegTables.h"

#include <algorithm>

CExactSource::CExactSource(const CMp3File &file) : m_file(file)
{
    const std::string &name = file.FileName();
    const int count = file.Count();
    if (count == 0) {
        m_fallback = "文件 " + name + " 中没有 MPEG 音频帧，已按原样复制，未添加文件头。";
        return;
    }
    std::vector<uint8_t> first;
    const CMp3Frame *f0 = file.Frame(0);
    first.resize(static_cast<size_t>(std::max(f0->StoredLength(), 0)));
    const int got = file.ReadAt(f0->FrameStart(), first.data(), static_cast<int>(first.size()));
    if (m_tag.Read(first.data(), static_cast<size_t>(got)))
        m_headerFrames = 1;

    // Whole frames only: a frame cut short by the end of the file is left out.
    int end = count;
    while (end > m_headerFrames) {
        const CMp3Frame *f = file.Frame(end - 1);
        if (f->FrameStart() + f->StoredLength() <= file.FileSize())
            break;
        --end;
    }
    m_audioFrames = end - m_headerFrames;
    if (m_audioFrames <= 0) {
        m_fallback = "文件 " + name + " 中没有 MPEG 音频帧，已按原样复制，未添加文件头。";
        return;
    }
    const CMp3Frame *a0 = file.Frame(m_headerFrames);
    file.ReadAt(a0->FrameStart(), m_firstHeader, 4);
    m_cbr = true;
    m_cbrIndex = a0->BitrateIndex();
    for (int i = m_headerFrames; i < end; ++i) {
        const CMp3Frame *f = file.Frame(i);
        if (f->Layer() != MpegTables::kLayer3) {
            m_fallback = "文件 " + name + " 不是 MPEG Layer III 音频，已按原样复制，未添加文件头。";
            return;
        }
        if (f->BitrateIndex() == 0 || f->BitrateIndex() == 15) {
            m_fallback = "文件 " + name + " 使用自由格式码率，已按原样复制，未添加文件头。";
            return;
        }
        if (f->Version() != a0->Version() || f->SampleRateIndex() != a0->SampleRateIndex()) {
            m_fallback =
                "文件 " + name + " 中的 MPEG 版本或采样率有变化，已按原样复制，未添加文件头。";
            return;
        }
        if (f->BitrateIndex() != m_cbrIndex)
            m_cbr = false;
    }
    m_spf = MpegTables::SamplesPerFrame(a0->Version(), MpegTables::kLayer3);
    const int64_t raw = int64_t(m_audioFrames) * m_spf;
    m_total = HasGapless() ? std::max<int64_t>(0, raw - m_tag.Delay() - m_tag.Padding()) : raw;
}

int64_t CExactSource::FrameOffset(int a) const
{
    return m_file.Frame(m_headerFrames + a)->FrameStart();
}

int CExactSource::FrameLength(int a) const
{
    return m_file.Frame(m_headerFrames + a)->StoredLength();
}

bool CExactSource::ReadFrame(int a, std::vector<uint8_t> &bytes) const
{
    const int length = FrameLength(a);
    bytes.resize(static_cast<size_t>(std::max(length, 0)));
    return length > 0 && m_file.ReadAt(FrameOffset(a), bytes.data(), length) == length;
}

bool CExactSource::ReadSideInfo(int a, CSideInfo &info) const
{
    uint8_t head[CSideInfo::kReadBytes];
    const int want = std::min<int>(CSideInfo::kReadBytes, FrameLength(a));
    const int got = m_file.ReadAt(FrameOffset(a), head, want);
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
        const int data = std::min<int>(info.DataBytes(), static_cast<int>(frame.size()) - info.DataOffset());
        const int take = std::min(missing, std::max(data, 0));
        std::copy(frame.end() - take, frame.end(), out.begin() + (missing - take));
        missing -= take;
    }
    return out;
}
