// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file list of the merge dialog (control 1054): whole rows, several selectable, new rows at
// the end in the order they come. Rows are reordered by dragging (the selected rows go together,
// in their order, to where they are dropped) and by MoveRows(); files dropped from a file manager
// are handed to the dialog. It knows nothing of what its rows carry.
#include <QTreeWidget>

#include <vector>

class CMergeList final : public QTreeWidget {
    Q_OBJECT
public:
    // Rows dragged inside one list (this program's own format).
    static constexpr const char *kRowsFormat = "application/x-quorvel-merge-rows";

    explicit CMergeList(QWidget *parent = nullptr);

    // Appends a row at the end (rows take drops between them, never onto them).
    void AppendRow(QTreeWidgetItem *item);

    // The order after moving `rows` (indices of a list of `count` rows; duplicates and rows out
    // of range are ignored) so that they stand, in their list order, where the row `before`
    // stands now (`count`: at the end): element i is the old index of the new row i.
    static std::vector<int> MovedOrder(int count, std::vector<int> rows, int before);
    // Moves the rows so, keeping every row's texts, icon and data; the moved rows end up
    // selected and the first of them current.
    void MoveRows(const std::vector<int> &rows, int before);
    // Where rows dropped at `pos` (viewport coordinates) go: before the row under the pointer
    // when it points at that row's upper half, after it otherwise, at the end below the rows.
    int DropRow(const QPoint &pos) const;
    // What a drag of these rows carries.
    QMimeData *RowsMimeData(const std::vector<int> &rows) const;

Q_SIGNALS:
    // Local files dropped onto the list, in the order of the drop.
    void FilesDropped(const QStringList &paths);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    Qt::DropActions supportedDropActions() const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The rows a drag of this list carries; empty for anything else.
    std::vector<int> OwnRows(const QMimeData *data) const;
    static QStringList LocalFiles(const QMimeData *data);
    QByteArray Token() const;
};
