// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog "增加分割点" (155): one cut point at a typed frame, or the file divided into a typed
// number of equal parts. It only collects the request; the caller applies it to the cut points.
#include "CAddCutPointRequest.h"

#include <QDialog>

class CMp3File;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CAddCutPointDlg final : public QDialog {
    Q_OBJECT
public:
    // `file` (not owned) gives the frame range shown next to the frame field; may be null.
    explicit CAddCutPointDlg(CMp3File *file, QWidget *parent = nullptr);

    // Whether the frame field also takes a time (the AddDialogTimes setting; on by default).
    // Off, both fields take whole numbers only.
    void SetAcceptTimes(bool on);

    // The values read on OK.
    const CAddCutPointRequest &Request() const { return m_request; }

    // Refuses a field of the chosen mode outside the file (a frame past the last one, fewer
    // than 2 parts or more parts than frames) with a message that gives the valid range.
    void accept() override;

    // The messages of a refused frame and a refused number of parts for a file of
    // `frameCount` frames.
    static QString FrameRangeMessage(int frameCount);
    static QString PartsRangeMessage(int frameCount);
    // The message of a typed time at or past the end of a file lasting `duration`.
    static QString TimeRangeMessage(const QString &duration);

private:
    void Refuse(QLineEdit *edit, const QString &message);
    void SetMode(int mode);
    void UpdateEnabling();

    CMp3File *m_file;
    bool m_acceptTimes = true;
    CAddCutPointRequest m_request;
    QRadioButton *m_frameMode;
    QRadioButton *m_partsMode;
    QLabel *m_frameLabel;
    QLineEdit *m_frameEdit;
    QLabel *m_rangeLabel;
    QLabel *m_partsLabel;
    QLineEdit *m_partsEdit;
    QLabel *m_partsUnit;
    QCheckBox *m_clearOld;
};
