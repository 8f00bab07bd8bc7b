// SPDX-License-Identifier: GPL-3.0-or-later
#include "CExactPiece.h"

#include "CExactPlan.h"
#include "CExactSource.h"
#include "CExactWriter.h"
#include "CMp3File.h"
#include "CSideInfo.h"
#include "MpegTables.h"

#include <algorithm>

namespace {

// Frames of a piece looked at for reservoir bytes never sent: only a stream's first few frames
// (fewer data bytes in front of them than a reservoir holds) can have any.
constexpr int kLeadingChecked = 64;

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The index frames as they are, the bytes a plain cut writes.
void PlanPlain(const CExactSource &source, int first, int end, CExactPlan &plan)
{
    const int input = plan.AddInput(&source);
    for (int i = std::max(first, 0); i < std::min(end, source.Count()); ++i) {
        const int64_t at = source.EntryOffset(i);
        const int64_t length = std::min<int64_t>(source.EntryLength(i), source.FileSize() - at);
        plan.AddCopiedFrame(input, at, static_cast<int>(std::max<int64_t>(length, 0)));
    }
}

} // namespace

std::pair<int64_t, int64_t> CExactPiece::SampleRange(const CExactSource &source, int first,
                                                     int endExclusive)
{
    const int64_t spf = source.SamplesPerFrame();
    const int64_t total = source.TotalSamples();
    auto at = [&](int index) {
        return std::clamp((index - source.HeaderFrames()) * spf - source.Skip(), int64_t(0), total);
    };
    const int64_t b = at(first);
    return {b, std::max(b, at(endExclusive))};
}

CExactPlan CExactPiece::Plan(const CExactSource &source, int first, int endExclusive)
{
    CExactPlan plan;
    if (!source.Eligible()) {
        plan.SetNote(source.FallbackNote());
        PlanPlain(source, first, endExclusive, plan);
        return plan;
    }
    const int64_t spf = source.SamplesPerFrame();
    const auto [b, e] = SampleRange(source, first, endExclusive);
    const int64_t w0 = b + source.Skip();     // first kept sample in the raw decode
    const int64_t w1 = e - 1 + source.Skip(); // last kept sample
    // (A damaged tag can put the start beyond the frames: the delay check below then refuses.)
    int64_t f = std::min<int64_t>(FloorDiv(w0 - CExactSource::kLeadSamples, spf),
                                  source.AudioFrames() - 1);
    const int64_t l = std::min<int64_t>(FloorDiv(w1, spf), source.AudioFrames() - 1);

    // The carrier: a silent frame in front, standing for the zero state before the stream's
    // first frame, or holding the reservoir bytes the first frame points at. A frame whose
    // reservoir bytes were never sent (a stream that starts inside the reservoir) is copied
    // silenced, as decoders play it in the source; the carrier then holds zeros for it to
    // point at, never bytes that would decode as its data.
    bool carrier = f < 0;
    f = std::max<int64_t>(f, 0);
    int need = 0;
    CSideInfo info;
    if (source.ReadSideInfo(static_cast<int>(f), info))
        need = info.MainDataBegin();
    int64_t before = -1; // data bytes of the stream before frame f, read when needed
    for (int64_t a = f; a <= l && a < f + kLeadingChecked; ++a) {
        if (source.NeverSentBytes(static_cast<int>(a)) == 0)
            continue;
        if (before < 0) {
            before = 0;
            for (int j = 0; j < f && source.ReadSideInfo(j, info); ++j)
                before += std::max(info.DataBytes(), 0);
        }
        need = std::max<int>(need, static_cast<int>(std::min<int64_t>(
                                       before + source.NeverSentBytes(static_cast<int>(a)),
                                       MpegTables::ReservoirBytes(source.Version()))));
    }
    const std::vector<uint8_t> reservoir
        = need > 0 ? source.ReservoirBefore(static_cast<int>(f), need) : std::vector<uint8_t>();
    carrier = carrier || need > 0;
    const int64_t delay = w0 - f * spf - CExactSource::kDecoderDelay + (carrier ? spf : 0);
    const int64_t frames = (carrier ? 1 : 0) + std::max<int64_t>(l - f + 1, 0);
    const int64_t padding = frames * spf - delay - (e - b);
    if (delay < 0 || delay > CLameHeader::kMaxDelay || padding < 0
        || padding > CLameHeader::kMaxPadding) {
        plan.SetNote("文件 " + source.Name() + " 的这一段无法精确切割，已按原样复制。");
        PlanPlain(source, first, endExclusive, plan);
        return plan;
    }

    const int input = plan.AddInput(&source);
    uint8_t head[4] = {0, 0, 0, 0};
    source.ReadAt(source.FrameOffset(static_cast<int>(f)), head, 4);
    const int cbrIndex = source.IsCbr() ? source.CbrBitrateIndex() : 0;
    // "Info" only when every audio frame has the source's one rate: a carrier at another rate
    // (its rate's data area too small for the reservoir) makes the piece VBR.
    bool oneRate = source.IsCbr();
    if (carrier) {
        plan.AddMadeFrame(CSideInfo::MakeSilentFrame(head, reservoir, cbrIndex));
        oneRate = oneRate && (plan.Items().back().bytes[2] >> 4) == cbrIndex;
    }
    std::vector<uint8_t> frame;
    for (int64_t a = f; a <= l; ++a) {
        const int at = static_cast<int>(a);
        if (source.NeverSentBytes(at) > 0 && source.ReadFrame(at, frame)
            && info.Read(frame.data(), frame.size())) {
            info.Silence(frame.data());
            plan.AddMadeFrame(frame);
            continue;
        }
        plan.AddCopiedFrame(input, source.FrameOffset(at), source.FrameLength(at));
    }
    plan.SetExact(true);
    CExactPlan::Header &h = plan.HeaderValues();
    std::copy(head, head + 4, h.audioHeader);
    h.preferredBitrateIndex = cbrIndex;
    h.info = oneRate;
    h.delay = static_cast<int>(delay);
    h.padding = static_cast<int>(padding);
    h.sourceTag = source.Tag();
    return plan;
}

bool CExactPiece::Write(const CMp3File &file, int first, int endExclusive,
                        const std::string &outPath, const ExactOptions &options,
                        ExactOutcome *outcome)
{
    const CExactSource source(file);
    const CExactPlan plan = Plan(source, first, endExclusive);
    return CExactWriter::Write(plan, outPath, options, outcome);
}
