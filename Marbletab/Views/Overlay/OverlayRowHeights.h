#pragma once

#include "Marbletab/Models/PanelDensity.h"
#include "Marbletab/Views/Overlay/OverlayRowID.h"
#include "Marbletab/Views/Rows/MeasuredItem.h"

#include <QHash>

#include <functional>
#include <map>
#include <vector>

class OverlayListModel;

// The heights of the overlay list's rows and where each one starts. Rows stand at an estimated
// height (the first item row's) until they are measured; only measured rows are stored, and past a
// bound the far ones go back to the estimate, so its memory follows what has been shown, not the
// number of rows. Measurements are also kept per (row id, width, density), so a row that comes back
// into view, or a list filled again with the same rows, is not measured twice. Paints nothing: the
// list hands in how an item row is measured.
class OverlayRowHeights {
public:
    // An item row's height at the list's width and density, as its delegate lays it out.
    using Measure = std::function<int(int row)>;

    explicit OverlayRowHeights(Measure measure);

    // The rows measured: none until set; the model outlives this.
    void setModel(const OverlayListModel* model);

    // The rows listed (none without a model).
    int rows() const;
    // Row geometry in content coordinates (0 = top of the first row, margins excluded).
    qint64 rowTop(int row) const;
    int rowHeight(int row) const;
    qint64 naturalHeight() const;
    // The last row whose top is at most y; −1 without rows.
    int rowAtContentY(qint64 y) const;

    // Forgets every measurement and takes the estimate from the first item row.
    void rebuildHeights();
    // The row's height, measured now unless it is known.
    int measure(int row);
    // Past the bound, rows that scrolled far away go back to the estimate; the ones in view are
    // measured again.
    void forgetFarRowsIfTooMany();
    // Every row may measure differently (a new showing, the theme, the row settings).
    void forgetKeptHeights() { heightCache_.clear(); }
    // The row measures differently now (its file state, link card or thumbnail arrived).
    void rowChanged(int row);

    // The density the model's rows are laid out in.
    static PanelDensity density(const OverlayListModel& model);

    static constexpr int kRowSpacing = 4;
    // Bounds on what the list remembers, whatever the number of rows.
    static constexpr int kMeasuredLimit = 1024;
    static constexpr int kHeightCacheLimit = 4096;

private:
    struct HeightKey {
        OverlayRowID row;
        int width;
        PanelDensity density;
        friend bool operator==(const HeightKey&, const HeightKey&) = default;
    };
    friend size_t qHash(const HeightKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.row, key.width, int(key.density));
    }

    HeightKey heightKey(int row) const;
    void ensureDeltas() const;

    Measure measure_;
    const OverlayListModel* model_ = nullptr;
    // Measured heights of item rows, by model row.
    std::map<int, int> measured_;
    // Per measured row (in row order): the row and the sum of (height − estimate) up to it.
    mutable std::vector<std::pair<int, qint64>> deltas_;
    mutable bool deltasDirty_ = false;
    struct KeptHeight {
        int height;
        MeasuredItem source;
    };
    QHash<HeightKey, KeptHeight> heightCache_;
    int estimatedRowHeight_ = 1;
    int headerHeight_ = 0;
};
