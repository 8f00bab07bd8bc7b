// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLevelFiller.h"

#include <algorithm>
#include <climits>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "CLevelMeter.h"
#include "CMp3Decoder.h"
#include "CMp3File.h"
#include "CMp3Frame.h"

namespace {

// Background targets claimed at once: long enough that a worker mostly decodes on from the frame
// before, short enough that the workers stop soon when asked.
constexpr int kRun = 64;
constexpr int kFrontNiceness = 5; // added to the front workers' nice value

} // namespace

CLevelFiller::CLevelFiller(CMp3File &file)
    : m_file(file),
      m_count(std::max(file.Count(), 0)),
      m_claims(std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(m_count)))
{
    for (int i = 0; i < m_count; ++i)
        m_claims[static_cast<size_t>(i)].store(0, std::memory_order_relaxed);
}

CLevelFiller::~CLevelFiller()
{
    Stop();
}

int CLevelFiller::ThreadCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

bool CLevelFiller::Claim(int frame)
{
    if (frame < 0 || frame >= m_count)
        return false;
    uint8_t expected = 0;
    return m_claims[static_cast<size_t>(frame)].compare_exchange_strong(expected, 1);
}

void CLevelFiller::Release(int frame)
{
    if (frame >= 0 && frame < m_count)
        m_claims[static_cast<size_t>(frame)].store(0);
}

// ---- Background --------------------------------------------------------------------------------

void CLevelFiller::StartBackground(int step, int threads)
{
    if (m_backgroundStarted)
        return;
    m_backgroundStarted = true;
    m_step = std::max(step, 1);
    m_total = (m_count + m_step - 1) / m_step;
    if (threads <= 0)
        threads = ThreadCount();
    m_stop.store(false);
    m_backgroundRunning.store(threads);
    m_backgroundThreads.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t)
        m_backgroundThreads.emplace_back([this] { BackgroundWork(); });
}

void CLevelFiller::BackgroundWork()
{
#ifdef __linux__
    // Idle priority: the window that shows the file, and what it asks for, come first.
    sched_param param {};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
#endif
    CMp3Decoder decoder;
    CLevelMeter meter(m_file, decoder);
    std::vector<int> targets;
    std::vector<std::pair<int, int>> measured;
    targets.reserve(kRun);
    const int runs = (m_total + kRun - 1) / kRun;
    for (;;) {
        const int run = m_nextRun.fetch_add(1);
        if (run >= runs || m_stop.load())
            break;
        targets.clear();
        measured.clear();
        const int first = run * kRun;
        const int end = std::min(m_total, first + kRun);
        for (int k = first; k < end; ++k) {
            if (!m_file.Frame(k * m_step)->HasLevel())
                targets.push_back(k * m_step);
        }
        // Each frame is claimed just before it is measured, so that the front (on threads of
        // higher priority) can take any frame the view needs that is not being measured this
        // moment. A frame claimed meanwhile by the front or a painting window is theirs: the
        // list goes on after it.
        size_t from = 0;
        int handled = end - first - static_cast<int>(targets.size());
        while (from < targets.size()) {
            int taken = -1;
            meter.MeasureList(
                targets.data() + from, static_cast<int>(targets.size() - from),
                [&measured](int i, int level) { measured.emplace_back(i, level); },
                [this, &taken](int i) {
                    if (m_stop.load(std::memory_order_relaxed))
                        return false;
                    if (Claim(i))
                        return true;
                    taken = i;
                    return false;
                });
            if (taken < 0)
                break;
            ++handled;
            from = static_cast<size_t>(
                std::find(targets.begin() + from, targets.end(), taken) - targets.begin() + 1);
        }
        handled += Deliver(measured, false);
        m_done.fetch_add(handled, std::memory_order_relaxed);
    }
    m_backgroundRunning.fetch_sub(1);
}

// ---- Front -------------------------------------------------------------------------------------

void CLevelFiller::Request(const std::vector<int> &frames)
{
    bool queued = false;
    {
        std::lock_guard lock(m_mutex);
        // Frames still waiting are no longer wanted unless asked for again below.
        for (const std::vector<int> &chunk : m_queue) {
            for (int f : chunk)
                Release(f);
        }
        m_queue.clear();
        std::vector<std::vector<int>> chunks;
        std::vector<int> chunk;
        for (int f : frames) {
            const CMp3Frame *frame = m_file.Frame(f);
            if (!frame || frame->HasLevel() || !Claim(f))
                continue;
            chunk.push_back(f);
            if (static_cast<int>(chunk.size()) == kChunk) {
                chunks.push_back(std::move(chunk));
                chunk.clear();
            }
        }
        if (!chunk.empty())
            chunks.push_back(std::move(chunk));
        // Taken from the back: the first frames of the view come first.
        std::reverse(chunks.begin(), chunks.end());
        m_queue = std::move(chunks);
        queued = !m_queue.empty();
    }
    if (queued) {
        StartFront();
        m_wake.notify_all();
    }
}

void CLevelFiller::StartFront()
{
    if (!m_frontThreads.empty())
        return;
    for (int i = 0; i < ThreadCount(); ++i)
        m_frontThreads.emplace_back([this] { FrontWork(); });
}

void CLevelFiller::FrontWork()
{
#ifdef __linux__
    // Below the GUI thread: painting and input come first when the cores are busy.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kFrontNiceness);
#endif
    CMp3Decoder decoder;
    CLevelMeter meter(m_file, decoder);
    std::vector<std::pair<int, int>> measured;
    for (;;) {
        std::vector<int> chunk;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_frontStop || !m_queue.empty(); });
            if (m_frontStop)
                return;
            chunk = std::move(m_queue.back());
            m_queue.pop_back();
            ++m_busy;
        }
        measured.clear();
        meter.MeasureList(
            chunk.data(), static_cast<int>(chunk.size()),
            [&measured](int index, int level) { measured.emplace_back(index, level); },
            [this](int) { return !m_stop.load(std::memory_order_relaxed); });
        // A stop cut the chunk short: the rest may be claimed again later.
        for (size_t i = measured.size(); i < chunk.size(); ++i)
            Release(chunk[i]);
        Deliver(measured, true);
    }
}

int CLevelFiller::Deliver(const std::vector<std::pair<int, int>> &measured, bool front)
{
    int first = INT_MAX;
    int last = -1;
    for (const auto &[index, level] : measured) {
        CMp3Frame *frame = m_file.Frame(index);
        if (frame->HasLevel())
            m_twice.fetch_add(1);
        else
            frame->SetLevel(level);
        first = std::min(first, index);
        last = std::max(last, index);
    }
    m_measured.fetch_add(static_cast<int64_t>(measured.size()));
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        if (front)
            --m_busy; // after the stores: an idle queue has stored all it measured
        if (last >= 0) {
            m_arrivedFirst = m_arrivedFirst < 0 ? first : std::min(m_arrivedFirst, first);
            m_arrivedLast = std::max(m_arrivedLast, last);
            post = !m_posted;
            m_posted = true;
        }
    }
    if (post) {
        std::lock_guard lock(m_listenerMutex);
        if (m_listener)
            m_listener();
    }
    return static_cast<int>(measured.size());
}

int CLevelFiller::LevelNow(int frame)
{
    CMp3Frame *f = m_file.Frame(frame);
    if (!f)
        return 0;
    if (f->HasLevel())
        return f->Level();
    if (frame < m_count && !Claim(frame))
        return 0; // a worker has it
    m_now.fetch_add(1);
    return f->Level();
}

bool CLevelFiller::IsPending(int frame) const
{
    if (frame < 0 || frame >= m_count)
        return false;
    return m_claims[static_cast<size_t>(frame)].load() != 0 && !m_file.Frame(frame)->HasLevel();
}

bool CLevelFiller::IsIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.empty() && m_busy == 0;
}

void CLevelFiller::SetListener(std::function<void()> listener)
{
    std::lock_guard listenerLock(m_listenerMutex);
    m_listener = std::move(listener);
    std::lock_guard lock(m_mutex);
    // A new listener hears of the next arrival even when an earlier call went unanswered.
    m_posted = false;
}

std::pair<int, int> CLevelFiller::TakeArrived()
{
    std::lock_guard lock(m_mutex);
    const std::pair<int, int> arrived(m_arrivedFirst, m_arrivedLast);
    m_arrivedFirst = -1;
    m_arrivedLast = -1;
    m_posted = false;
    return arrived;
}

void CLevelFiller::Stop()
{
    m_stop.store(true);
    {
        std::lock_guard lock(m_mutex);
        m_frontStop = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_backgroundThreads)
        t.join();
    m_backgroundThreads.clear();
    for (std::thread &t : m_frontThreads)
        t.join();
    m_frontThreads.clear();
    std::lock_guard lock(m_mutex);
    for (const std::vector<int> &chunk : m_queue) {
        for (int f : chunk)
            Release(f);
    }
    m_queue.clear();
    m_busy = 0;
    m_frontStop = false;
    // The background stays stopped: its remaining runs are never handed out.
    m_nextRun.store(INT_MAX / 2);
    m_stop.store(false);
}
