// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cut point editor "分割点管理" (135): lists the segments between the cut points and deletes
// points, changing the caller's list in place (there is no undo). The rows come from
// CPointEditorModel; the dialog only shows them and forwards the two buttons.
#include "CPointEditorModel.h"

#include <QDialog>

class QTableWidget;

class CPointEditorDlg final : public QDialog {
    Q_OBJECT
public:
    // `file` and `points` are not owned; `points` is null when the file has no frames.
    CPointEditorDlg(CMp3File *file, CCutPointList *points, int frameCount,
                    QWidget *parent = nullptr);

    QTableWidget *List() const { return m_list; }

private:
    void Fill();
    void OnDelete();
    void OnClearAll();

    CPointEditorModel m_model;
    QTableWidget *m_list;
};
