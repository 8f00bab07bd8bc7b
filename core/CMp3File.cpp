// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMp3File.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "CFileSignature.h"
#include "CFreeFormatScan.h"
#include "CId3v1Tag.h"
#include "CLevelFiller.h"
#include "CLevelMeter.h"
#include "FileAccess.h"
#include "Id3v2Size.h"
#include "MpegTables.h"

CMp3File::CMp3File(const std::string &path) : m_path(path)
{
    // A named pipe never blocks the open, and only regular files are taken: a folder, a pipe
    // or a device gives an empty index and the reason in OpenError().
    m_fd = FileAccess::OpenForRead(path, &m_openError);
    if (m_fd >= 0) {
        struct stat st {};
        if (fstat(m_fd, &st) == 0)
            m_fileSize = st.st_size;
    }
    m_audioStart = Id3v2Size::Leading(m_fd);
    if (m_fd >= 0) {
        const char *format = CFileSignature::FormatOf(
            [this](int64_t offset, uint8_t *buffer, int size) {
                return ReadAt(offset, buffer, size);
            },
            m_audioStart);
        m_refusal = CFileSignature::Refusal(format);
    }
    m_cursor = std::make_unique<CMp3Frame>(this);
    m_id3v1 = std::make_unique<CId3v1Tag>(this);
    m_levelMeter = std::make_unique<CLevelMeter>(*this, m_decoder);
}

CMp3File::~CMp3File()
{
    m_levelFiller.reset();
    m_frames.clear();
    m_id3v1.reset();
    m_cursor.reset();
    if (m_fd >= 0)
        close(m_fd);
}

CMp3Frame *CMp3File::Frame(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    // The index is fixed once scanned; entries change only their kept level (atomically).
    return const_cast<CMp3Frame *>(&m_frames[static_cast<size_t>(i)]);
}

int CMp3File::IndexOf(const CMp3Frame *frame) const
{
    if (m_frames.empty())
        return -1;
    const CMp3Frame *first = m_frames.data();
    const std::less<const CMp3Frame *> before;
    if (before(frame, first) || !before(frame, first + m_frames.size()))
        return -1;
    return static_cast<int>(frame - first);
}

int CMp3File::AddFrame(const CMp3Frame &cursor)
{
    // The entry's own length is fixed now, before other threads read the index. A free-format
    // header gives none: the cursor's measured length is taken.
    const uint32_t header = cursor.HeaderWord();
    int length = CMp3Frame::TableLength(header);
    if (length <= 10)
        length = CFreeFormatScan::IsFreeFormat(header) ? cursor.StoredLength() : 0;
    CMp3Frame entry(this, cursor.FrameStart(), header, length);
    entry.m_level = cursor.m_level; // the cursor is this thread's own
    m_frames.push_back(std::move(entry));
    return Count();
}

void CMp3File::ClearFrames()
{
    m_levelFiller.reset();
    std::vector<CMp3Frame>().swap(m_frames);
}

CId3v1Tag *CMp3File::Id3v1Tag()
{
    // The reader exists from the start, so that the first requests from two threads (a writer
    // and a dialog) do not race to create it; Read() writes only when the block has changed.
    return m_id3v1->Read() ? m_id3v1.get() : nullptr;
}

int64_t CMp3File::SamplesBefore(int n) const
{
    if (m_frames.empty())
        return 0;
    const CMp3Frame &first = m_frames.front();
    return int64_t(n) * MpegTables::SamplesPerFrame(first.Version(), first.Layer());
}

int CMp3File::SampleRate() const
{
    return m_frames.empty() ? 0 : m_frames.front().SampleRate();
}

double CMp3File::SecondsBefore(int n) const
{
    const int rate = SampleRate();
    return rate > 0 ? double(SamplesBefore(n)) / rate : 0.0;
}

int CMp3File::FormatFrameTime(int n, std::string &text)
{
    if (m_frames.empty())
        return 0;
    const int rate = SampleRate();
    const int64_t s = rate > 0 ? SamplesBefore(n) / rate : 0;
    char buffer[96];
    const int written = std::snprintf(buffer, sizeof buffer, "%lld:%lld:%lld(fr=%d)",
                                      static_cast<long long>(s / 3600),
                                      static_cast<long long>(s / 60 % 60),
                                      static_cast<long long>(s % 60), n);
    text.assign(buffer, static_cast<size_t>(std::max(written, 0)));
    return static_cast<int>(text.size());
}

bool CMp3File::Scan(const std::function<bool(int64_t)> &progress)
{
    // Asked every this many frames (about 1.7 MB of a 128 kbit/s stream).
    constexpr int kProgressFrames = 4096;
    CMp3Frame &cursor = Cursor();
    cursor.SeekToStart();
    if (m_fd < 0 || !m_refusal.empty() || !cursor.FindHeader())
        return true;
    // Room for the frames the rest of the file holds at the first frame's length, with a
    // margin: the index is filled without being copied as it grows, and the unused part of the
    // reservation is never touched, so it costs address space, not memory.
    const int first = cursor.StoredLength();
    const int64_t estimate =
        (m_fileSize - cursor.FrameStart()) / std::max(first, 24) * 5 / 4 + 1024;
    try {
        m_frames.reserve(size_t(std::min<int64_t>(estimate, INT32_MAX)));
    } catch (const std::exception &) {
        // Grows as it goes instead.
    }
#ifdef MADV_HUGEPAGE
    // A long file's index fills hundreds of megabytes: in large pages it costs far fewer page
    // faults. Only the whole pages inside the reservation are marked.
    const auto begin = reinterpret_cast<uintptr_t>(m_frames.data());
    const uintptr_t page = 2 * 1024 * 1024;
    const uintptr_t from = (begin + page - 1) & ~(page - 1);
    const uintptr_t to = (begin + m_frames.capacity() * sizeof(CMp3Frame)) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#endif
    // The whole file is read once from start to end: a larger read-ahead while it lasts.
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    bool complete = true;
    AddFrame(cursor);
    while (cursor.Next()) {
        AddFrame(cursor);
        if (progress && m_frames.size() % kProgressFrames == 0 && !progress(cursor.FrameStart())) {
            complete = false;
            break;
        }
    }
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_NORMAL);
    return complete;
}

std::string CMp3File::OpenErrorText() const
{
    return m_openError != 0 ? FileAccess::ErrorText(m_openError) : m_refusal;
}

int64_t CMp3File::CurrentFileSize() const
{
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

int CMp3File::ReadAt(int64_t offset, uint8_t *buffer, int size) const
{
    if (m_fd < 0 || offset < 0 || size <= 0 || !buffer)
        return 0;
    int done = 0;
    while (done < size) {
        const ssize_t got = pread(m_fd, buffer + done, static_cast<size_t>(size - done),
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<int>(got);
    }
    return done;
}

CLevelFiller &CMp3File::Levels()
{
    if (!m_levelFiller)
        m_levelFiller = std::make_unique<CLevelFiller>(*this);
    return *m_levelFiller;
}

void CMp3File::StartBackgroundLevels(int step)
{
    Levels().StartBackground(step);
}

const CLevelFiller *CMp3File::BackgroundLevels() const
{
    return m_levelFiller && m_levelFiller->BackgroundStarted() ? m_levelFiller.get() : nullptr;
}

void CMp3File::StopBackgroundLevels()
{
    if (m_levelFiller)
        m_levelFiller->Stop();
}

int CMp3File::MeasureLevel(int i)
{
    if (!Frame(i))
        return 0;
    return m_levelMeter->Measure(i);
}

void CMp3File::PrecomputeLevels(int step, const std::function<bool(int)> &progress)
{
    step = std::max(step, 1);
    std::vector<int> targets;
    for (int i = 0; i < Count(); i += step) {
        if (!Frame(i)->HasLevel())
            targets.push_back(i);
    }
    const auto store = [this](int i, int level) { Frame(i)->SetLevel(level); };

    // Small jobs run here with the file's own decoder.
    constexpr int kChunk = 64; // frames measured per claim
    const int threads =
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    if (threads == 1 || targets.size() < size_t(4 * kChunk)) {
        m_levelMeter->MeasureList(targets.data(), static_cast<int>(targets.size()), store,
                                  progress);
        return;
    }

    // Large jobs: workers claim chunks of frames in file order, each with its own decoder;
    // this thread reports every claimed frame to `progress` and stops the workers when asked.
    const int chunks = static_cast<int>((targets.size() + kChunk - 1) / kChunk);
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int claimed = 0; // chunks handed out, guarded by mutex
    int finished = 0;

    auto worker = [&]() {
        CMp3Decoder decoder;
        CLevelMeter meter(*this, decoder);
        for (;;) {
            int c;
            {
                std::lock_guard lock(mutex);
                if (stop.load() || claimed >= chunks)
                    break;
                c = claimed++;
            }
            changed.notify_all();
            const size_t first = size_t(c) * kChunk;
            const int n = static_cast<int>(std::min<size_t>(kChunk, targets.size() - first));
            meter.MeasureList(targets.data() + first, n, store,
                              [&stop](int) { return !stop.load(); });
        }
        {
            std::lock_guard lock(mutex);
            ++finished;
        }
        changed.notify_all();
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);

    size_t reported = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] {
            return finished == threads || size_t(claimed) * kChunk > reported;
        });
        const size_t upTo = std::min(targets.size(), size_t(claimed) * kChunk);
        const bool allDone = finished == threads;
        lock.unlock();
        for (; reported < upTo && !stop.load(); ++reported) {
            if (progress && !progress(targets[reported]))
                stop.store(true);
        }
        lock.lock();
        if (allDone)
            break;
    }
    lock.unlock();
    for (std::thread &t : pool)
        t.join();
}
