// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every frame-accurate job does around one output: the writer's progress turned into the
// job's steps with the caller's cancel polled between blocks, and the reports of a job that stops.

#include "ExactTypes.h"
#include "FrameTypes.h"

#include <cstdint>
#include <functional>
#include <string>

class CBatchSink;

class CFrameJobSteps final {
public:
    // Writer options that hand each block's done/total bytes to `show`, then poll the cancel
    // request; a request marks `out` cancelled and stops the writer.
    static ExactOptions Options(std::function<void(int64_t done, int64_t total)> show,
                                const FrameJobControl &control, FrameJobResult &out);
    // The same for a job of one output shown as `steps` steps on the sink.
    static ExactOptions Options(CBatchSink &sink, int steps, const FrameJobControl &control,
                                FrameJobResult &out);
    // An error in the job's error box.
    static void Fail(CBatchSink &sink, const std::string &text);
    // A writer that returned false: the cancel notice when `out` was cancelled, else the
    // writer's error.
    static void Stopped(CBatchSink &sink, const FrameJobResult &out, const ExactOutcome &outcome);
};
