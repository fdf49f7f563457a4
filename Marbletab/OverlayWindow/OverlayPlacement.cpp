#include "Marbletab/OverlayWindow/OverlayPlacement.h"

#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

QString toString(ResolvedSide side)
{
    return side == ResolvedSide::above ? QStringLiteral("above") : QStringLiteral("below");
}

QString toString(OverlayOrientation orientation)
{
    return orientation == OverlayOrientation::horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

namespace {

double storedNumber(const platform::UserDefaults& defaults, const QString& key, double fallback)
{
    const QVariant value = defaults.object(key);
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
    return QSizeF(atLeast(storedNumber(defaults, widthKey, 400), floor.width()),
                  atLeast(storedNumber(defaults, heightKey, 600), floor.height()));
}

std::optional<ScreenFrame> OverlayPlacement::screenForPoint(const QPointF& point, const QList<ScreenFrame>& screens)
{
    // QRectF::contains would count the maximum edges in.
    for (const ScreenFrame& screen : screens) {
        const QRectF& f = screen.frame;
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
                                                                OverlaySide sideSetting, const ScreenSpace& screens)
{
    const double w = panelSize.width();
    const double h = panelSize.height();
    std::optional<ScreenFrame> screen = screenForPoint(anchor.center(), screens.screens());
    if (!screen)
        screen = screens.mainScreen();
    const QRectF v = screen ? screen->visibleFrame : QRectF();

    // A caret with width is centred under the panel; a zero-width caret or the mouse point
    // becomes its left edge.
    const double anchorX = anchor.width() > 0 ? anchor.center().x() : anchor.left() + w / 2;

    ResolvedSide side = ResolvedSide::below;
    if (forcedSide)
        side = *forcedSide;
    else if (sideSetting == OverlaySide::below)
        side = ResolvedSide::below;
    else if (sideSetting == OverlaySide::above)
        side = ResolvedSide::above;
    else
        side = anchor.top() - kAnchorGap - h >= v.top() ? ResolvedSide::below : ResolvedSide::above;

    // In this space top() is the minimum y and bottom() the maximum.
    double y = side == ResolvedSide::below ? anchor.top() - h - kAnchorGap : anchor.bottom() + kAnchorGap;
    y = std::max(v.top(), std::min(y, v.bottom() - h));
    const double x = std::max(v.left(), std::min(anchorX - w / 2, v.right() - w));
    return {QPointF(x, y), side};
}

QPointF OverlayPlacement::preservedOrigin(const QRectF& earlierFrame, const QSizeF& newSize,
                                          const std::optional<QRectF>& visibleFrame)
{
    const QRectF v = visibleFrame.value_or(earlierFrame);
    const double x = std::max(v.left(), std::min(v.right() - newSize.width(), earlierFrame.left()));
    const double y = std::max(v.top(), std::min(v.bottom() - newSize.height(), earlierFrame.bottom() - newSize.height()));
    return QPointF(x, y);
}
