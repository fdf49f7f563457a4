/*
 * Computes where the overlay goes and how large it may be, from an anchor, a wanted size, the
 * screens and the stored settings. resolvedPlacement first measures the room around the anchor,
 * then picks a side, then cuts the size to that side's room, and last clamps the origin into the
 * visible frame; each step relies on the one before. preservedOrigin serves a panel that keeps its
 * own place instead of following an anchor. Nothing is kept between calls, and settings are only
 * read. Because y grows upward, QRectF's top() is the lower edge on screen and bottom() the upper
 * one.
 */
#include "Marbletab/OverlayWindow/OverlayPlacement.h"

#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString toString(ResolvedSide side)
{
    switch (side) {
    // Leaves the switch for the shared return, so the function returns a text on every path.
    case ResolvedSide::below: break;
    case ResolvedSide::above: return QStringLiteral("above");
    case ResolvedSide::beside: return QStringLiteral("beside");
    }
    return QStringLiteral("below");
}

QString toString(OverlayOrientation orientation)
{
    return orientation == OverlayOrientation::horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

namespace {

double storedNumber(const platform::UserDefaults& defaults, const QString& key, double fallback)
{
    const QVariant value = defaults.object(key);
    // Only values stored as numbers count: a string such as "400" gives the fallback and is not
    // converted.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return fallback;
    }
}

double atLeast(double value, double floor)
{
    // NaN compares false with everything, so without its own test it would pass as a valid size.
    return std::isnan(value) || value < floor ? floor : value;
}

} // namespace

std::pair<QString, QString> OverlayPlacement::sizeKeys(OverlayOrientation orientation)
{
    const QString slot = toString(orientation);
    return {QStringLiteral("overlayWidth.") + slot, QStringLiteral("overlayHeight.") + slot};
}

QSizeF OverlayPlacement::minimumSize(OverlayOrientation orientation)
{
    return orientation == OverlayOrientation::horizontal ? QSizeF(560, 200) : QSizeF(320, 120);
}

QSizeF OverlayPlacement::persistedOverlaySize(OverlayOrientation orientation, const platform::UserDefaults& defaults)
{
    const auto [widthKey, heightKey] = sizeKeys(orientation);
    const QSizeF floor = minimumSize(orientation);
    // The floor applies to the fallback too: with nothing stored, vertical gives 400 × 600, but
    // horizontal gives 560 × 600. A stored vertical width of 250 becomes 320.
    return QSizeF(atLeast(storedNumber(defaults, widthKey, 400), floor.width()),
                  atLeast(storedNumber(defaults, heightKey, 600), floor.height()));
}

std::optional<ScreenFrame> OverlayPlacement::screenForPoint(const QPointF& point, const QList<ScreenFrame>& screens)
{
    // QRectF::contains would count the maximum edges in.
    for (const ScreenFrame& screen : screens) {
        const QRectF& f = screen.frame;
        // Of two screens spanning 0 to 1920 and 1920 to 3840, only the second holds x = 1920.
        if (point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() && point.y() < f.bottom())
            return screen;
    }
    return std::nullopt;
}

OverlaySide OverlayPlacement::sideSetting(const platform::UserDefaults& defaults)
{
    return fromString<OverlaySide>(SettingsKeys::overlaySide.read(defaults))
        .value_or(OverlaySide::automatic);
}

OverlayPlacement::Placement OverlayPlacement::resolvedPlacement(const QRectF& anchor, const QSizeF& panelSize,
                                                                OverlayOrientation, std::optional<ResolvedSide> forcedSide,
                                                                OverlaySide sideSetting, const ScreenSpace& screens,
                                                                const QSizeF& minimum)
{
    const double w = panelSize.width();
    const double h = panelSize.height();
    std::optional<ScreenFrame> screen = screenForPoint(anchor.center(), screens.screens());
    if (!screen)
        screen = screens.mainScreen();
    const QRectF v = screen ? screen->visibleFrame : QRectF();
    // A panel already smaller than the minimum uses its own size as the limit, so the minimum
    // never enlarges it. This also keeps the lower bound of the width clamp below from exceeding
    // w.
    const double lowest = std::min(h, minimum.height());
    const double narrowest = std::min(w, minimum.width());

    // In this space top() is the minimum y and bottom() the maximum. Without a screen nothing
    // limits the room.
    const auto room = [&](ResolvedSide side) {
        if (v.isEmpty())
            return std::numeric_limits<double>::infinity();
        // With V from 0 to 1000 and an anchor from 300 to 320, there is 300 - 8 = 292 below and
        // 1000 - 320 - 8 = 672 above.
        const double free = side == ResolvedSide::below   ? anchor.top() - kAnchorGap - v.top()
                            : side == ResolvedSide::above ? v.bottom() - anchor.bottom() - kAnchorGap
                                                          : v.height();
        return std::clamp(free, 0.0, v.height());
    };
    const auto opposite = [](ResolvedSide side) {
        return side == ResolvedSide::above ? ResolvedSide::below : ResolvedSide::above;
    };
    const double roomRight = v.right() - anchor.right() - kAnchorGap;
    const double roomLeft = anchor.left() - kAnchorGap - v.left();

    ResolvedSide side = ResolvedSide::below;
    if (forcedSide) {
        side = *forcedSide;
    } else {
        if (sideSetting == OverlaySide::automatic) {
            const double below = room(ResolvedSide::below);
            const double above = room(ResolvedSide::above);
            // A height of 600 with 292 below and 672 above goes above. If neither side holds the
            // panel the larger one wins, so 292 against 250 goes below; equal rooms that are both
            // too small go above.
            side = below >= h || (above < h && below > above) ? ResolvedSide::below : ResolvedSide::above;
        } else {
            side = sideSetting == OverlaySide::above ? ResolvedSide::above : ResolvedSide::below;
            // The named side gives way only when it lacks the minimum height and the other side
            // has strictly more room.
            if (room(side) < lowest && room(opposite(side)) > room(side))
                side = opposite(side);
        }
        // Reached for automatic and named sides alike, but not for a forced one, which therefore
        // never turns into beside here.
        if (room(side) < lowest && std::max(roomRight, roomLeft) >= narrowest)
            side = ResolvedSide::beside;
    }

    // For a height of 600 and a minimum of 120, a room of 292 gives 292, while a room of 60 gives
    // 120 and leaves the rest to the final clamp. Beside the anchor the whole height of V is
    // available.
    QSizeF size(w, side == ResolvedSide::beside ? std::min(h, room(side)) : std::max(std::min(h, room(side)), lowest));
    double x = 0;
    double y = 0;
    switch (side) {
    case ResolvedSide::below:
    case ResolvedSide::above: {
        // A caret with width is centred under the panel; a zero-width caret or the mouse point
        // becomes its left edge.
        const double anchorX = anchor.width() > 0 ? anchor.center().x() : anchor.left() + w / 2;
        x = anchorX - w / 2;
        // The origin is the panel's lower edge, so going below must subtract the height already
        // cut to the room, not the requested one.
        y = side == ResolvedSide::below ? anchor.top() - kAnchorGap - size.height() : anchor.bottom() + kAnchorGap;
        break;
    }
    case ResolvedSide::beside: {
        // Right of the anchor where it fits, else left; as wide as the room there allows.
        const bool right = roomRight >= w || roomRight >= roomLeft;
        size.setWidth(std::clamp(right ? roomRight : roomLeft, narrowest, w));
        // On the left the origin depends on the width, so the width has to be narrowed first.
        x = right ? anchor.right() + kAnchorGap : anchor.left() - kAnchorGap - size.width();
        y = anchor.center().y() - size.height() / 2;
        break;
    }
    }
    // The minimum is taken first, so a panel taller or wider than V is aligned with V's bottom or
    // left edge.
    y = std::max(v.top(), std::min(y, v.bottom() - size.height()));
    x = std::max(v.left(), std::min(x, v.right() - size.width()));
    return {QPointF(x, y), side, size};
}

QPointF OverlayPlacement::preservedOrigin(const QRectF& earlierFrame, const QSizeF& newSize,
                                          const std::optional<QRectF>& visibleFrame)
{
    const QRectF v = visibleFrame.value_or(earlierFrame);
    const double x = std::max(v.left(), std::min(v.right() - newSize.width(), earlierFrame.left()));
    // bottom() is the upper edge here, so subtracting the new height holds that edge still: a
    // frame from 200 to 800 shrunk to 400 starts at 400. If the panel is taller than the bounds,
    // the outer max aligns it with their lower edge.
    const double y = std::max(v.top(), std::min(v.bottom() - newSize.height(), earlierFrame.bottom() - newSize.height()));
    return QPointF(x, y);
}
