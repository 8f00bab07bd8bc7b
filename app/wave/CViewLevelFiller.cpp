/*
 * Measures missing frame levels on one to four worker threads and stores them on the GUI thread.
 * Request splits the wanted frames into chunks of kChunk, marks them in m_pending and starts the
 * workers. Each worker takes a chunk from the back of m_queue and measures it with its own decoder
 * and meter. It adds the results to m_outbox and posts Deliver only when none is posted yet
 * (m_posted). Deliver stores the levels, clears their pending marks and emits LevelsArrived. Stop,
 * called by SetFile and the destructor, joins the workers and drops every queued or undelivered
 * result.
 */
#include "CViewLevelFiller.h"

#include "CLevelMeter.h"
#include "CMp3Decoder.h"
#include "CMp3File.h"
#include "CMp3Frame.h"

#include <QMetaObject>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace {

constexpr int kNiceness = 5; // added to the workers' nice value

} // namespace

CViewLevelFiller::CViewLevelFiller(QObject *parent) : QObject(parent) { }

CViewLevelFiller::~CViewLevelFiller()
{
    Stop();
}

int CViewLevelFiller::ThreadCount()
{
    // hardware_concurrency returns 0 when it cannot tell; the clamp turns that into one thread,
    // and eight cores into four.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

void CViewLevelFiller::SetFile(CMp3File *file)
{
    // Workers measure through meters built on the old file, so they are joined before m_file
    // changes.
    Stop();
    m_file = file;
    // One flag per frame, all clear; every index into it has first passed a Frame() lookup that
    // returned a frame.
    m_pending.assign(file ? static_cast<size_t>(file->Count()) : 0, 0);
    m_background = 0;
    m_now = 0;
    m_twice = 0;
}

void CViewLevelFiller::Start()
{
    // While workers exist a new Request only refills the queue and wakes them.
    if (!m_workers.empty() || !m_file)
        return;
    m_stop = false;
    for (int i = 0; i < ThreadCount(); ++i)
        m_workers.emplace_back([this] { Work(); });
}

void CViewLevelFiller::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that a worker between checking its wait predicate and blocking
        // cannot miss the notify below.
        m_stop = true;
    }
    m_wake.notify_all();
    // Joining waits for chunks in flight; the keep-going callback in Work sees m_stop and ends
    // them early.
    for (std::thread &t : m_workers)
        t.join();
    m_workers.clear();
    // Whatever was measured for this file and not yet stored is dropped with the file.
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_outbox.clear();
    m_busy = 0;
    m_posted = false;
    m_stop = false;
    // Frames that were in flight are still marked; without this reset LevelNow would return 0 for
    // them for good.
    std::fill(m_pending.begin(), m_pending.end(), 0);
}

void CViewLevelFiller::Request(const std::vector<int> &frames)
{
    if (!m_file)
        return;
    std::vector<std::vector<int>> chunks;
    bool queued = false;
    {
        std::lock_guard lock(m_mutex);
        // Frames still waiting are no longer wanted unless asked for again below.
        for (const std::vector<int> &chunk : m_queue) {
            for (int f : chunk)
                m_pending[static_cast<size_t>(f)] = 0;
        }
        m_queue.clear();
        std::vector<int> chunk;
        for (int f : frames) {
            CMp3Frame *frame = m_file->Frame(f);
            // Skipped: past the file, already measured, or still marked, which includes frames in
            // flight, since they left m_queue before the reset above.
            if (!frame || frame->HasLevel() || m_pending[static_cast<size_t>(f)])
                continue;
            m_pending[static_cast<size_t>(f)] = 1;
            chunk.push_back(f);
            // For example, 100 new frames give chunks of 48, 48 and 4.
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
    // Start does nothing while workers run; the notify then wakes the waiting ones for the new
    // chunks.
    if (queued) {
        Start();
        m_wake.notify_all();
    }
}

int CViewLevelFiller::LevelNow(int frame)
{
    CMp3Frame *f = m_file ? m_file->Frame(frame) : nullptr;
    if (!f)
        return 0;
    if (f->HasLevel())
        return f->Level();
    // A frame queued or in flight is not measured again here; it paints as 0 until Deliver stores
    // it.
    if (m_pending[static_cast<size_t>(frame)])
        return 0;
    // Counted in MeasuredNow; Level() on this frame supplies the level on the calling thread.
    ++m_now;
    return f->Level();
}

bool CViewLevelFiller::IsPending(int frame) const
{
    return frame >= 0 && frame < static_cast<int>(m_pending.size())
        && m_pending[static_cast<size_t>(frame)] != 0;
}

bool CViewLevelFiller::IsIdle() const
{
    std::lock_guard lock(m_mutex);
    // m_posted counts too: a Deliver posted but not yet run still has results to store.
    return m_queue.empty() && m_busy == 0 && m_outbox.empty() && !m_posted;
}

void CViewLevelFiller::Work()
{
    // Below the GUI thread: painting and input come first when the cores are busy.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceness);
    CMp3Decoder decoder;
    // Each worker owns its decoder and meter, so measuring needs no lock; only the queue, the
    // outbox and the counters are shared.
    CLevelMeter meter(*m_file, decoder);
    std::vector<std::pair<int, int>> measured;
    for (;;) {
        std::vector<int> chunk;
        {
            std::unique_lock lock(m_mutex);
            // The predicate covers spurious wakeups; m_stop is tested first, so remaining chunks
            // are abandoned on Stop.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            chunk = std::move(m_queue.back());
            m_queue.pop_back();
            // m_busy keeps IsIdle false between taking the chunk and adding its results.
            ++m_busy;
        }
        measured.clear();
        meter.MeasureList(
            chunk.data(), static_cast<int>(chunk.size()),
            [&measured](int index, int level) { measured.emplace_back(index, level); },
            [this](int) {
                // Reads m_stop under the lock; false tells MeasureList to end the chunk once Stop
                // has begun.
                std::lock_guard lock(m_mutex);
                return !m_stop;
            });
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
            // Results of a chunk cut short are added as well; Stop clears them afterwards.
            m_outbox.insert(m_outbox.end(), measured.begin(), measured.end());
            // Frames a stop cut short stay pending until Stop() forgets them all.
            if (!m_posted && !m_outbox.empty()) {
                m_posted = true;
                post = true;
            }
        }
        if (post)
            QMetaObject::invokeMethod(this, &CViewLevelFiller::Deliver, Qt::QueuedConnection);
    }
}

void CViewLevelFiller::Deliver()
{
    std::vector<std::pair<int, int>> arrived;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock and stored without it, so workers are not held up; clearing
        // m_posted lets the next result post again.
        arrived.swap(m_outbox);
        m_posted = false;
    }
    // A Deliver posted before Stop finds the outbox already cleared.
    if (arrived.empty() || !m_file)
        return;
    int first = INT_MAX;
    int last = -1;
    for (const auto &[index, level] : arrived) {
        CMp3Frame *frame = m_file->Frame(index);
        if (!frame)
            continue;
        // LevelNow may have measured this frame on the GUI thread meanwhile; the kept level stays
        // and the repeat is counted.
        if (frame->HasLevel())
            ++m_twice;
        else
            frame->SetLevel(level);
        m_pending[static_cast<size_t>(index)] = 0;
        ++m_background;
        first = std::min(first, index);
        last = std::max(last, index);
    }
    // For example, levels for frames 48 and 10 emit (10, 48); frames between them need not have
    // arrived.
    if (last >= 0)
        emit LevelsArrived(first, last);
}
