// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFileListView.h"

#include "CEnginePath.h"
#include "resource.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

// Each pair gives a column title and its starting width in pixels; column 0 holds the path.
CFileListView::CFileListView(const std::vector<std::pair<QString, int>> &columns, QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QString::number(IDC_FILE_LIST));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    setColumnCount(int(columns.size()));
    QStringList titles;
    for (const auto &c : columns)
        titles << c.first;
    setHeaderLabels(titles);
    // Turned off so column 0, not the last column, takes the spare width.
    header()->setStretchLastSection(false);
    for (int i = 0; i < int(columns.size()); ++i)
        setColumnWidth(i, columns[size_t(i)].second);
    // The path column takes what the others leave, so every column shows at any width; long
    // paths keep their file name visible.
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Eliding in the middle keeps both the start of a path and its file name.
    setTextElideMode(Qt::ElideMiddle);
    setAcceptDrops(true);
    // Item views take drops on their viewport, so it must accept them as well.
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void CFileListView::keyPressEvent(QKeyEvent *event)
{
    // Delete without modifiers removes the selected rows; with any modifier the key goes to the
    // tree as usual.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        RemoveSelectedRows();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QStringList CFileListView::LocalFiles(const QMimeData *data)
{
    QStringList files;
    // Null mime data yields an empty list.
    if (!data)
        return files;
    for (const QUrl &url : data->urls()) {
        // Only URLs naming existing regular files are kept; folders and remote URLs are dropped.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    }
    return files;
}

void CFileListView::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags carrying no local file are refused, so the cursor shows no drop.
    if (LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void CFileListView::dragMoveEvent(QDragMoveEvent *event)
{
    // Each move repeats the check and gives the same answer the enter event gave.
    if (LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void CFileListView::dropEvent(QDropEvent *event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The list itself adds nothing; whoever receives FilesDropped decides what to add.
    emit FilesDropped(files);
}

void CFileListView::AppendRow(const QStringList &texts)
{
    addTopLevelItem(new QTreeWidgetItem(texts));
}

bool CFileListView::RemoveSelectedRows()
{
    // Rows are gathered in ascending order, which the index shift below depends on.
    std::vector<int> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            rows.push_back(i);
    }
    if (rows.empty())
        return false;
    // Each deletion moves the later rows up by one.
    for (size_t i = 0; i < rows.size(); ++i)
        delete takeTopLevelItem(rows[i] - int(i));
    return true;
}

void CFileListView::MoveRow(int row, int delta)
{
    // Out-of-range rows or targets do nothing; delta -1 moves a row up, +1 down.
    const int target = row + delta;
    if (row < 0 || row >= topLevelItemCount() || target < 0 || target >= topLevelItemCount())
        return;
    QTreeWidgetItem *item = takeTopLevelItem(row);
    insertTopLevelItem(target, item);
    // The moved row becomes the only selection and the current item, so repeated moves follow it.
    clearSelection();
    item->setSelected(true);
    setCurrentItem(item);
}

int CFileListView::FirstSelectedRow() const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            return i;
    }
    // -1 means no row is selected.
    return -1;
}

std::vector<std::string> CFileListView::Paths() const
{
    std::vector<std::string> paths;
    // Column 0 of each row, in display order, as engine bytes.
    for (int i = 0; i < topLevelItemCount(); ++i)
        paths.push_back(CEnginePath::ToEngine(topLevelItem(i)->text(0)));
    return paths;
}

QString CFileListView::Text(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    // A row outside the list yields an empty string.
    return item ? item->text(column) : QString();
}
