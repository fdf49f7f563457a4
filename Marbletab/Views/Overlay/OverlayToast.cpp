/*
 * Holds the current text and mark; showing a notice and the timer running out both go through
 * refresh, which rebuilds the pill from them.
 */
#include "Marbletab/Views/Overlay/OverlayToast.h"

#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"

#include <algorithm>

OverlayToast::OverlayToast(PanelFloatingLayer& layer, QObject* parent)
    : QObject(parent), layer_(layer)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        text_.reset();
        refresh();
    });
}

int OverlayToast::milliseconds(const QString& text)
{
    // Up to 26 characters (1560) the minimum of 1600 holds; 27 give 1620 and 100 give 6000.
    return std::max(kMilliseconds, int(text.size()) * kMillisecondsPerCharacter);
}

void OverlayToast::show(const QString& text, Mark mark)
{
    text_ = text;
    mark_ = mark;
    refresh();
    timer_.start(milliseconds(text));
}

void OverlayToast::refresh()
{
    delete pill_;
    if (text_) {
        pill_ = new PanelToastPill(*text_, mark_);
        layer_.setToast(pill_);
    } else {
        layer_.setToast(nullptr);
    }
}
