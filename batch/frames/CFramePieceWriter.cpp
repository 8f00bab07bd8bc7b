// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFramePieceWriter.h"

#include "CExactPiece.h"
#include "CExactPlan.h"
#include "CExactSource.h"
#include "CExactWriter.h"
#include "CFrameTimeline.h"
#include "CLameHeader.h"
#include "CMp3File.h"

#include <algorithm>

// The exact source is built once and shared by every plan this writer makes. The writer keeps a
// reference to `timeline`, so the timeline must outlive it.
CFramePieceWriter::CFramePieceWriter(const CFrameTimeline &timeline)
    : m_timeline(timeline), m_source(std::make_unique<CExactSource>(timeline.File()))
{
}

CFramePieceWriter::~CFramePieceWriter() = default;

CExactPlan CFramePieceWriter::Plan(int first, int endExclusive) const
{
    // Clamping turns a reversed or out-of-range request into an empty range instead of reading
    // past the timeline. For example, Plan(5, 2) becomes [5, 5), and an end past Count() is cut to
    // Count().
    first = std::clamp(first, 0, m_timeline.Count());
    endExclusive = std::clamp(endExclusive, first, m_timeline.Count());
    if (!m_timeline.FreeFormat())
        return CExactPiece::Plan(*m_source, m_timeline.IndexOf(first), m_timeline.IndexOf(endExclusive));
    // Free format: the frames of the own scan, as they are.
    CExactPlan plan;
    plan.SetNote("文件 " + m_timeline.File().FileName()
                 + " 使用自由格式码率，已按原样复制整帧，未添加文件头。");
    const int input = plan.AddInput(m_source.get());
    // Offsets and lengths come from the timeline's own scan, since a free-format stream has no
    // index entries to plan from.
    for (int i = first; i < endExclusive; ++i)
        plan.AddCopiedFrame(input, m_timeline.Offset(i), m_timeline.Length(i));
    return plan;
}

bool CFramePieceWriter::Write(int first, int endExclusive, const std::string &path,
                              const ExactOptions &options, ExactOutcome &outcome) const
{
    return CExactWriter::Write(Plan(first, endExclusive), path, options, &outcome);
}

int64_t CFramePieceWriter::Bytes(int first, int endExclusive) const
{
    const CExactPlan plan = Plan(first, endExclusive);
    // A plan that only copies frames gets no header frame, so its size is just the frames' bytes.
    if (!plan.Exact())
        return plan.AudioBytes();
    // As the writer sizes its header frame.
    const CExactPlan::Header &h = plan.HeaderValues();
    // This must choose the bitrate the same way the writer does. Otherwise Bytes and the written
    // file disagree, and splits by size can exceed their limit.
    const int rate = CLameHeader::ChooseBitrateIndex(h.audioHeader, h.preferredBitrateIndex);
    return CLameHeader::FrameLength(h.audioHeader, rate) + plan.AudioBytes();
}
