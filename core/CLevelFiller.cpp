#include "CLevelFiller.h"

#include <algorithm>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include "CLevelMeter.h"
#include "CMp3Decoder.h"
#include "CMp3File.h"
#include "CMp3Frame.h"

namespace {
// Targets claimed at once: long enough that a worker mostly decodes on from the frame before,
// short enough that the workers stop soon when asked.
constexpr int kRun = 64;
} // namespace

CLevelFiller::CLevelFiller(CMp3File &file, int step)
    : m_file(file), m_step(std::max(step, 1)), m_total((file.Count() + m_step - 1) / m_step)
{
}

CLevelFiller::~CLevelFiller() { Stop(); }

void CLevelFiller::Start(int threads)
{
    if (!m_threads.empty())
        return;
    if (threads <= 0)
        threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    m_stop.store(false);
    m_running.store(threads);
    m_threads.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t)
        m_threads.emplace_back([this] { Work(); });
}

void CLevelFiller::Stop()
{
    m_stop.store(true);
    for (std::thread &t : m_threads)
        t.join();
    m_threads.clear();
}

void CLevelFiller::Work()
{
#ifdef __linux__
    // Idle priority: the window that shows the file comes first on a busy machine.
    sched_param param {};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
#endif
    CMp3Decoder decoder;
    CLevelMeter meter(m_file, decoder);
    std::vector<int> targets;
    targets.reserve(kRun);
    const int runs = (m_total + kRun - 1) / kRun;
    for (;;) {
        const int run = m_nextRun.fetch_add(1);
        if (run >= runs || m_stop.load())
            break;
        // Frames the panels have measured meanwhile are left out.
        targets.clear();
        const int first = run * kRun;
        const int end = std::min(m_total, first + kRun);
        for (int k = first; k < end; ++k) {
            if (!m_file.Frame(k * m_step)->HasLevel())
                targets.push_back(k * m_step);
        }
        meter.MeasureList(
            targets.data(), static_cast<int>(targets.size()),
            [this](int i, int level) { m_file.Frame(i)->SetLevel(level); },
            [this](int) { return !m_stop.load(std::memory_order_relaxed); });
        m_done.fetch_add(end - first, std::memory_order_relaxed);
    }
    m_running.fetch_sub(1);
}
