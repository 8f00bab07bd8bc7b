// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog "MP3 信息" (153): a two-column list of what CMP3InfoRows reads from the open file.
// It reads the file once when it opens and changes nothing; the file is not owned.
#include <QDialog>

class CMp3File;
class QTreeWidget;

class CMP3InfoDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CMP3InfoDlg(CMp3File *file, QWidget *parent = nullptr);

    QTreeWidget *List() const { return m_list; }

private:
    QTreeWidget *m_list;
};
