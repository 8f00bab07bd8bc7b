// SPDX-License-Identifier: GPL-3.0-or-later
// Scans arbitrary bytes as an MP3 file and plans exact pieces and a join of it: counts and
// gapless fields stay in range, copies stay inside the file, the join's frame walk finds the
// index's frames, the file cut on a frame boundary joins again, and a piece writes without harm.
#include "CExactJoin.h"
#include "CExactPiece.h"
#include "CExactPlan.h"
#include "CExactSource.h"
#include "CMp3File.h"
#include "FuzzFile.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Check(const CExactPlan &plan, int64_t size)
{
    for (const CExactPlan::Item &item : plan.Items())
        if (item.input >= 0 && (item.offset < 0 || item.offset + item.length > size))
            std::abort();
    if (plan.Exact()) {
        const CExactPlan::Header &h = plan.HeaderValues();
        if (h.delay < 0 || h.delay > 4095 || h.padding < 0 || h.padding > 4095 || plan.Frames() < 1)
            std::abort();
    }
}

// A folder of this process for the pieces, removed at exit.
struct OutputFolder {
    OutputFolder()
    {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp")
            + std::string("/fuzz_exact_XXXXXX");
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~OutputFolder()
    {
        if (!path.empty())
            rmdir(path.c_str());
    }
    std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFile input(data, size);
    CMp3File file(input.Path());
    file.Scan();
    const CExactSource source(file);
    const int n = file.Count();
    const int a = n ? int(data[0 % size] % (n + 1)) : 0;
    const int b = n ? int(data[size / 2] % (n + 1)) : 0;
    Check(CExactPiece::Plan(source, std::min(a, b), std::max(a, b)), int64_t(size));
    Check(CExactPiece::Plan(source, 0, n), int64_t(size));
    Check(CExactJoin::Plan({&source, &source}), int64_t(size));

    // The join's own walk finds the frames the index finds.
    const CExactSource walked(input.Path());
    if (walked.Count() != n)
        std::abort();
    for (int i = 0; i < n; ++i)
        if (walked.EntryOffset(i) != source.EntryOffset(i)
            || walked.EntryLength(i) != source.EntryLength(i))
            std::abort();
    Check(CExactJoin::Plan({&walked, &source, &walked}), int64_t(size));

    // The input cut on a frame boundary and joined again: the second half's first frames
    // reach back into the first half's bytes.
    if (n > 1) {
        const int64_t at = source.EntryOffset(std::max(a, 1) < n ? std::max(a, 1) : n - 1);
        if (at > 0 && at < int64_t(size)) {
            FuzzFile first(data, size_t(at));
            FuzzFile second(data + at, size - size_t(at));
            const CExactSource sa(first.Path());
            const CExactSource sb(second.Path());
            const CExactPlan plan = CExactJoin::Plan({&sa, &sb});
            for (const CExactPlan::Item &item : plan.Items())
                if (item.input >= 0
                    && (item.offset < 0
                        || item.offset + item.length
                            > (item.input == 0 ? at : int64_t(size) - at)))
                    std::abort();
        }
    }

    // Outputs are regular files written beside their name, so the piece goes to a folder of
    // this process (in memory where the system has one) and is removed again.
    static const OutputFolder folder;
    if (!folder.path.empty()) {
        const std::string out = folder.path + "/piece.mp3";
        ExactOutcome outcome;
        CExactPiece::Write(file, std::min(a, b), std::max(a, b), out, {}, &outcome);
        unlink(out.c_str());
    }
    return 0;
}
