/*
 * Draws and hit-tests a capsule button tied to one filter for its lifetime. A click becomes
 * filterRequested carrying that filter and leaves the active state untouched. The receiver has to
 * call setActive, which repaints the capsule and updates the accessible selection together.
 */
#include "Marbletab/Views/Overlay/FilterSegment.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/SelectableButtonAccessible.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/OverlayFilterSymbol.h"
#include "Marbletab/Views/Overlay/SurfacePillStyle.h"

#include <QPainter>
#include <QPainterPath>

FilterSegment::FilterSegment(OverlayFilter filter, QWidget* parent)
    : QAbstractButton(parent)
    , filter_(filter)
{
    SelectableButtonAccessible::enable(this);
    const QString name = OverlayFilterSymbol::name(filter);
    setToolTip(name);
    setAccessibleName(name);
    // Clicking a segment leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT filterRequested(filter_); });
}

void FilterSegment::setActive(bool active)
{
    // Setting the same state again costs neither a repaint nor an accessibility update.
    if (active == active_)
        return;
    active_ = active;
    SelectableButtonAccessible::setSelected(this, active);
    update();
}

bool FilterSegment::hitButton(const QPoint& pos) const
{
    QPainterPath capsule;
    // Radii of half the height make the ends round: at 30 × 24 they are 12, so a click at (0, 0)
    // misses.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return capsule.contains(QPointF(pos));
}

void FilterSegment::paintEvent(QPaintEvent*)
{
    const SurfacePillStyle style{active_, ThemedContainer::theme(this)};
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    style.paintCapsule(painter, rect());
    const int side = QFontMetrics(textStyleFont(TextStyle::callout)).height() - 2;
    // QRect::center() rounds down, hence the + 1. With width 30 and side 14, the centre is 14 and
    // the glyph starts at 14 - 7 + 1 = 8, leaving 8 on both sides.
    const QRect glyph(rect().center().x() - side / 2 + 1, rect().center().y() - side / 2 + 1, side, side);
    painter.drawPixmap(glyph, SymbolImage::tinted(OverlayFilterSymbol::symbol(filter_), QSize(side, side),
                                                  style.foreground()));
}
