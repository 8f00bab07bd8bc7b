// SPDX-License-Identifier: GPL-3.0-or-later
#include "CExactWriter.h"

#include "CExactPlan.h"
#include "CLameHeader.h"
#include "CExactSource.h"
#include "COutputFile.h"
#include "Crc16.h"
#include "FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Loops until every byte is written, because write may take only part of the buffer. It retries on
// EINTR. A return of 0 counts as failure, so the loop cannot spin. errno is left for the caller's
// message.
bool WriteAll(int fd, const uint8_t *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Positioned twin of WriteAll. pwrite leaves the descriptor's file offset alone, so the header
// frame can be rewritten in place after everything else has been appended.
bool PwriteAll(int fd, const uint8_t *data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

// The output while it is written: buffer, running music CRC and the error on the way.
class Output {
public:
    // The buffer is sized to what will actually be written. A 300 000-byte output gets 300 000
    // bytes, a large one gets kBufferBytes, and a total of 0 still gets 1 byte.
    Output(int fd, const std::string &path, const ExactOptions &options, int64_t total)
        : m_fd(fd), m_path(path), m_options(options), m_total(total)
    {
        // Left uninitialised: only filled bytes are written.
        m_size = static_cast<size_t>(
            std::clamp<int64_t>(total, 1, static_cast<int64_t>(CExactWriter::kBufferBytes)));
        m_buffer.reset(new uint8_t[m_size]);
    }

    // Caller fills up to `free` bytes at the returned pointer and then calls Commit. Commit
    // flushes a full buffer at once, so `free` is never 0 here and Append always makes progress.
    uint8_t *Space(size_t &free)
    {
        free = m_size - m_used;
        return m_buffer.get() + m_used;
    }
    // The CRC covers only music bytes and is taken before m_used moves, over exactly the n bytes
    // just filled. A full buffer is written out at once.
    bool Commit(size_t n, bool music)
    {
        if (music)
            m_crc = Crc16::Arc(m_crc, m_buffer.get() + m_used, n);
        m_used += n;
        return m_used < m_size || Flush();
    }
    bool Append(const uint8_t *data, size_t size, bool music)
    {
        while (size > 0) {
            size_t free = 0;
            uint8_t *to = Space(free);
            const size_t n = std::min(free, size);
            std::copy(data, data + n, to);
            if (!Commit(n, music))
                return false;
            data += n;
            size -= n;
        }
        return true;
    }
    // Counts written bytes toward progress and lets the callback cancel. Errors reach Fail, which
    // keeps only the first message.
    bool Flush()
    {
        if (m_used == 0)
            return true;
        if (!WriteAll(m_fd, m_buffer.get(), m_used)) {
            Fail("写入 " + m_path + " 失败：" + FileAccess::ErrorText(errno));
            return false;
        }
        m_done += static_cast<int64_t>(m_used);
        m_used = 0;
        if (m_options.progress && !m_options.progress(m_done, m_total)) {
            Fail("已取消写入 " + m_path + "。");
            return false;
        }
        return true;
    }
    // Adds `length` bytes whose CRC is known (copied without passing through the buffer).
    void AddCrc(uint16_t crc, int64_t length) { m_crc = Crc16::ArcCombine(m_crc, crc, length); }

    // Copies [offset, offset + length) of `in` behind what is written, inside the kernel where
    // it can (copy_file_range), else through the buffer; the bytes' CRC must be added apart.
    bool KernelCopy(const CExactSource &in, int64_t offset, int64_t length)
    {
        // copy_file_range with a null output offset writes at, and advances, the descriptor's file
        // offset. Buffered bytes must reach the file first, or they would land after the copied
        // run.
        if (!Flush())
            return false;
        bool kernel = true;
        while (length > 0) {
            const int64_t chunk = std::min<int64_t>(length, CExactWriter::kBufferBytes);
            ssize_t n = -1;
            if (kernel) {
                off_t from = static_cast<off_t>(offset);
                n = ::copy_file_range(in.Fd(), &from, m_fd, nullptr, static_cast<size_t>(chunk), 0);
                if (n < 0 && errno == EINTR)
                    continue;
                // EIO, ENOSPC, EDQUOT and EFBIG are real write failures. Any other error
                // (cross-device, unsupported) only means the kernel cannot copy between these two
                // files, so the rest goes through the buffer.
                if (n < 0 && errno != EIO && errno != ENOSPC && errno != EDQUOT && errno != EFBIG) {
                    kernel = false; // not between these two files: through the buffer
                    continue;
                }
                if (n < 0) {
                    Fail("写入 " + m_path + " 失败：" + FileAccess::ErrorText(errno));
                    return false;
                }
            } else {
                size_t free = 0;
                uint8_t *to = Space(free);
                const int want
                    = static_cast<int>(std::min<int64_t>(chunk, static_cast<int64_t>(free)));
                // Fallback path: committed as non-music because the run's CRC was already added
                // through AddCrc. Flushing each chunk writes it and reports progress at once.
                if (in.ReadAt(offset, to, want) != want) {
                    Fail("读取 " + in.Name() + " 失败。");
                    return false;
                }
                if (!Commit(static_cast<size_t>(want), false) || !Flush()) // counts and reports
                    return false;
                offset += want;
                length -= want;
                continue;
            }
            // No bytes copied while `length` is still left means the source ended early.
            if (n == 0) {
                Fail("读取 " + in.Name() + " 失败。");
                return false;
            }
            offset += n;
            length -= n;
            // Kernel-copied bytes never pass through Flush, so they are counted and reported here.
            m_done += n;
            if (m_options.progress && !m_options.progress(m_done, m_total)) {
                Fail("已取消写入 " + m_path + "。");
                return false;
            }
        }
        return true;
    }

    void Fail(const std::string &error)
    {
        if (m_error.empty())
            m_error = error;
    }
    const std::string &Error() const { return m_error; }
    uint16_t MusicCrc() const { return m_crc; }

private:
    int m_fd;
    const std::string &m_path;
    const ExactOptions &m_options;
    int64_t m_total;
    int64_t m_done = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_size = 0;
    size_t m_used = 0;
    uint16_t m_crc = 0;
    std::string m_error;
};

// Compares device and inode of the existing output path with each open input. This also catches a
// different spelling of the same file or a hard link. A path that does not exist yet fails stat
// and passes.
bool SameFile(const std::string &path, const CExactPlan &plan)
{
    struct stat out {};
    if (::stat(path.c_str(), &out) != 0)
        return false;
    for (const CExactSource *in : plan.Inputs()) {
        struct stat st {};
        if (in && in->Fd() >= 0 && ::fstat(in->Fd(), &st) == 0 && st.st_dev == out.st_dev
            && st.st_ino == out.st_ino)
            return true;
    }
    return false;
}

} // namespace

bool CExactWriter::Write(const CExactPlan &plan, const std::string &path,
                         const ExactOptions &options, ExactOutcome *outcome)
{
    // Lets callers pass a null outcome. Fields are reset so nothing stale survives a reused
    // outcome.
    ExactOutcome local;
    ExactOutcome &result = outcome ? *outcome : local;
    result = ExactOutcome();
    result.exact = plan.Exact();
    result.note = plan.Note();
    if (SameFile(path, plan)) {
        result.error = "输出文件 " + path + " 与输入文件相同。";
        return false;
    }
    // A file without audio of its inputs (nothing at all, or only a lone silent carrier made
    // here) is of no use to anyone: nothing is written. Frames that stand for source frames
    // whose data was never sent are made here too (silenced, as decoders play them): a piece of
    // them beside its carrier is written.
    const bool copiesAudio = std::any_of(plan.Items().begin(), plan.Items().end(),
                                         [](const CExactPlan::Item &item) { return item.input >= 0; });
    if (!copiesAudio && plan.Frames() < 2) {
        result.error = "没有可写入的音频帧，未创建 " + path + "。";
        return false;
    }

    // The header frame, built now with a zero music CRC and written again at the end.
    const CExactPlan::Header &h = plan.HeaderValues();
    CLameHeader tag;
    std::vector<uint8_t> headerFrame;
    int bitrateIndex = 0;
    // The plan's frame offsets count from the first audio frame, so each is shifted by the header
    // frame's length for the TOC. With a 417-byte header and 1 000 000 audio bytes, `bytes` is 1
    // 000 417 and frame 0 sits at 417.
    if (plan.Exact()) {
        bitrateIndex = CLameHeader::ChooseBitrateIndex(h.audioHeader, h.preferredBitrateIndex);
        const int headerBytes = CLameHeader::FrameLength(h.audioHeader, bitrateIndex);
        const int64_t bytes = headerBytes + plan.AudioBytes();
        std::vector<int64_t> offsets;
        offsets.reserve(plan.FrameOffsets().size());
        for (int64_t o : plan.FrameOffsets())
            offsets.push_back(o + headerBytes);
        tag.Prepare(h.sourceTag, h.info, plan.Frames(), bytes, h.delay, h.padding,
                    CLameHeader::MakeToc(offsets, bytes));
        // Placeholder with music CRC 0. It is serialized again at the end with the same audio
        // header and bitrate index, then written over these same bytes.
        tag.Serialize(h.audioHeader, bitrateIndex, 0, headerFrame);
        result.frames = plan.Frames();
        result.bytes = bytes;
        result.delay = h.delay;
        result.padding = h.padding;
    } else {
        result.frames = plan.Frames();
        result.bytes = plan.AudioBytes();
    }

    // The output is written beside its final name and takes it only when complete: a write
    // that fails or is cancelled leaves no piece and keeps what had that name.
    COutputFile file;
    if (!file.Open(path)) {
        result.error = "无法创建 " + path + "：" + file.ErrorText();
        return false;
    }
    const int fd = file.Fd();
    // The byte total used both for progress and for sizing the buffer.
    const int64_t total = static_cast<int64_t>(options.leader.size() + headerFrame.size())
        + plan.AudioBytes() + static_cast<int64_t>(options.trailer.size());
    Output out(fd, path, options, total);
    // Leader and header frame are not music, so they stay out of the CRC.
    bool ok = out.Append(options.leader.data(), options.leader.size(), false)
        && out.Append(headerFrame.data(), headerFrame.size(), false);
    for (const CExactPlan::Item &item : plan.Items()) {
        if (!ok)
            break;
        if (item.input < 0) {
            // Bytes the plan made itself (carrier or silenced frames) pass through the buffer and
            // are CRC'd as music.
            ok = out.Append(item.bytes.data(), item.bytes.size(), true);
            continue;
        }
        const CExactSource *in = plan.Inputs()[static_cast<size_t>(item.input)];
        // A run of walked frames: their CRCs are known, the bytes go inside the kernel.
        if (in->HasEntryCrcs()) {
            // Sums the walked CRCs of frames that lie back to back from item.offset. The last
            // frame's length is clipped to the file's end when it is cut short. For three 418-byte
            // frames at 1000, entries at 1000, 1418 and 1836 cover 1254 bytes, matching the item.
            int e = in->EntryAt(item.offset);
            int64_t covered = 0;
            uint16_t crc = 0;
            while (e >= 0 && e < in->Count() && covered < item.length
                   && in->EntryOffset(e) == item.offset + covered) {
                const int64_t length
                    = std::min<int64_t>(in->EntryLength(e), in->FileSize() - in->EntryOffset(e));
                crc = Crc16::ArcCombine(crc, in->EntryCrc(e), length);
                covered += length;
                ++e;
            }
            if (covered == item.length) {
                // The CRC is added before the copy, while m_crc still ends at the bytes written so
                // far.
                out.AddCrc(crc, item.length);
                ok = out.KernelCopy(*in, item.offset, item.length);
                continue;
            }
        }
        // Runs that the walked entries do not cover exactly are read into the buffer, and their
        // CRC is taken as they are committed.
        int64_t at = item.offset;
        int64_t left = item.length;
        while (ok && left > 0) {
            size_t free = 0;
            uint8_t *to = out.Space(free);
            const int want = static_cast<int>(std::min<int64_t>(left, static_cast<int64_t>(free)));
            if (in->ReadAt(at, to, want) != want) {
                out.Fail("读取 " + in->Name() + " 失败。");
                ok = false;
                break;
            }
            ok = out.Commit(static_cast<size_t>(want), true);
            at += want;
            left -= want;
        }
    }
    // The trailer is excluded from the music CRC. The final Flush writes whatever the buffer still
    // holds.
    ok = ok && out.Append(options.trailer.data(), options.trailer.size(), false) && out.Flush();
    if (ok && plan.Exact()) {
        // The header gets the real music CRC and goes back at its offset, right behind the leader.
        tag.Serialize(h.audioHeader, bitrateIndex, out.MusicCrc(), headerFrame);
        if (!PwriteAll(fd, headerFrame.data(), headerFrame.size(),
                       static_cast<off_t>(options.leader.size()))) {
            out.Fail("写入 " + path + " 失败：" + FileAccess::ErrorText(errno));
            ok = false;
        }
    }
    // Only a complete file takes its final name. On any failure Discard drops it and the first
    // recorded error is returned.
    if (ok && !file.Commit()) {
        out.Fail("写入 " + path + " 失败：" + file.ErrorText());
        ok = false;
    }
    if (!ok) {
        file.Discard();
        result.error = out.Error();
        return false;
    }
    return true;
}
