// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliRunner.h"

#include "CCliProgress.h"
#include "CCliSource.h"
#include "CJobProgress.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>

// Workers take indexes from a shared atomic counter, so each index runs once, and report through
// the mutex-guarded finished queue. The calling thread loops until all count indexes are reported.
// On each pass it reports finished jobs, passes results on in index order and redraws the bar.
std::vector<CliFileResult> CCliRunner::Run(int count, int threads, const Job &job,
                                           const Name &name, CCliProgress &progress,
                                           const std::atomic<bool> *stop, const InOrder &inOrder)
{
    // A negative count is treated as zero, giving an empty result and starting no threads.
    std::vector<CliFileResult> results(size_t(std::max(count, 0)));
    std::vector<std::unique_ptr<CJobProgress>> shares;
    shares.reserve(results.size());
    for (int i = 0; i < count; ++i)
        shares.push_back(std::make_unique<CJobProgress>(stop));

    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> finished; // indexes finished since the display last looked
    std::set<int> running;

    auto work = [&] {
        for (;;) {
            const int i = next.fetch_add(1);
            if (i >= count)
                return;
            {
                std::lock_guard lock(mutex);
                running.insert(i);
            }
            CliFileResult result;
            // A job not yet started when stop is set is never run; it gets the interrupted message
            // as its error.
            if (stop && stop->load()) {
                result.input = name(i);
                result.error = CCliSource::StoppedMessage(name(i));
            } else {
                try {
                    result = job(i, *shares[size_t(i)]);
                } catch (const std::bad_alloc &) {
                    result = {};
                    result.input = name(i);
                    result.error = QStringLiteral("处理“%1”时内存不足").arg(name(i));
                } catch (const std::exception &e) {
                    result = {};
                    result.input = name(i);
                    result.error = QStringLiteral("处理“%1”时出错：%2")
                                           .arg(name(i), QString::fromLocal8Bit(e.what()));
                }
            }
            // The share is marked finished whether the job succeeded, failed or threw, before the
            // result is published.
            shares[size_t(i)]->Finish();
            {
                std::lock_guard lock(mutex);
                // Stored under the lock the display thread takes, so the result is complete by the
                // time its index is seen in finished.
                results[size_t(i)] = std::move(result);
                running.erase(i);
                finished.push_back(i);
            }
            changed.notify_one();
        }
    };

    std::vector<std::thread> pool;
    // Thread count is threads capped at count, and at least one; with count 0 the loop condition
    // starts none.
    const int size = std::max(1, std::min(threads, count));
    for (int t = 0; t < size && count > 0; ++t)
        pool.emplace_back(work);

    std::vector<bool> done(results.size(), false);
    int doneCount = 0;
    int handedOn = 0;
    while (doneCount < count) {
        std::deque<int> now;
        std::vector<int> active;
        {
            std::unique_lock lock(mutex);
            // Wakes when a job finishes or after kRefreshMs at the latest, so running jobs'
            // progress is redrawn even while none finish.
            changed.wait_for(lock, std::chrono::milliseconds(kRefreshMs),
                             [&] { return !finished.empty(); });
            now.swap(finished);
            active.assign(running.begin(), running.end());
        }
        for (int i : now) {
            done[size_t(i)] = true;
            ++doneCount;
            progress.JobFinished(doneCount, count, name(i), results[size_t(i)]);
        }
        // Passes results on in input order. If jobs 1 and 2 finish before job 0, nothing goes out
        // until 0 is done; then 0, 1 and 2 go in one pass.
        while (handedOn < count && done[size_t(handedOn)]) {
            if (inOrder)
                inOrder(handedOn, results[size_t(handedOn)]);
            ++handedOn;
        }
        // Each finished job counts its full scale, and each still-running job adds its own share.
        // An index that is both active and done is skipped so it is not counted twice. Names keep
        // only the part after the last '/'.
        int64_t thousandths = int64_t(doneCount) * CJobProgress::kScale;
        QStringList names;
        for (int i : active) {
            if (done[size_t(i)])
                continue;
            thousandths += shares[size_t(i)]->Thousandths();
            names << name(i).section(QLatin1Char('/'), -1);
        }
        progress.Update(doneCount, count, thousandths, names);
    }
    // Joined only after every job is reported; by then each worker has found no index left and
    // returned.
    for (std::thread &thread : pool)
        thread.join();
    return results;
}
