/*
 * Does the scroll arithmetic of the overlay list on top of the row heights, which it asks to
 * measure rows as they are needed. A layout pass holds one point still, the first visible row or
 * the bottom edge, measures the rows near it and answers the offset that leaves that point where
 * it was. Row tops are content coordinates that start below the top margin, so the margin is added
 * or taken off on the way to and from offsets. Sums run in qint64 and are narrowed to int at the
 * end.
 */
#include "Marbletab/Views/Overlay/OverlayListScrollModel.h"

#include "Marbletab/Views/Overlay/OverlayRowHeights.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kRowSpacing = OverlayRowHeights::kRowSpacing;
// Lists this short are measured whole, so their natural height is exact at once.
constexpr int kEagerMeasureLimit = 64;
// Rows measured beyond the viewport's edges, so that a small scroll finds them ready.
constexpr int kOverscan = 120;
// Measuring these can shift the anchor's top, which layOut() makes up for in the offset it
// returns.
constexpr int kRowsAboveAnchor = 2;
// Scrolls further than this many viewports jump instead of animating.
constexpr int kAnimatedViewports = 2;

} // namespace

OverlayListScrollModel::OverlayListScrollModel(OverlayRowHeights& heights)
    : heights_(heights)
{
}

int OverlayListScrollModel::rows() const
{
    return heights_.rows();
}

int OverlayListScrollModel::maximumOffset(int viewportHeight) const
{
    if (rows() == 0)
        return 0;
    // With 1000 of rows and a viewport of 400 this gives 1000 + 20 - 400 = 620; content shorter
    // than the viewport is clamped to 0.
    const qint64 total = heights_.naturalHeight() + 2 * kVerticalMargin;
    return int(std::clamp<qint64>(total - viewportHeight, 0, std::numeric_limits<int>::max()));
}

int OverlayListScrollModel::rowAtViewportY(int y, int offset) const
{
    // At offset 0 a y of 4 gives 4 - 10 = -6, which lies in the top margin and so on no row.
    const qint64 contentY = qint64(y) + offset - kVerticalMargin;
    if (contentY < 0)
        return -1;
    const int row = heights_.rowAtContentY(contentY);
    if (row < 0 || contentY >= heights_.rowTop(row) + heights_.rowHeight(row))
        return -1; // below the last row, or in the spacing between two rows
    return row;
}

std::pair<int, int> OverlayListScrollModel::visibleRows(int offset, int viewportHeight) const
{
    if (rows() == 0)
        return {0, -1};
    const qint64 top = qMax<qint64>(0, qint64(offset) - kVerticalMargin);
    const qint64 bottom = qMax<qint64>(0, qint64(offset) - kVerticalMargin + viewportHeight);
    return {heights_.rowAtContentY(top), heights_.rowAtContentY(bottom)};
}

int OverlayListScrollModel::rowTopInViewport(int row, int offset) const
{
    return int(kVerticalMargin + heights_.rowTop(row) - offset);
}

void OverlayListScrollModel::reset()
{
    target_.reset();
    // setReversed() moves nothing by itself: the flag takes effect here, or at the next scroll
    // that reaches the bottom.
    stickToBottom_ = reversed_;
}

void OverlayListScrollModel::followScroll(int offset, int viewportHeight)
{
    stickToBottom_ = reversed_ && offset >= maximumOffset(viewportHeight);
}

std::optional<int> OverlayListScrollModel::layOut(int offset, int viewportHeight)
{
    const int n = rows();
    if (n == 0)
        return std::nullopt;
    if (n <= kEagerMeasureLimit) {
        for (int row = 0; row < n; ++row)
            heights_.measure(row);
    }
    if (stickToBottom_) {
        heights_.forgetFarRowsIfTooMany();
        qint64 covered = 0;
        for (int row = n - 1; row >= 0 && covered < viewportHeight + kOverscan; --row)
            covered += heights_.measure(row) + kRowSpacing;
        // Read after the measuring, because the bottom edge moves as rows get their real heights.
        return maximumOffset(viewportHeight);
    }
    // Keep the first visible row where it is while the rows around it get their real height.
    const qint64 viewTop = qint64(offset) - kVerticalMargin;
    const int anchor = heights_.rowAtContentY(qMax<qint64>(0, viewTop));
    // At offset 0 viewTop is -10 and the anchor is row 0 with its top at 0, so shift is -10 and
    // the result is 10 + 0 - 10 = 0: the top margin stays in view.
    const qint64 shift = viewTop - heights_.rowTop(anchor);
    heights_.forgetFarRowsIfTooMany();
    qint64 y = heights_.rowTop(anchor);
    for (int row = anchor; row < n && y < viewTop + viewportHeight + kOverscan; ++row)
        y += heights_.measure(row) + kRowSpacing;
    for (int row = anchor - 1; row >= qMax(0, anchor - kRowsAboveAnchor); --row)
        heights_.measure(row);
    return int(kVerticalMargin + heights_.rowTop(anchor) + shift);
}

bool OverlayListScrollModel::setTarget(const std::optional<OverlayRowID>& target)
{
    // The same target twice answers false, so a repeated request does not pull the list back after
    // the user scrolled away.
    if (target == target_)
        return false;
    target_ = target;
    return true;
}

bool OverlayListScrollModel::overflows(int viewportHeight) const
{
    return heights_.naturalHeight() > viewportHeight + 1;
}

void OverlayListScrollModel::measureAround(int row, int viewportHeight)
{
    // A full viewport is measured on both sides, which covers a centred row as well as one aligned
    // to the bottom.
    qint64 above = 0;
    for (int r = row - 1; r >= 0 && above < viewportHeight; --r)
        above += heights_.measure(r) + kRowSpacing;
    qint64 below = heights_.measure(row);
    for (int r = row + 1; r < rows() && below < viewportHeight; ++r)
        below += heights_.measure(r) + kRowSpacing;
}

OverlayListScrollModel::Move OverlayListScrollModel::moveToRow(int row, bool alignBottom, int offset,
                                                               int viewportHeight)
{
    const qint64 top = kVerticalMargin + heights_.rowTop(row);
    const int height = heights_.rowHeight(row);
    // For a top of 1000, a height of 60 and a viewport of 400, aligning gives 1000 + 60 + 10 - 400
    // = 670 and centring 1000 + 30 - 200 = 830. From offset 0 the first is within 800 and
    // animates, the second jumps.
    const qint64 wanted = alignBottom ? top + height + kVerticalMargin - viewportHeight
                                      : top + height / 2 - viewportHeight / 2;
    const int value = int(std::clamp<qint64>(wanted, 0, maximumOffset(viewportHeight)));
    // Left set, the next layOut() would answer the bottom edge again and undo the move.
    stickToBottom_ = false;
    return {value, std::abs(value - offset) <= kAnimatedViewports * viewportHeight};
}
