#pragma once
// The "转到" dialog: one field that takes a time (H:MM:SS.ss, MM:SS.ss or seconds such as 75.5)
// or a frame number of the open file. A text that is neither, or lies past the end of the file,
// is refused with a message and the dialog stays open. It does not own the file.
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

    // Reads `text` as a frame of `file`: a time gives the frame that holds it, a whole number is
    // a frame number. False with the reason in `error` when it is neither or lies outside.
    static bool Parse(const QString &text, CMp3File *file, int *frame, QString *error);

    void accept() override;

private:
    CMp3File *m_file;
    QLineEdit *m_edit;
    int m_frame = 0;
};
