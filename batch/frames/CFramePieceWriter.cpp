#include "CFramePieceWriter.h"

#include "CExactPiece.h"
#include "CExactPlan.h"
#include "CExactSource.h"
#include "CExactWriter.h"
#include "CFrameTimeline.h"
#include "CMp3File.h"

#include <algorithm>

CFramePieceWriter::CFramePieceWriter(const CFrameTimeline &timeline)
    : m_timeline(timeline), m_source(std::make_unique<CExactSource>(timeline.File()))
{
}

CFramePieceWriter::~CFramePieceWriter() = default;

bool CFramePieceWriter::Write(int first, int endExclusive, const std::string &path,
                              const ExactOptions &options, ExactOutcome &outcome) const
{
    first = std::clamp(first, 0, m_timeline.Count());
    endExclusive = std::clamp(endExclusive, first, m_timeline.Count());
    if (!m_timeline.FreeFormat()) {
        const CExactPlan plan = CExactPiece::Plan(*m_source, m_timeline.IndexOf(first),
                                                  m_timeline.IndexOf(endExclusive));
        return CExactWriter::Write(plan, path, options, &outcome);
    }
    // Free format: the frames of the own scan, as they are.
    CExactPlan plan;
    plan.SetNote("文件 " + m_timeline.File().FileName()
                 + " 使用自由格式码率，已按原样复制整帧，未添加文件头。");
    const int input = plan.AddInput(m_source.get());
    for (int i = first; i < endExclusive; ++i)
        plan.AddCopiedFrame(input, m_timeline.Offset(i), m_timeline.Length(i));
    return CExactWriter::Write(plan, path, options, &outcome);
}
