// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window (dialog 100): a 400 x 300 window without a caption that shows the program's
// About picture and one button "关闭(&C)" that closes it. It has no other behaviour.
#include <QDialog>
#include <QPixmap>

class QPushButton;

class CAboutDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    explicit CAboutDialog(QWidget *parent = nullptr);

    QPushButton *CloseButton() const { return m_close; }
    // True when the About picture (151) was found.
    bool HasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPixmap m_picture;
    QPushButton *m_close;
};
