// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameJobSteps.h"

#include "BatchTexts.h"
#include "CBatchSink.h"
#include "FrameTexts.h"

#include <memory>
#include <utility>

ExactOptions CFrameJobSteps::Options(std::function<void(int64_t done, int64_t total)> show,
                                     const FrameJobControl &control, FrameJobResult &out)
{
    ExactOptions options;
    // control and out are captured by reference, so both must outlive every call the writer makes
    // to this progress function.
    options.progress = [show = std::move(show), &control, &out](int64_t done, int64_t total) {
        show(done, total);
        // An empty cancel function means the job cannot be cancelled.
        if (control.cancelRequested && control.cancelRequested()) {
            out.cancelled = true;
            // Returning false is what stops the writer; out.cancelled lets Stopped report a cancel
            // rather than an error.
            return false;
        }
        return true;
    };
    return options;
}

ExactOptions CFrameJobSteps::Options(CBatchSink &sink, int steps, const FrameJobControl &control,
                                     FrameJobResult &out)
{
    sink.SetRange(0, steps);
    sink.SetPosition(0);
    // Positions go to the sink only when they change: a writer reports every block.
    auto shown = std::make_shared<int>(0);
    return Options(
        [&sink, steps, shown](int64_t done, int64_t total) {
            // done * steps / total: 512 KiB of 2 MiB with 1000 steps gives 250; with no total the
            // full count is shown.
            const int position = total > 0 ? static_cast<int>(done * steps / total) : steps;
            if (position != *shown)
                sink.SetPosition(*shown = position);
        },
        control, out);
}

void CFrameJobSteps::Fail(CBatchSink &sink, const std::string &text)
{
    sink.Report({text, BatchTexts::CaptionError, BatchIcon::Error, false});
}

void CFrameJobSteps::Stopped(CBatchSink &sink, const FrameJobResult &out,
                             const ExactOutcome &outcome)
{
    if (out.cancelled)
        sink.Report({FrameTexts::Cancelled, BatchTexts::CaptionDone, BatchIcon::Information, false});
    else
        Fail(sink, FrameTexts::Stopped(outcome.error));
}
