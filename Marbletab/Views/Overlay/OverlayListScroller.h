#pragma once

#include "Marbletab/Views/Overlay/OverlayListScrollModel.h"

class QPropertyAnimation;
class QScrollBar;

// The overlay list's hand on its scroll bar. The range and the offsets the list sets while it
// lays out are quiet changes (adjusting() while they run), which the list must not take for the
// user scrolling; a move from the scroll model is not: the list follows its frames the way it
// follows the user.
class OverlayListScroller {
public:
    // The bar outlives this; the animation lives on the bar.
    explicit OverlayListScroller(QScrollBar& bar);

    int offset() const;
    bool adjusting() const { return adjusting_; }
    void setRange(int maximum, int pageStep);
    void setOffset(int offset);

    // Eased over a quarter second, or at once.
    void move(const OverlayListScrollModel::Move& move);
    void stop();

private:
    QScrollBar& bar_;
    QPropertyAnimation* animation_;
    bool adjusting_ = false;
};
