// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMergeList.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <set>

// The list is flat, selects whole rows and takes drops on its viewport; with MoveAction as the
// default, a drag inside the list is a reordering, which dropEvent carries out itself through
// MoveRows.
CMergeList::CMergeList(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    // Rows are dropped between rows, never onto one (which would make it a child row).
    invisibleRootItem()->setFlags(invisibleRootItem()->flags() | Qt::ItemIsDropEnabled);
}

void CMergeList::AppendRow(QTreeWidgetItem *item)
{
    // Clearing ItemIsDropEnabled on each appended row is the other half of the constructor's rule:
    // only the invisible root takes drops, so the base class shows the indicator between rows,
    // never on one.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    addTopLevelItem(item);
}

// Works on indices only: first the kept rows before `before`, then the moving rows in ascending
// order (std::set sorts them and drops duplicates), then the kept rows from `before` on. Example:
// count 5, rows {3,1,3}, before 2 gives moving {1,3} and order [0,1,3,2,4].
std::vector<int> CMergeList::MovedOrder(int count, std::vector<int> rows, int before)
{
    std::set<int> moving;
    for (int row : rows) {
        if (row >= 0 && row < count)
            moving.insert(row);
    }
    // A `before` below 0 means the start; one above `count` means the end.
    before = std::clamp(before, 0, count);
    std::vector<int> order;
    order.reserve(static_cast<size_t>(count));
    for (int i = 0; i < before; ++i) {
        if (!moving.count(i))
            order.push_back(i);
    }
    order.insert(order.end(), moving.begin(), moving.end());
    for (int i = before; i < count; ++i) {
        if (!moving.count(i))
            order.push_back(i);
    }
    return order;
}

// Item pointers are collected before the rows are taken out, and the same objects are put back, so
// nothing is rebuilt or lost.
void CMergeList::MoveRows(const std::vector<int> &rows, int before)
{
    const int count = topLevelItemCount();
    const std::vector<int> order = MovedOrder(count, rows, before);
    std::vector<QTreeWidgetItem *> items;
    for (int i = 0; i < count; ++i)
        items.push_back(topLevelItem(i));
    // `moved` marks the same valid rows that MovedOrder kept. The selection below therefore covers
    // exactly the moved rows in their new order, and the first of them becomes current.
    std::vector<bool> moved(static_cast<size_t>(count), false);
    for (int row : rows) {
        if (row >= 0 && row < count)
            moved[static_cast<size_t>(row)] = true;
    }
    // Taken out and put back in the new order: each item keeps all it carries.
    while (topLevelItemCount() > 0)
        takeTopLevelItem(0);
    QList<QTreeWidgetItem *> reordered;
    for (int old : order)
        reordered.append(items[static_cast<size_t>(old)]);
    addTopLevelItems(reordered);
    clearSelection();
    QTreeWidgetItem *current = nullptr;
    for (int old : order) {
        if (!moved[static_cast<size_t>(old)])
            continue;
        QTreeWidgetItem *item = items[static_cast<size_t>(old)];
        item->setSelected(true);
        if (!current)
            current = item;
    }
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

// The result is a `before` index for MoveRows. Example: row 2 spans y 40 to 59, so its centre is
// 49; a drop at y 45 gives 2, at y 55 gives 3. With no row under the pointer, the result is the
// row count.
int CMergeList::DropRow(const QPoint &pos) const
{
    const QTreeWidgetItem *item = itemAt(pos);
    if (!item)
        return topLevelItemCount();
    // The const_cast is needed only because indexOfTopLevelItem takes a non-const pointer; the
    // item is only read.
    const int row = indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
    const QRect rect = visualItemRect(item);
    return pos.y() < rect.center().y() ? row : row + 1;
}

// The token joins the process id and this list's address, so rows dragged from another process or
// another CMergeList carry a different first word.
QByteArray CMergeList::Token() const
{
    // Rows mean something only to the list they came from.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':'
        + QByteArray::number(reinterpret_cast<quintptr>(this));
}

// The payload is the token followed by space-separated row indices, such as "<token> 0 2". The
// caller owns the returned QMimeData; in startDrag the QDrag takes it.
QMimeData *CMergeList::RowsMimeData(const std::vector<int> &rows) const
{
    QByteArray bytes = Token();
    for (int row : rows)
        bytes += ' ' + QByteArray::number(row);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kRowsFormat), bytes);
    return data;
}

// Indices that fail to parse, or that fall outside the current row count, are dropped. Duplicates
// are kept here and collapsed later by MovedOrder.
std::vector<int> CMergeList::OwnRows(const QMimeData *data) const
{
    std::vector<int> rows;
    if (!data || !data->hasFormat(QString::fromLatin1(kRowsFormat)))
        return rows;
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kRowsFormat)).split(' ');
    if (parts.isEmpty() || parts.first() != Token())
        return rows;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const int row = parts[i].toInt(&ok);
        if (ok && row >= 0 && row < topLevelItemCount())
            rows.push_back(row);
    }
    return rows;
}

// Only URLs naming existing regular files pass; folders and non-local URLs are skipped. The drop's
// order is kept.
QStringList CMergeList::LocalFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    }
    return files;
}

QStringList CMergeList::mimeTypes() const
{
    return { QString::fromLatin1(kRowsFormat), QStringLiteral("text/uri-list") };
}

// Sorting puts the rows in list order whatever order they were selected in.
QMimeData *CMergeList::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    std::vector<int> rows;
    for (QTreeWidgetItem *item : items)
        rows.push_back(indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return RowsMimeData(rows);
}

Qt::DropActions CMergeList::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

// The base class is not used here, so no rows are removed when the drag ends; only MoveAction is
// offered.
void CMergeList::startDrag(Qt::DropActions)
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    if (items.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    // The drop moves the rows itself: nothing is removed here afterwards.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void CMergeList::dragEnterEvent(QDragEnterEvent *event)
{
    // Anything with neither own rows nor local files is refused before the base class sees it.
    if (OwnRows(event->mimeData()).empty() && LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    event->acceptProposedAction();
}

void CMergeList::dragMoveEvent(QDragMoveEvent *event)
{
    const bool rows = !OwnRows(event->mimeData()).empty();
    if (!rows && LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // The base class places the drop indicator line between the rows.
    QTreeWidget::dragMoveEvent(event);
    // Own rows are always a move; a file drop keeps the action its source proposes.
    if (rows) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

void CMergeList::dropEvent(QDropEvent *event)
{
    // The drag ends here: the base class stops scrolling and removes the indicator as for a drag
    // that left; the rows are moved below, not by the base class.
    QDragLeaveEvent leave;
    QTreeWidget::dragLeaveEvent(&leave);
    // Own rows are checked first, so a drag that carries both rows and URLs reorders the list.
    const std::vector<int> rows = OwnRows(event->mimeData());
    if (!rows.empty()) {
        // DropRow is measured against the list before the move, which is what MovedOrder expects
        // of `before`.
        MoveRows(rows, DropRow(event->position().toPoint()));
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The signal is emitted only after the drop is accepted and only with files that passed
    // LocalFiles.
    emit FilesDropped(files);
}
