// SPDX-License-Identifier: GPL-3.0-or-later
#include "CExactJoin.h"

#include "CExactPlan.h"
#include "CExactSource.h"
#include "CExactWriter.h"
#include "CReservoirJunction.h"
#include "CSideInfo.h"
#include "Crc16.h"
#include "FileAccess.h"
#include "MpegTables.h"

#include <algorithm>
#include <memory>

namespace {

// Every whole index frame of every input but their header frames: the plain join. A header
// frame inside a stream plays as a frame of silence, and the first one would describe the
// first input alone.
void PlanPlain(const std::vector<const CExactSource *> &sources, CExactPlan &plan)
{
    for (const CExactSource *source : sources) {
        const int input = plan.AddInput(source);
        for (int i = source->HeaderFrames(); i < source->Count(); ++i) {
            const int64_t at = source->EntryOffset(i);
            const int64_t length
                = std::min<int64_t>(source->EntryLength(i), source->FileSize() - at);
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
    if (repeated < 1 || repeated > CExactJoin::kMaxRepeatedFrames || repeated > prev.AudioFrames()
        || carrier + repeated > next.AudioFrames())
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

// The junction behind input `prev`: the data-area bytes from where its last frame's main data
// begins to the end of its data area, and that frame's main-data bits.
std::unique_ptr<CReservoirJunction> Junction(const CExactSource &prev)
{
    const int last = prev.AudioFrames() - 1;
    CSideInfo info;
    if (last < 0 || !prev.ReadSideInfo(last, info))
        return nullptr;
    const int tail = info.MainDataBegin() + std::max(info.DataBytes(), 0);
    auto junction = std::make_unique<CReservoirJunction>(prev.ReservoirBefore(last + 1, tail),
                                                         info.MainDataBits());
    return junction->Valid() ? std::move(junction) : nullptr;
}

// Data-area bytes of the frames of `source` from `start` on, counted from its end up to `cap`;
// `whole` tells whether all of them were counted (then the bytes in front of them follow).
int64_t TailDataBytes(const CExactSource &source, int start, int cap, bool &whole)
{
    int64_t bytes = 0;
    int a = source.AudioFrames() - 1;
    for (; a >= start && bytes < cap; --a) {
        CSideInfo info;
        if (!source.ReadSideInfo(a, info))
            break;
        bytes += std::max(info.DataBytes(), 0);
    }
    whole = a < start && bytes < cap;
    return bytes;
}

// Padding of the joined stream: the last input's. An input without a LAME tag has none to
// give; when the first input's tag was written for exactly the frames joined (the first piece
// of a frame-copied split keeps its source's header, and its pieces joined in order give the
// source's frames back), that tag's padding ends the stream.
int EndPadding(const std::vector<const CExactSource *> &sources, const CExactPlan &plan)
{
    const CExactSource &last = *sources.back();
    if (last.HasGapless())
        return last.Padding();
    const CExactSource &first = *sources.front();
    const CLameHeader *tag = first.Tag();
    if (!first.HasGapless() || !tag->HasMusicCrc() || tag->Frames() != plan.Frames())
        return last.Padding();
    uint16_t crc = 0;
    for (const CExactPlan::Item &item : plan.Items()) {
        if (item.input < 0) {
            crc = Crc16::Arc(crc, item.bytes.data(), item.bytes.size());
            continue;
        }
        const CExactSource &in = *plan.Inputs()[static_cast<size_t>(item.input)];
        int e = in.HasEntryCrcs() ? in.EntryAt(item.offset) : -1;
        int64_t covered = 0;
        while (e >= 0 && e < in.Count() && covered < item.length
               && in.EntryOffset(e) == item.offset + covered) {
            const int64_t length = in.EntryLength(e);
            crc = Crc16::ArcCombine(crc, in.EntryCrc(e), length);
            covered += length;
            ++e;
        }
        if (covered != item.length)
            return last.Padding();
    }
    return crc == tag->MusicCrc() ? first.Padding() : last.Padding();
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
        if (source->Version() != head.Version()
            || source->SampleRateIndex() != head.SampleRateIndex()
            || source->Channels() != head.Channels()) {
            plan.SetNote(
                "输入文件的 MPEG 版本、采样率或声道数不同，已按原样拼接，未写入新的文件头；"
                "部分播放器可能无法正确播放合并结果（"
                + source->Name() + "）。");
            PlanPlain(sources, plan);
            return plan;
        }
    }
    const int spf = head.SamplesPerFrame();
    const int reservoir = MpegTables::ReservoirBytes(head.Version());
    // Carriers made here take the first frame's rate where they can, so that a join of CBR
    // pieces (whose carriers are dropped or at that rate) stays CBR with an "Info" header.
    const int firstIndex = head.EntryBitrateIndex(head.HeaderFrames());
    bool cbr = true;
    auto seen = [&cbr, firstIndex](int bitrateIndex) { cbr = cbr && bitrateIndex == firstIndex; };

    int delay = 0;
    // Data-area bytes at the end of the joined stream so far (up to a reservoir), and those of
    // them that are the inputs' own (copied or silenced frames, not a carrier's zeros).
    int64_t streamBytes = 0;
    int64_t ownBytes = 0;
    bool lastOwn = false; // the last frame so far is the previous input's (copied or silenced)
    std::vector<uint8_t> frame;
    for (size_t k = 0; k < sources.size(); ++k) {
        const CExactSource &source = *sources[k];
        const int input = plan.AddInput(&source);
        const int start = k > 0 ? RepeatedLead(*sources[k - 1], source) : 0;

        // Leading frames whose main data begins before this input's first data byte are kept
        // when they continue the stream of the input before (a piece cut on a frame boundary
        // behind it) and the joined stream holds the bytes they point at as that input's own.
        // The others are silenced, and a carrier in front holds zeros where the joined stream
        // has fewer bytes than they skip back.
        std::vector<bool> silence;
        int missing = 0;
        if (start == 0) {
            std::unique_ptr<CReservoirJunction> junction;
            if (k > 0 && lastOwn)
                junction = Junction(*sources[k - 1]);
            bool continuing = junction != nullptr;
            int64_t inside = 0; // data bytes of this input before frame a
            const int limit = std::min(source.AudioFrames(), kMaxLeadingChecked);
            for (int a = 0; a < limit && inside < reservoir; ++a) {
                CSideInfo info;
                if (!source.ReadSideInfo(a, info))
                    break;
                const int mdb = info.MainDataBegin();
                if (continuing)
                    continuing = junction->Continue(8 * (inside - mdb), info.MainDataBits());
                const bool keep = mdb <= inside || (continuing && mdb <= ownBytes + inside);
                if (!keep)
                    missing = std::max<int>(missing, static_cast<int>(mdb - streamBytes - inside));
                silence.push_back(!keep);
                inside += std::max(info.DataBytes(), 0);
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
        int64_t carrierBytes = 0;
        if (carrier) {
            plan.AddMadeFrame(CSideInfo::MakeSilentFrame(
                firstHeader, std::vector<uint8_t>(static_cast<size_t>(std::max(missing, 0)), 0),
                firstIndex));
            const std::vector<uint8_t> &made = plan.Items().back().bytes;
            seen(made[2] >> 4);
            CSideInfo info;
            if (info.Read(made.data(), made.size()))
                carrierBytes = info.DataBytes();
            lastOwn = false;
        }
        for (int a = start; a < source.AudioFrames(); ++a) {
            lastOwn = true;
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
        bool whole = false;
        const int64_t tail = TailDataBytes(source, start, reservoir, whole);
        streamBytes = std::min<int64_t>(tail + (whole ? streamBytes + carrierBytes : 0), reservoir);
        ownBytes = std::min<int64_t>(tail + (whole && !carrier ? ownBytes : 0), reservoir);
    }
    plan.SetExact(true);
    CExactPlan::Header &h = plan.HeaderValues();
    h.preferredBitrateIndex = cbr ? firstIndex : 0;
    h.info = cbr;
    h.delay = std::clamp(delay, 0, CLameHeader::kMaxDelay);
    h.padding = std::clamp(EndPadding(sources, plan), 0, CLameHeader::kMaxPadding);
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
            result.error
                = "无法打开 " + path + "：" + FileAccess::ErrorText(sources.back()->OpenError());
            return false;
        }
        order.push_back(sources.back().get());
    }
    const CExactPlan plan = Plan(order);
    return CExactWriter::Write(plan, outPath, options, &result);
}
