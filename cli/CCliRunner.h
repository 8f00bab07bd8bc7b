// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the jobs of one command on a pool of worker threads (one input file per job, as many jobs
// at once as -j says) and keeps the calling thread for the display: it polls the running jobs'
// progress, reports each finished job, and hands the results on in input order as soon as all
// before them are in. It owns its threads; the jobs own their files.

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

#include "CliResult.h"

class CCliProgress;
class CJobProgress;

class CCliRunner final {
public:
    using Job = std::function<CliFileResult(int index, CJobProgress &progress)>;
    using Name = std::function<QString(int index)>;
    using InOrder = std::function<void(int index, const CliFileResult &result)>;

    // Runs jobs 0 .. count - 1 with at most `threads` at once and returns their results by
    // index. A job that throws fails with the exception's text. Once `stop` is set the jobs
    // not yet started fail as interrupted, and the running ones see it through their progress.
    static std::vector<CliFileResult> Run(int count, int threads, const Job &job,
                                          const Name &name, CCliProgress &progress,
                                          const std::atomic<bool> *stop = nullptr,
                                          const InOrder &inOrder = {});

    // How often the display is refreshed while jobs run.
    static constexpr int kRefreshMs = 100;
};
