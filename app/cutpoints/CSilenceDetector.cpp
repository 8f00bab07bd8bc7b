// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSilenceDetector.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>

#include "CLevelMeter.h"
#include "CMp3Decoder.h"
#include "CMp3File.h"

// Measures and analyses silence. MeasureLevels fills m_levels with one peak per frame using a pool
// of worker threads and reports progress on the calling thread. The static Analyse turns such
// levels and a frame grid into pauses, cut points and a threshold hint. The grid is taken from the
// file once at construction. The cancel flag is shared by the workers, the progress loop and
// Cancel, and nothing shown here clears it again. ThresholdLevel and LevelDb convert between dBFS
// and the 0..32768 peak scale.
CSilenceDetector::CSilenceDetector(const CMp3File &file)
    : m_file(file), m_grid(CFrameGrid::Of(file))
{
}

double CSilenceDetector::ThresholdLevel(double db)
{
    // -45 dB gives 32768 * 10^(-2.25), about 184.
    return 32768.0 * std::pow(10.0, db / 20.0);
}

double CSilenceDetector::LevelDb(int level)
{
    // 16384 gives 20 * log10(0.5), about -6.02 dB; zero would be minus infinity, so it maps to
    // -120.
    return level > 0 ? 20.0 * std::log10(level / 32768.0) : -120.0;
}

bool CSilenceDetector::MeasureLevels(const std::function<bool(int, int)> &progress)
{
    const int total = m_file.Count();
    m_levels.assign(size_t(total), 0);
    // Rounds up: 5000 frames make 3 blocks, and the last holds 904 frames.
    const int blocks = (total + kBlockFrames - 1) / kBlockFrames;
    // At least one and at most four threads, and never more than there are blocks; a file without
    // frames gets no threads, so the loop below ends at once and reports 0 of 0.
    const int threads = std::min(
        blocks, static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));

    // Workers claim blocks in file order; each block starts from a primed decoder state (the
    // level meter rebuilds the bit reservoir and synthesis history) and then decodes on.
    std::mutex mutex;
    std::condition_variable changed;
    int claimed = 0;
    // `claimed`, `done` and `running` are shared by all workers and the waiting thread, and are
    // only touched under `mutex`.
    int done = 0; // frames of finished blocks
    int running = threads;
    auto worker = [&]() {
        CMp3Decoder decoder;
        CLevelMeter meter(m_file, decoder);
        std::vector<int> indices;
        for (;;) {
            int block;
            {
                std::lock_guard lock(mutex);
                // Claims are made under the mutex, so each block goes to exactly one worker and
                // blocks are handed out in file order.
                if (m_cancel.load() || claimed >= blocks)
                    break;
                block = claimed++;
            }
            const int first = block * kBlockFrames;
            const int n = std::min(kBlockFrames, total - first);
            indices.resize(size_t(n));
            std::iota(indices.begin(), indices.end(), first);
            // Each worker writes only its own block's indices of m_levels, so these writes take no
            // lock; the second callback passes the cancel state to the meter.
            meter.MeasureList(
                indices.data(), n, [this](int i, int level) { m_levels[size_t(i)] = level; },
                [this](int) { return !m_cancel.load(std::memory_order_relaxed); });
            {
                std::lock_guard lock(mutex);
                // A block cut short by a cancel still adds its full n, which is why the return
                // value also checks m_cancel.
                done += n;
            }
            changed.notify_all();
        }
        {
            std::lock_guard lock(mutex);
            --running;
        }
        changed.notify_all();
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);

    int reported = -1;
    std::unique_lock lock(mutex);
    for (;;) {
        // Wakes when every worker has ended, or when there is new progress and no cancel; after a
        // cancel only the workers' exits wake it.
        changed.wait(lock, [&] { return running == 0 || (done != reported && !m_cancel.load()); });
        const int now = done;
        const bool finished = running == 0;
        // The callback runs without the lock so workers are not held while it runs; a false return
        // sets the flag the workers check when they claim a block.
        lock.unlock();
        if (now != reported && !m_cancel.load()) {
            reported = now;
            if (progress && !progress(now, total))
                m_cancel.store(true);
        }
        lock.lock();
        // `finished` was read before unlocking, so the final count is reported before the loop
        // ends.
        if (finished)
            break;
    }
    lock.unlock();
    for (std::thread &t : pool)
        t.join();
    return !m_cancel.load() && done == total;
}

CSilenceDetector::Result CSilenceDetector::Analyse(const std::vector<int> &levels,
                                                   const CFrameGrid &grid,
                                                   const Settings &settings)
{
    Result result;
    const int count = static_cast<int>(levels.size());
    if (!grid.IsValid() || count == 0)
        return result;
    const double rate = grid.SampleRate();
    const double spf = grid.SamplesPerFrame();
    const double framesPerSecond = rate / spf;
    const double threshold = ThresholdLevel(settings.thresholdDb);
    // Half a frame of tolerance so that durations given in whole frames compare as meant.
    const double minPauseFrames = std::max(settings.minPauseSeconds * framesPerSecond - 0.5, 1.0);

    for (int i = 0; i < count;) {
        if (levels[size_t(i)] >= threshold) {
            ++i;
            continue;
        }
        int end = i;
        // The run of silent frames is [i, end), matching Pause's exclusive end.
        while (end < count && levels[size_t(end)] < threshold)
            ++end;
        if (end - i >= minPauseFrames)
            result.pauses.push_back({i, end});
        i = end;
    }

    const int lead = static_cast<int>(std::lround(settings.leadSeconds * framesPerSecond));
    std::vector<int> cuts;
    for (const Pause &p : result.pauses) {
        if (p.start == 0 || p.end >= count)
            continue; // silence before the first or after the last sound separates nothing
        // Middle: a pause over frames 100..140 cuts at 120. End: a lead of 11 frames cuts at 129,
        // and the max keeps the cut inside the pause when the lead is longer than the pause.
        const int cut = settings.cutAt == CutAt::Middle ? p.start + (p.end - p.start) / 2
                                                        : std::max(p.start, p.end - lead);
        // Cuts stay strictly ascending with no duplicates.
        if (cut > 0 && (cuts.empty() || cut > cuts.back()))
            cuts.push_back(cut);
    }
    if (settings.minPieceSeconds > 0) {
        const double minFrames = settings.minPieceSeconds * framesPerSecond - 0.5;
        // Greedy: a cut is kept only when it lies at least minFrames after the last kept cut (or
        // the start); the loop below then drops trailing cuts, so the last piece is long enough
        // too.
        int previous = 0;
        for (int cut : cuts) {
            if (cut - previous >= minFrames) {
                result.cuts.push_back(cut);
                previous = cut;
            }
        }
        while (!result.cuts.empty() && count - result.cuts.back() < minFrames)
            result.cuts.pop_back();
    } else {
        result.cuts = cuts;
    }

    // The quietest stretch of the minimum pause length: the smallest of the windows' peaks.
    const int window = std::max(1, static_cast<int>(std::ceil(minPauseFrames)));
    if (count >= window) {
        // A monotonic deque gives the peak of each window in one pass over the levels.
        std::deque<int> maxima; // indices of decreasing levels inside the window
        // Starts at full scale; with count >= window at least one window is taken, so a real level
        // replaces it.
        int quietest = 32768;
        for (int i = 0; i < count; ++i) {
            while (!maxima.empty() && levels[size_t(maxima.back())] <= levels[size_t(i)])
                maxima.pop_back();
            maxima.push_back(i);
            if (maxima.front() <= i - window)
                maxima.pop_front();
            if (i >= window - 1)
                quietest = std::min(quietest, levels[size_t(maxima.front())]);
        }
        result.quietestDb = LevelDb(quietest);
        if (result.pauses.empty()) {
            // 3 dB above that peak, in whole dB: a threshold that counts the stretch as silent.
            result.suggestedDb = std::min(std::ceil(result.quietestDb) + 3.0, 0.0);
            result.hasSuggestion = result.suggestedDb < 0.0;
        }
    }
    return result;
}
