/*
 * Drives the scroll bar in two ways: range and offset changes made under the adjusting flag, and
 * moves made without it, so that the list reacts to them as to a user's scroll.
 */
#include "Marbletab/Views/Overlay/OverlayListScroller.h"

#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {

constexpr int kAnimationMilliseconds = 250;

} // namespace

OverlayListScroller::OverlayListScroller(QScrollBar& bar)
    : bar_(bar)
    , animation_(new QPropertyAnimation(&bar, "value", &bar))
{
    animation_->setDuration(kAnimationMilliseconds);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
}

int OverlayListScroller::offset() const
{
    return bar_.value();
}

void OverlayListScroller::setRange(int maximum, int pageStep)
{
    // A smaller range can make the bar clamp its value and report a scroll, so the flag covers the
    // range as well as the offset.
    const QScopedValueRollback quiet(adjusting_, true);
    bar_.setPageStep(pageStep);
    bar_.setRange(0, maximum);
}

void OverlayListScroller::setOffset(int offset)
{
    const QScopedValueRollback quiet(adjusting_, true);
    bar_.setValue(offset);
}

void OverlayListScroller::move(const OverlayListScrollModel::Move& move)
{
    // A running animation would write its next frame over the new position, so it ends before
    // either kind of move.
    animation_->stop();
    if (!move.animated) {
        bar_.setValue(move.offset);
        return;
    }
    animation_->setStartValue(bar_.value());
    animation_->setEndValue(move.offset);
    animation_->start();
}

void OverlayListScroller::stop()
{
    animation_->stop();
}
