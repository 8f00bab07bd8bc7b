/*
 * Turns an open file's cut point list into rows, one per segment, with start time, end time and
 * whole seconds, and deletes or clears points on request; the stored frame count closes the last
 * segment.
 */
#include "CPointEditorModel.h"

#include "CCutPointList.h"
#include "CMp3File.h"

#include <cstdint>
#include <string>

CPointEditorModel::CPointEditorModel(CMp3File *file, CCutPointList *points, int frameCount)
    : m_file(file)
    , m_points(points)
    , m_frameCount(frameCount)
{
}

QString CPointEditorModel::FrameTime(int frame) const
{
    std::string text;
    m_file->FormatFrameTime(frame, text);
    return QString::fromStdString(text);
}

std::vector<CPointEditorModel::Row> CPointEditorModel::Rows() const
{
    std::vector<Row> rows;
    if (!m_points || !m_file || m_file->Count() == 0)
        return rows;
    // Frame 0's duration is used for every segment, and seconds are truncated: frames 10 to 110 at
    // 26 ms give 2600 ms, so 2.
    const int64_t msPerFrame = m_file->Frame(0)->MsPerFrame();
    for (const auto &[first, last] : m_points->Segments(m_frameCount)) {
        // 64-bit products: typed points may lie far beyond the file.
        const int64_t seconds = (last * msPerFrame - first * msPerFrame) / 1000;
        rows.push_back(
            { FrameTime(first), FrameTime(last), QStringLiteral("%1(秒)").arg(seconds) });
    }
    return rows;
}

bool CPointEditorModel::DeleteRow(int row)
{
    // Row 0 is refused; row n removes the point at position n-1.
    if (!m_points || row <= 0)
        return false;
    return m_points->RemoveAtPosition(row - 1);
}

void CPointEditorModel::ClearAll()
{
    if (m_points)
        m_points->Clear();
}
