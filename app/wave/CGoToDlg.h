// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "转到" dialog: one field that takes a time (seconds such as 75 or 75.5, H:MM:SS.ss or
// MM:SS.ss) or a frame number of the open file ("fr=2890", "帧 2890", or the window's own
// "0:1:15(fr=2890)"), also typed with full-width characters. A text that is neither, or lies past
// the end of the file, is refused with a message and the dialog stays open. It does not own the
// file.
#include <QDialog>

class CMp3File;
class QLineEdit;

class CGoToDlg final : public QDialog {
    Q_OBJECT
public:
    CGoToDlg(CMp3File *file, int cursorFrame, QWidget *parent = nullptr);

    // The frame chosen (valid after the dialog was accepted).
    int Frame() const { return m_frame; }
    QLineEdit *Edit() const { return m_edit; }

    // Reads `text` as a frame of `file`: a time (a plain number is seconds) gives the frame that
    // holds it; "fr=N", "帧 N" and "…(fr=N)" name frame N. False with the reason in `error` when
    // it is neither or lies outside.
    static bool Parse(const QString &text, CMp3File *file, int *frame, QString *error);

    // Full-width forms turned into plain ones, blanks around removed.
    static QString Normalized(const QString &text);

    void accept() override;

private:
    CMp3File *m_file;
    QLineEdit *m_edit;
    int m_frame = 0;
};
