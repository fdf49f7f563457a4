/*
 * Turns row numbers into pixel positions and back for a list that is measured bit by bit. rowTop()
 * adds up spacing, headers and estimated items, then corrects the sum with deltas_, the running
 * difference between measured heights and the estimate. measure() fills measured_ and marks those
 * sums stale, and the next rowTop() rebuilds them. rows(), naturalHeight(), rowAtContentY() and
 * rebuildHeights() cope without a model; functions that take a row use model_ unchecked.
 */
#include "Marbletab/Views/Overlay/OverlayRowHeights.h"

#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/SearchSectionHeader.h"

#include <algorithm>

OverlayRowHeights::OverlayRowHeights(Measure measure)
    : measure_(std::move(measure))
{
}

void OverlayRowHeights::setModel(const OverlayListModel* model)
{
    // Heights already stored stay keyed by the old row numbers, so rebuildHeights() has to follow
    // a change of model or rows.
    model_ = model;
}

int OverlayRowHeights::rows() const
{
    return model_ ? model_->rows() : 0;
}

PanelDensity OverlayRowHeights::density(const OverlayListModel& model)
{
    return model.rowContext().appearance.density;
}

OverlayRowHeights::HeightKey OverlayRowHeights::heightKey(int row) const
{
    // Widths that round to the same pixel share one kept height.
    return {model_->rowID(row), qRound(model_->listWidth()), density(*model_)};
}

int OverlayRowHeights::rowHeight(int row) const
{
    if (model_->isHeader(row))
        return headerHeight_;
    const auto it = measured_.find(row);
    return it == measured_.end() ? estimatedRowHeight_ : it->second;
}

void OverlayRowHeights::ensureDeltas() const
{
    if (!deltasDirty_)
        return;
    deltas_.clear();
    deltas_.reserve(measured_.size());
    qint64 sum = 0;
    // With an estimate of 40 and rows 3 and 7 measured at 60 and 30, this yields (3, 20) and (7,
    // 10). Rows at exactly the estimate add no entry.
    for (const auto& [row, height] : measured_) {
        if (height == estimatedRowHeight_)
            continue;
        sum += height - estimatedRowHeight_;
        deltas_.emplace_back(row, sum);
    }
    deltasDirty_ = false;
}

qint64 OverlayRowHeights::rowTop(int row) const
{
    // Rows above: spacing, headers at their height, items at the estimate, corrected by what the
    // measured ones above really take.
    const std::vector<int>& headers = model_->headerRows();
    // The binary search relies on header rows in ascending order. For row 5 with headers at 0 and
    // 3, header height 20 and estimate 40: 5 * 4 + 2 * 20 + 3 * 40 = 180.
    const qint64 headersAbove = std::lower_bound(headers.begin(), headers.end(), row) - headers.begin();
    const qint64 itemsAbove = row - headersAbove;
    qint64 top = qint64(row) * kRowSpacing + headersAbove * headerHeight_ + itemsAbove * estimatedRowHeight_;
    ensureDeltas();
    // Finds the first entry at or past the row. The one before it covers only rows strictly above,
    // so a row's own height never moves its top.
    const auto it = std::lower_bound(deltas_.begin(), deltas_.end(), row,
                                     [](const std::pair<int, qint64>& entry, int r) { return entry.first < r; });
    if (it != deltas_.begin())
        top += std::prev(it)->second;
    return top;
}

qint64 OverlayRowHeights::naturalHeight() const
{
    const int n = rows();
    return n == 0 ? 0 : rowTop(n - 1) + rowHeight(n - 1);
}

int OverlayRowHeights::rowAtContentY(qint64 y) const
{
    const int n = rows();
    if (n == 0)
        return -1;
    // The last row whose top is at most y.
    int low = 0;
    int high = n - 1;
    while (low < high) {
        // Rounds up: with low 3 and high 4, rounding down would give 3 again and low = middle
        // would loop forever. A y above the list ends at row 0.
        const int middle = low + (high - low + 1) / 2;
        if (rowTop(middle) <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void OverlayRowHeights::rebuildHeights()
{
    measured_.clear();
    deltas_.clear();
    deltasDirty_ = false;
    headerHeight_ = SearchSectionHeader::height();
    estimatedRowHeight_ = 1;
    if (!model_)
        return;
    // Unmeasured rows stand at the height of the first item row until they come into view.
    const int n = rows();
    int firstItem = 0;
    while (firstItem < n && model_->isHeader(firstItem))
        ++firstItem;
    if (firstItem < n) {
        estimatedRowHeight_ = measure(firstItem);
        // The sums are relative to the estimate, so a new estimate makes them stale.
        deltasDirty_ = true;
    }
}

int OverlayRowHeights::measure(int row)
{
    if (model_->isHeader(row))
        return headerHeight_;
    const auto known = measured_.find(row);
    if (known != measured_.end())
        return known->second;
    const HeightKey key = heightKey(row);
    const auto& item = model_->itemAt(row);
    int height;
    const auto cached = heightCache_.constFind(key);
    // A matching key is not enough: the height must also have been taken from this item, or the
    // row is measured again and the entry replaced.
    if (cached != heightCache_.constEnd() && cached->source.isOf(item)) {
        height = cached->height;
    } else {
        height = qMax(1, measure_(row));
        // Emptying the whole cache moves no row, because the heights in use are in measured_.
        if (heightCache_.size() >= kHeightCacheLimit)
            heightCache_.clear();
        heightCache_.insert(key, {height, MeasuredItem(item)});
    }
    measured_.emplace(row, height);
    if (height != estimatedRowHeight_)
        deltasDirty_ = true;
    return height;
}

void OverlayRowHeights::forgetFarRowsIfTooMany()
{
    // Rows that scrolled far away go back to the estimate; the ones in view are measured again.
    if (int(measured_.size()) <= kMeasuredLimit)
        return;
    // Rows in view are dropped too, so the caller has to measure them again. heightCache_ is left
    // alone and can answer for them.
    measured_.clear();
    deltasDirty_ = true;
}

void OverlayRowHeights::rowChanged(int row)
{
    // Both stores must forget the row; otherwise measure() could take the old height back from the
    // cache.
    heightCache_.remove(heightKey(row));
    if (measured_.erase(row))
        deltasDirty_ = true;
}
