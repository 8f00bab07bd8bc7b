// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report-style file list of pages 2 to 4 (control 1068): whole-row selection, rows appended
// at the end, path in column 0 (it takes the width the other columns leave, so none is clipped).
// Removing (also by the Delete key) and moving rows live here; dropped files are handed to the
// page, which owns the list.

#include <QTreeWidget>

#include <string>
#include <utility>
#include <vector>

class CFileListView final : public QTreeWidget
{
    Q_OBJECT
public:
    // Columns as (title, width in pixels).
    CFileListView(const std::vector<std::pair<QString, int>> &columns, QWidget *parent);

    void AppendRow(const QStringList &texts);
    // Removes every selected row; false when none was selected.
    bool RemoveSelectedRows();
    // Moves a row one place up (-1) or down (+1) with its texts, then selects and focuses it.
    void MoveRow(int row, int delta);
    // Index of the first selected row, -1 when none.
    int FirstSelectedRow() const;
    // The paths of column 0 in list order, in the file system's encoding.
    std::vector<std::string> Paths() const;
    int RowCount() const { return topLevelItemCount(); }
    QString Text(int row, int column) const;

signals:
    // Local files dropped onto the list, in the order of the drop.
    void FilesDropped(const QStringList &paths);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static QStringList LocalFiles(const QMimeData *data);
};
