#include "Platform/ScreenFit.h"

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

void fitToScreen(QWidget& window)
{
    const QRect geometry = window.geometry();
    const QScreen* screen = QGuiApplication::screenAt(geometry.center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    const QRect frameGeometry = window.frameGeometry();
    const bool knowsFrame = window.isVisible() && frameGeometry != geometry;
    const QMargins frame = knowsFrame ? QMargins(geometry.left() - frameGeometry.left(),
                                                 geometry.top() - frameGeometry.top(),
                                                 frameGeometry.right() - geometry.right(),
                                                 frameGeometry.bottom() - geometry.bottom())
                                      : assumedFrame();
    const QRect target = fitted(geometry, frame, screen->availableGeometry());
    if (target != geometry)
        window.setGeometry(target);
}

} // namespace platform::ScreenFit
