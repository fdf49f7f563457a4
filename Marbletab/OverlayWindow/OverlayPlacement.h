#pragma once

#include "Marbletab/Models/OverlaySide.h"
#include "Marbletab/Utilities/EnumText.h"
#include "Marbletab/Utilities/ScreenSpace.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>

namespace platform {
class UserDefaults;
}

// The side of its anchor the overlay was placed on: below or above the anchor's line, or beside
// the anchor when neither has room for the panel.
enum class ResolvedSide { below, above, beside };
QString toString(ResolvedSide side);

// The slot of the stored overlay size; only `vertical` is used.
enum class OverlayOrientation { vertical, horizontal };
QString toString(OverlayOrientation orientation);

// Where the overlay goes: next to its anchor (the caret, or the mouse), on the side the user
// wants or where there is room, never over the line being typed and never beyond the visible
// frame of the anchor's screen. Pure functions in the bottom-left, y-up space of ScreenSpace; the
// screens are passed in.
class OverlayPlacement {
public:
    OverlayPlacement() = delete;

    struct Placement {
        QPointF origin;
        ResolvedSide side = ResolvedSide::below;
        // The panel's size there: its own, or less where the room on that side is less.
        QSizeF size;
        friend bool operator==(const Placement&, const Placement&) = default;
    };

    // Gap between anchor and panel.
    static constexpr double kAnchorGap = 8;

    // "overlayWidth.<slot>" and "overlayHeight.<slot>".
    static std::pair<QString, QString> sizeKeys(OverlayOrientation orientation);
    // The stored size of a slot: 400 × 600 when missing or not a number, raised to the slot's
    // floor (320 × 120 vertical, 560 × 200 horizontal). Writes nothing.
    static QSizeF persistedOverlaySize(OverlayOrientation orientation, const platform::UserDefaults& defaults);
    static QSizeF minimumSize(OverlayOrientation orientation);

    // The first screen whose frame holds the point, the minimum edges inclusive and the maximum
    // edges exclusive.
    static std::optional<ScreenFrame> screenForPoint(const QPointF& point, const QList<ScreenFrame>& screens);

    // Origin, side and size for a panel of `panelSize` at `anchor`, within the visible frame of
    // the anchor's screen (else the main screen). The panel lies below or above the anchor's line,
    // never over it, and is shortened to the room on its side, though not below `minimum`'s
    // height. A forced side is taken as it is. Otherwise `automatic` picks below when the whole
    // panel fits there, else above when it fits there, else the side with more room; a side the
    // setting names is kept while it has room for the minimum height. A panel that has that room
    // on neither side goes beside the anchor, narrowed to the room there down to `minimum`'s
    // width; where that does not fit either, it keeps the minimum height and is clamped into the
    // visible frame over the anchor.
    static Placement resolvedPlacement(const QRectF& anchor, const QSizeF& panelSize, OverlayOrientation orientation,
                                       std::optional<ResolvedSide> forcedSide, OverlaySide sideSetting,
                                       const ScreenSpace& screens,
                                       const QSizeF& minimum = minimumSize(OverlayOrientation::vertical));
    // The "overlaySide" setting: "below", "above", anything else automatic.
    static OverlaySide sideSetting(const platform::UserDefaults& defaults);

    // The origin that keeps the top-left corner of `earlierFrame` for a panel now `newSize`,
    // kept inside `visibleFrame` (none: the earlier frame itself bounds it).
    static QPointF preservedOrigin(const QRectF& earlierFrame, const QSizeF& newSize,
                                   const std::optional<QRectF>& visibleFrame);
};
