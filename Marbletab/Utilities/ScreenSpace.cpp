/*
 * Takes a snapshot of the screens and flips rectangles between Qt's y-down space and the y-up
 * space of placement. The constructor converts each screen once, so mainScreen() and screenOf()
 * answer in y-up coordinates, while frame() and setFrame() apply the same flip to a window's
 * geometry.
 */
#include "Marbletab/Utilities/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

ScreenSpace::ScreenSpace(const QList<QtScreen>& screens, int primary, int main)
{
    // Must precede the loop, since fromQt() measures from primary_. Without a valid index primary_
    // stays empty and the flip is taken about y = 0.
    if (primary >= 0 && primary < screens.size())
        primary_ = screens[primary].geometry;
    for (const QtScreen& screen : screens)
        screens_.append({fromQt(QRectF(screen.geometry)), fromQt(QRectF(screen.availableGeometry))});
    main_ = main >= 0 && main < screens.size() ? main : -1;
}

ScreenSpace ScreenSpace::current()
{
    const QList<QScreen*> all = QGuiApplication::screens();
    QList<QtScreen> screens;
    for (const QScreen* screen : all)
        screens.append({screen->geometry(), screen->availableGeometry()});
    const int primary = int(all.indexOf(QGuiApplication::primaryScreen()));
    const QWindow* focused = QGuiApplication::focusWindow();
    // A focused window whose screen is not listed also gives -1 and so falls back to the primary.
    const int main = focused ? int(all.indexOf(focused->screen())) : -1;
    return ScreenSpace(screens, primary, main >= 0 ? main : primary);
}

std::optional<ScreenFrame> ScreenSpace::mainScreen() const
{
    if (main_ < 0)
        return std::nullopt;
    return screens_[main_];
}

std::optional<ScreenFrame> ScreenSpace::screenOf(const QRectF& frame) const
{
    std::optional<ScreenFrame> best;
    double bestArea = 0;
    for (const ScreenFrame& screen : screens_) {
        const QRectF overlap = screen.frame.intersected(frame);
        const double area = overlap.width() * overlap.height();
        // Strictly larger: on a tie the earlier screen wins, and a frame with no area on any
        // screen finds none.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

QRectF ScreenSpace::fromQt(const QRectF& rect) const
{
    // The lower edge becomes the new y: with a 1080-high primary at the origin, a rect at y 100
    // and 300 high lands at 1080 - (100 + 300) = 680.
    return QRectF(rect.x() - primary_.x(), primary_.y() + primary_.height() - (rect.y() + rect.height()),
                  rect.width(), rect.height());
}

QPointF ScreenSpace::fromQt(const QPointF& point) const
{
    // With no height, the rect's top and bottom coincide, so the point flips exactly.
    return fromQt(QRectF(point, QSizeF(0, 0))).topLeft();
}

QRectF ScreenSpace::toQt(const QRectF& rect) const
{
    // The flip is its own inverse.
    return QRectF(rect.x() + primary_.x(), primary_.y() + primary_.height() - (rect.y() + rect.height()),
                  rect.width(), rect.height());
}

QRectF ScreenSpace::frame(const QWidget& window) const
{
    return fromQt(QRectF(window.geometry()));
}

void ScreenSpace::setFrame(QWidget& window, const QRectF& frame) const
{
    const QRectF qt = toQt(frame);
    const QRect rounded(int(std::lround(qt.x())), int(std::lround(qt.y())), int(std::lround(qt.width())),
                        int(std::lround(qt.height())));
    if (window.geometry() != rounded)
        window.setGeometry(rounded);
}
