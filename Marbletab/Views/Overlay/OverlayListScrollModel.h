#pragma once

#include "Marbletab/Views/Overlay/OverlayRowID.h"

#include <QtGlobal>

#include <optional>
#include <utility>

class OverlayRowHeights;

// Where the overlay list stands and where it scrolls to. Offsets are scroll values: 0 shows the
// top margin, maximumOffset() the bottom one. It decides which rows to measure around the
// viewport and which offset keeps what the user sees in place while they get their real height,
// whether the list sticks to its bottom edge, and how a row is brought into view: aligned or
// centred, with an animation or at once. Paints nothing and never touches the scroll bar: the
// list hands in its offset and viewport height and applies the answers.
class OverlayListScrollModel {
public:
    // A scroll to make: where to, eased or at once.
    struct Move {
        int offset = 0;
        bool animated = false;
        friend bool operator==(const Move&, const Move&) = default;
    };

    // The heights outlive this.
    explicit OverlayListScrollModel(OverlayRowHeights& heights);

    // The furthest offset: the bottom margin at the viewport's bottom edge.
    int maximumOffset(int viewportHeight) const;
    // The row at a viewport y, or −1 (above the first row, below the last, between two).
    int rowAtViewportY(int y, int offset) const;
    // The first and last rows that intersect the viewport ({0, −1} without rows).
    std::pair<int, int> visibleRows(int offset, int viewportHeight) const;
    // The row's top in viewport coordinates.
    int rowTopInViewport(int row, int offset) const;

    // The panel opened above its anchor: the list starts at its bottom and stays there while the
    // user leaves it there.
    void setReversed(bool reversed) { reversed_ = reversed; }
    bool sticksToBottom() const { return stickToBottom_; }
    // Starts over at the default anchor and forgets the scroll target.
    void reset();
    // The user (or an animation) scrolled to offset.
    void followScroll(int offset, int viewportHeight);

    // Measures the rows in and around the viewport and answers the offset that keeps the first
    // visible row (or, sticking, the bottom edge) in place; none without rows.
    std::optional<int> layOut(int offset, int viewportHeight);

    // The row to bring into view; answers whether it changed.
    bool setTarget(const std::optional<OverlayRowID>& target);
    const std::optional<OverlayRowID>& target() const { return target_; }
    // Scrolling is worth it only when the rows overflow the viewport by more than a point.
    bool overflows(int viewportHeight) const;
    // Measures the row and the rows that will share the viewport with it.
    void measureAround(int row, int viewportHeight);
    // The move that brings the row into view from offset, letting go of the bottom edge: aligned
    // to the bottom edge (the bottom row of a reversed list) or centred, clamped to the range,
    // animated unless it is further than two viewports.
    Move moveToRow(int row, bool alignBottom, int offset, int viewportHeight);

    static constexpr int kVerticalMargin = 10;

private:
    int rows() const;

    OverlayRowHeights& heights_;
    std::optional<OverlayRowID> target_;
    bool reversed_ = false;
    bool stickToBottom_ = false;
};
