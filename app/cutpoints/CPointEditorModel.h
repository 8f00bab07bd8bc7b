// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the cut point editor: one per segment between the cut points (from, to and
// duration as texts) and the two edits the editor offers, made in place on the caller's cut
// point list. It owns neither the list nor the file.
#include <QString>

#include <vector>

class CCutPointList;
class CMp3File;

class CPointEditorModel final {
public:
    struct Row {
        QString from; // start time of the first frame
        QString to; // end time of the last frame
        QString duration; // "%d(秒)": whole seconds from the one to the other
    };

    // `points` is null when the file has no frames; there are no rows then.
    CPointEditorModel(CMp3File *file, CCutPointList *points, int frameCount);

    std::vector<Row> Rows() const;
    // Removes the point that starts row `row`, joining it to the row above. Row 0 and rows out
    // of range change nothing; returns whether a point went.
    bool DeleteRow(int row);
    // Removes every point, leaving one row for the whole file.
    void ClearAll();

private:
    CMp3File *m_file;
    CCutPointList *m_points;
    int m_frameCount;
};
