// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPointEditorModel.h"

#include "CCutPointList.h"
#include "CFrameTimeText.h"
#include "CMp3File.h"

CPointEditorModel::CPointEditorModel(CMp3File *file, CCutPointList *points, int frameCount)
    : m_file(file)
    , m_points(points)
    , m_frameCount(frameCount)
{
}

std::vector<CPointEditorModel::Row> CPointEditorModel::Rows() const
{
    std::vector<Row> rows;
    if (!m_points || !m_file || m_file->Count() == 0)
        return rows;
    // A row runs from the start of its first frame to the end of its last, in exact samples, so
    // its length is the same as in the save windows.
    for (const auto &[first, last] : m_points->Segments(m_frameCount)) {
        const int64_t seconds = CFrameTimeText::Seconds(m_file, first, last);
        rows.push_back({ CFrameTimeText::Start(m_file, first), CFrameTimeText::End(m_file, last),
                         QStringLiteral("%1(秒)").arg(seconds) });
    }
    return rows;
}

bool CPointEditorModel::DeleteRow(int row)
{
    if (!m_points || row <= 0)
        return false;
    return m_points->RemoveAtPosition(row - 1);
}

void CPointEditorModel::ClearAll()
{
    if (m_points)
        m_points->Clear();
}
