#include "CExactJoin.h"

#include "CExactPlan.h"
#include "CExactSource.h"
#include "CExactWriter.h"
#include "CSideInfo.h"
#include "FileAccess.h"
#include "MpegTables.h"

#include <algorithm>
#include <memory>

namespace {

// Every whole index frame of every input, header frames included: the plain join.
void PlanPlain(const std::vector<const CExactSource *> &sources, CExactPlan &plan)
{
    for (const CExactSource *source : sources) {
        const int input = plan.AddInput(source);
        for (int i = 0; i < source->Count(); ++i) {
            const int64_t at = source->EntryOffset(i);
            const int64_t length = std::min<int64_t>(source->EntryLength(i), source->FileSize() - at);
            if (length > 0)
                plan.AddCopiedFrame(input, at, static_cast<int>(length));
        }
    }
}

// Frames [0, count) of `next` that repeat the last frames of `prev`, after an optional silent
// carrier: an exact piece starts this way when it follows `prev` in the same source. The
// delay and padding fields must account for exactly these frames, and the bytes must match.
int RepeatedLead(const CExactSource &prev, const CExactSource &next)
{
    if (!prev.HasGapless() || !next.HasGapless())
        return 0;
    const int spf = next.SamplesPerFrame();
    const int sum = prev.Padding() + next.Delay();
    if (sum <= 0 || sum % spf != 0)
        return 0;
    CSideInfo first;
    if (!next.ReadSideInfo(0, first))
        return 0;
    const int carrier = first.SideInfoIsZero() ? 1 : 0;
    const int repeated = sum / spf - carrier;
    if (repeated < 1 || repeated > CExactJoin::kMaxRepeatedFrames
        || repeated > prev.AudioFrames() || carrier + repeated > next.AudioFrames())
        return 0;
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    for (int i = 0; i < repeated; ++i) {
        if (!prev.ReadFrame(prev.AudioFrames() - repeated + i, a) || !next.ReadFrame(carrier + i, b)
            || a != b)
            return 0;
    }
    return carrier + repeated;
}

} // namespace

CExactPlan CExactJoin::Plan(const std::vector<const CExactSource *> &sources)
{
    CExactPlan plan;
    if (sources.empty())
        return plan;
    for (const CExactSource *source : sources) {
        if (!source->Eligible()) {
            plan.SetNote(source->FallbackNote());
            PlanPlain(sources, plan);
            return plan;
        }
    }
    const CExactSource &head = *sources.front();
    for (const CExactSource *source : sources) {
        if (source->Version() != head.Version() || source->SampleRateIndex() != head.SampleRateIndex()
            || source->Channels() != head.Channels()) {
            plan.SetNote("输入文件的 MPEG 版本、采样率或声道数不同，已按原样拼接，未写入新的文件头；"
                         "部分播放器可能无法正确播放合并结果（" + source->Name() + "）。");
            PlanPlain(sources, plan);
            return plan;
        }
    }
    const int spf = head.SamplesPerFrame();
    // Carriers made here take the first frame's rate where they can, so that a join of CBR
    // pieces (whose carriers are dropped or at that rate) stays CBR with an "Info" header.
    const int firstIndex = head.EntryBitrateIndex(head.HeaderFrames());
    bool cbr = true;
    auto seen = [&cbr, firstIndex](int bitrateIndex) { cbr = cbr && bitrateIndex == firstIndex; };

    int delay = 0;
    std::vector<uint8_t> frame;
    for (size_t k = 0; k < sources.size(); ++k) {
        const CExactSource &source = *sources[k];
        const int input = plan.AddInput(&source);
        const int start = k > 0 ? RepeatedLead(*sources[k - 1], source) : 0;

        // Leading frames whose main data begins before this input's first data byte.
        std::vector<bool> silence;
        int missing = 0;
        if (start == 0) {
            int available = 0;
            const int limit = std::min(source.AudioFrames(), kMaxLeadingChecked);
            const int reservoir = MpegTables::ReservoirBytes(source.Version());
            for (int a = 0; a < limit && available < reservoir; ++a) {
                CSideInfo info;
                if (!source.ReadSideInfo(a, info))
                    break;
                const bool short_ = info.MainDataBegin() > available;
                if (short_)
                    missing = std::max(missing, info.MainDataBegin() - available);
                silence.push_back(short_);
                available += std::max(info.DataBytes(), 0);
            }
        }
        // A silent carrier in front: zero bytes for the silenced frames to point at, and the
        // frame that lets a header describe the start of an input decoded without delay.
        const bool carrier = missing > 0 || (k == 0 && !source.HasGapless());
        uint8_t firstHeader[4] = {0, 0, 0, 0};
        source.ReadAt(source.FrameOffset(0), firstHeader, 4);
        if (k == 0) {
            CExactPlan::Header &h = plan.HeaderValues();
            std::copy(firstHeader, firstHeader + 4, h.audioHeader);
            h.sourceTag = source.Tag();
            delay = source.Delay() + (carrier ? spf : 0);
        }
        if (carrier) {
            plan.AddMadeFrame(CSideInfo::MakeSilentFrame(
                firstHeader, std::vector<uint8_t>(static_cast<size_t>(missing), 0), firstIndex));
            seen(plan.Items().back().bytes[2] >> 4);
        }
        for (int a = start; a < source.AudioFrames(); ++a) {
            if (static_cast<size_t>(a) < silence.size() && silence[static_cast<size_t>(a)]) {
                CSideInfo info;
                if (source.ReadFrame(a, frame) && info.Read(frame.data(), frame.size())) {
                    info.Silence(frame.data());
                    plan.AddMadeFrame(frame);
                    seen(frame[2] >> 4);
                    continue;
                }
            }
            plan.AddCopiedFrame(input, source.FrameOffset(a), source.FrameLength(a));
            seen(source.EntryBitrateIndex(source.HeaderFrames() + a));
        }
    }
    plan.SetExact(true);
    CExactPlan::Header &h = plan.HeaderValues();
    h.preferredBitrateIndex = cbr ? firstIndex : 0;
    h.info = cbr;
    h.delay = std::clamp(delay, 0, CLameHeader::kMaxDelay);
    h.padding = std::clamp(sources.back()->Padding(), 0, CLameHeader::kMaxPadding);
    return plan;
}

bool CExactJoin::Write(const std::vector<std::string> &inputs, const std::string &outPath,
                       const ExactOptions &options, ExactOutcome *outcome)
{
    ExactOutcome local;
    ExactOutcome &result = outcome ? *outcome : local;
    result = ExactOutcome();
    std::vector<std::unique_ptr<CExactSource>> sources;
    std::vector<const CExactSource *> order;
    for (const std::string &path : inputs) {
        // A light walk over each input's frames: a join needs no levels or decoder.
        sources.push_back(std::make_unique<CExactSource>(path));
        if (sources.back()->OpenError() != 0) {
            result.error = "无法打开 " + path + "：" + FileAccess::ErrorText(sources.back()->OpenError());
            return false;
        }
        order.push_back(sources.back().get());
    }
    const CExactPlan plan = Plan(order);
    return CExactWriter::Write(plan, outPath, options, &result);
}
