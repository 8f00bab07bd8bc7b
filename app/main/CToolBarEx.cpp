// SPDX-License-Identifier: GPL-3.0-or-later
#include "CToolBarEx.h"

#include "resource.h"

#include <QActionEvent>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

// Registers the compiled "pictures" resource so that the ":/pictures/<number>.png" paths built by
// PicturePath can be found; the constructor calls it before any picture is loaded.
static void InitPictureResources()
{
    Q_INIT_RESOURCE(pictures);
}

CToolBarEx::CToolBarEx(QWidget *parent)
    : QToolBar(parent)
{
    InitPictureResources();
    setObjectName(QString::number(ID_VIEW_TOOLBAR));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(kImageWidth, kImageHeight));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // No frame, no margin and a 5-pixel gap put button i at x = 42 * i, where its image is
    // painted.
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; margin: 0px; spacing: %1px; }")
                      .arg(kButtonPitch - kImageWidth));
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(kButtonPitch - kImageWidth);
    // The bar is exactly one image tall, so each picture row fills it from y = 0 with nothing left
    // over.
    setFixedHeight(kImageHeight);
}

QString CToolBarEx::PicturePath(int id)
{
    return QStringLiteral(":/pictures/%1.png").arg(id);
}

bool CToolBarEx::LoadPicture(QPixmap &into, int id, int defaultId, QSize size)
{
    // An id of 0 picks the default number. A picture that is missing or has the wrong size leaves
    // `into` unchanged, so the previous picture, or none, stays in use; for example, a 360 x 40
    // strip is rejected because 37 * 10 = 370.
    QPixmap picture(PicturePath(id == 0 ? defaultId : id));
    if (picture.isNull() || picture.size() != size)
        return false;
    into = picture;
    update();
    return true;
}

bool CToolBarEx::LoadBackground(int id)
{
    return LoadPicture(m_background, id, IDB_TOOLBAR_BACKGROUND, QSize(kTileWidth, kImageHeight));
}

bool CToolBarEx::LoadNormal(int id)
{
    return LoadPicture(m_normal, id, IDB_TOOLBAR_NORMAL, QSize(kImageWidth * kImageCount, kImageHeight));
}

bool CToolBarEx::LoadHot(int id)
{
    return LoadPicture(m_hot, id, IDB_TOOLBAR_HOT, QSize(kImageWidth * kImageCount, kImageHeight));
}

bool CToolBarEx::LoadDisabled(int id)
{
    return LoadPicture(m_disabled, id, IDB_TOOLBAR_DISABLED, QSize(kImageWidth * kImageCount, kImageHeight));
}

bool CToolBarEx::LoadPressed(int id)
{
    return LoadPicture(m_pressed, id, IDB_TOOLBAR_PRESSED, QSize(kImageWidth * kImageCount, kImageHeight));
}

bool CToolBarEx::LoadDefaultPictures()
{
    // Every loader runs, so one missing picture does not keep the others from loading.
    const bool background = LoadBackground();
    const bool normal = LoadNormal();
    const bool hot = LoadHot();
    const bool disabled = LoadDisabled();
    const bool pressed = LoadPressed();
    return background && normal && hot && disabled && pressed;
}

QToolButton *CToolBarEx::Button(int button) const
{
    int index = 0;
    // Only non-separator actions are counted. With actions [A, separator, B], Button(1) returns
    // B's button and ButtonCount() is 2.
    for (QAction *action : actions()) {
        if (action->isSeparator())
            continue;
        if (index++ == button)
            return qobject_cast<QToolButton *>(widgetForAction(action));
    }
    return nullptr;
}

int CToolBarEx::ButtonCount() const
{
    int count = 0;
    for (QAction *action : actions())
        count += action->isSeparator() ? 0 : 1;
    return count;
}

CToolBarEx::ButtonState CToolBarEx::StateOf(int button) const
{
    const QToolButton *tool = Button(button);
    if (!tool)
        return Normal;
    if (!tool->isEnabled())
        return Disabled;
    // The state is read from the live cursor at paint time. That is why the hover and mouse events
    // below only call update(). Button 2 spans x 84 to 121 (42 * 2 to 42 * 2 + 37), and a pointer
    // outside that span shows Normal even when it is over the widget.
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    const int left = kButtonPitch * button;
    if (pointer.x() < left || pointer.x() > left + kImageWidth || pointer.y() < 0
        || pointer.y() > kImageHeight)
        return Normal;
    return tool->isDown() ? Pressed : Hot;
}

const QPixmap &CToolBarEx::StripFor(ButtonState state) const
{
    switch (state) {
    case Hot:
        return m_hot;
    case Pressed:
        return m_pressed;
    case Disabled:
        return m_disabled;
    case Normal:
        break;
    }
    return m_normal;
}

void CToolBarEx::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_background.isNull()) {
        // One tile more than fits, so the last one reaches past the right edge.
        const int tiles = width() / kTileWidth + 1;
        for (int i = 0; i < tiles; ++i)
            painter.drawPixmap(kTileWidth * i, 0, m_background);
    }
    const int count = ButtonCount();
    for (int i = 0; i < count; ++i) {
        const QPixmap &strip = StripFor(StateOf(i));
        // A state whose strip did not load leaves that button with the background only.
        if (strip.isNull())
            continue;
        // Images are cut from the strip by i % 10. Button 3 uses x 111..148 of the strip, and
        // button 12 wraps around to the image of button 2.
        painter.drawPixmap(QPoint(kButtonPitch * i, 0), strip,
                           QRect(kImageWidth * (i % kImageCount), 0, kImageWidth, kImageHeight));
    }
}

void CToolBarEx::actionEvent(QActionEvent *event)
{
    QToolBar::actionEvent(event);
    // Only newly added actions need the setup below. Removals and changes just pass through to
    // QToolBar.
    if (event->type() != QEvent::ActionAdded)
        return;
    // The toolbar paints every button itself; the buttons only take the clicks and tooltips.
    if (QWidget *button = widgetForAction(event->action())) {
        // Each button widget is sized to one image and filtered by this toolbar, so its own
        // painting can be swallowed and its pointer events can trigger a repaint of the toolbar.
        button->setFixedSize(kImageWidth, kImageHeight);
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
    update();
}

bool CToolBarEx::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // Returning true eats the paint event, so the tool button draws nothing and the toolbar's
        // image shows through. Other watched objects paint normally.
        return qobject_cast<QToolButton *>(watched) != nullptr;
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::EnabledChange:
        // Any pointer, press or enabled change can alter some button's state, so the whole bar is
        // repainted.
        update();
        break;
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}

void CToolBarEx::mouseMoveEvent(QMouseEvent *event)
{
    update();
    QToolBar::mouseMoveEvent(event);
}

void CToolBarEx::leaveEvent(QEvent *event)
{
    // The hot image goes when the pointer leaves, rather than staying until the next repaint.
    update();
    QToolBar::leaveEvent(event);
}
