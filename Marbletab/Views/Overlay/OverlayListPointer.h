#pragma once

#include "Marbletab/Views/Overlay/OverlayRowID.h"

#include <optional>

// What the pointer does on the overlay list's rows: the row it hovers and the left press it
// pairs with a release. Rows are kept by id, so a list that changed under the pointer never taps
// or hovers the row that took another's place.
class OverlayListPointer {
public:
    // What a left release on the list amounts to.
    enum class Release {
        nothing,
        // It ends a press on the same row: the row is tapped.
        tap,
        // A control inside the row (a tag chip, the link card's button) took the press on the
        // same row: the release is that control's.
        control,
    };

    // The item row under the pointer (none: no item row) and its global index as seen now;
    // false when neither changed.
    bool hover(const std::optional<OverlayRowID>& row, int globalIndexHint);
    const std::optional<OverlayRowID>& hovered() const { return hovered_; }
    int hoveredHint() const { return hoveredHint_; }

    // A left press on an item row (none: outside one), taken by a control inside the row or not.
    void pressLeft(const std::optional<OverlayRowID>& row, bool takenByControl);
    // Another button's press: the left press under way taps nothing.
    void pressOther() { pressed_.reset(); }
    // A left release on an item row (none: outside one). Ends the press.
    Release release(const std::optional<OverlayRowID>& row);
    // The rows changed: presses under way are forgotten.
    void forgetPresses();

private:
    std::optional<OverlayRowID> hovered_;
    int hoveredHint_ = -1;
    std::optional<OverlayRowID> pressed_;
    std::optional<OverlayRowID> controlPressed_;
};
