#include "Platform/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform::ScreenFit {

QMargins assumedFrame()
{
    return {6, 36, 6, 6};
}

QRect fitted(const QRect& geometry, const QMargins& frame, const QRect& available)
{
    QRect outer = geometry.marginsAdded(frame);
    outer.setWidth(std::min(outer.width(), available.width()));
    outer.setHeight(std::min(outer.height(), available.height()));
    outer.moveLeft(std::clamp(outer.left(), available.left(), available.right() - outer.width() + 1));
    outer.moveTop(std::clamp(outer.top(), available.top(), available.bottom() - outer.height() + 1));
    return outer.marginsRemoved(frame);
}

namespace {

const QScreen* screenOf(const QWidget& window)
{
    const QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    return screen ? screen : window.screen();
}

// The frame around a shown window as the window manager drew it, else the one it is likely to draw.
QMargins frameOf(const QWidget& window)
{
    const QRect geometry = window.geometry();
    const QRect frameGeometry = window.frameGeometry();
    if (!window.isVisible() || frameGeometry == geometry)
        return assumedFrame();
    return {geometry.left() - frameGeometry.left(), geometry.top() - frameGeometry.top(),
            frameGeometry.right() - geometry.right(), frameGeometry.bottom() - geometry.bottom()};
}

// The content's size, within the room of the screen. A window about to show is placed by its
// creator (a dialog centres itself over its parent); a shown one is kept inside the screen.
void fitToContent(QWidget& window, bool place)
{
    const QSize hint = window.sizeHint().expandedTo(window.minimumSizeHint());
    const int height = window.hasHeightForWidth() ? window.heightForWidth(hint.width()) : -1;
    const QSize wanted(hint.width(), std::max(height, hint.height()));
    window.setFixedSize(wanted.boundedTo(room(window)));
    if (place)
        fitToScreen(window);
}

class ContentFollower : public QObject {
public:
    explicit ContentFollower(QWidget& window)
        : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's layout has taken a new request in before this filter sees it.
        if (watched == &window_ && event->type() == QEvent::Show)
            fitToContent(window_, false);
        if (watched == &window_ && event->type() == QEvent::LayoutRequest)
            fitToContent(window_, window_.isVisible());
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void fitToScreen(QWidget& window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect geometry = window.geometry();
    const QRect target = fitted(geometry, frameOf(window), screen->availableGeometry());
    if (target != geometry)
        window.setGeometry(target);
}

QSize room(const QWidget& window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry().marginsRemoved(frameOf(window)).size();
}

void followContent(QWidget& window)
{
    new ContentFollower(window);
    fitToContent(window, false);
}

} // namespace platform::ScreenFit
