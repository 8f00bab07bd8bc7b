// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture toolbar of the main window: it paints a tiled background and, for every button,
// the 37 x 40 image of its state (normal, under the pointer, pressed, disabled) cut from four
// strips of ten images. It owns the five pictures; the actions and their commands belong to
// the main window, which adds them with addAction() in the order of the strips.
#include <QPixmap>
#include <QToolBar>

class QToolButton;

class CToolBarEx final : public QToolBar {
    Q_OBJECT

public:
    enum ButtonState { Normal, Hot, Pressed, Disabled };

    static constexpr int kImageWidth = 37;
    static constexpr int kImageHeight = 40;
    static constexpr int kButtonPitch = 42; // distance between the left edges of two buttons
    static constexpr int kTileWidth = 24;
    static constexpr int kImageCount = 10;

    // An empty toolbar (objectName "59392", not movable, tooltips on) with no pictures loaded.
    explicit CToolBarEx(QWidget *parent = nullptr);

    // Each loads one picture by its number (0 = its default: 144 background, 147 normal,
    // 146 hot, 145 disabled, 148 pressed) and tells whether it loaded at the expected size.
    bool LoadBackground(int id = 0);
    bool LoadNormal(int id = 0);
    bool LoadHot(int id = 0);
    bool LoadDisabled(int id = 0);
    bool LoadPressed(int id = 0);
    // All five defaults; false when any failed.
    bool LoadDefaultPictures();

    // The state a button is drawn in now: disabled when its action is, else by the pointer
    // position and the button's pressed state. -1 or an out-of-range index gives Normal.
    ButtonState StateOf(int button) const;
    // The tool button of the i-th action that is not a separator, or nullptr.
    QToolButton *Button(int button) const;
    int ButtonCount() const;

    // Path of a picture in the program's resources, e.g. ":/pictures/147.png".
    static QString PicturePath(int id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool LoadPicture(QPixmap &into, int id, int defaultId, QSize size);
    const QPixmap &StripFor(ButtonState state) const;

    QPixmap m_background;
    QPixmap m_normal;
    QPixmap m_hot;
    QPixmap m_disabled;
    QPixmap m_pressed;
};
