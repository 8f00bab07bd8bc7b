// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The information strip at the top of the view: the frame count of the open file and the times
// of the first visible, last visible and cursor frames, with a play and a stop button. It keeps
// the figures it was last told; it does not own the file.
#include <QWidget>

class CMp3File;
class QLabel;
class QPushButton;

class CMP3InfoPanel final : public QWidget {
    Q_OBJECT
public:
    explicit CMP3InfoPanel(QWidget *parent = nullptr);

    // Stores the file and shows its figures; without a file the text stays as it was.
    void SetFile(CMp3File *file);
    // Each updates the text only when the value changed.
    void SetFirstVisibleFrame(int frame);
    void SetLastVisibleFrame(int frame);
    void SetCursorFrame(int frame);

    QString Text() const;

Q_SIGNALS:
    // The play (32773) or stop (32783) button was pressed.
    void CommandRequested(int id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateText();

    QPushButton *m_play;
    QPushButton *m_stop;
    QLabel *m_text;
    CMp3File *m_file = nullptr;
    int m_firstFrame = 0;
    int m_lastFrame = 0;
    int m_cursorFrame = 0;
};
