/*
 * Draws the header's pills and turns clicks on them into signals. SurfacePillButton is one button,
 * clickable within its capsule; SurfaceMenuPill is a plain widget split into a label and a
 * chevron, each with its own signal. Both take their content whole through setPill() and work out
 * all geometry from it on demand, so nothing measured is stored. In the menu pill, painting and
 * hit testing use the same label and chevron rectangles, which keeps what is seen and what is
 * clicked in step.
 */
#include "Marbletab/Views/Overlay/SurfacePill.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/SelectableButtonAccessible.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/SurfacePillStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {

constexpr int kSpacing = 4;
constexpr QSize kChevronFrame(18, 16);
constexpr int kAppIconSide = 16;

int symbolSide(const QFontMetrics& metrics)
{
    // A little smaller than the text line, but at least 12: a line of 17 gives 15, a line of 13
    // gives 12.
    return qMax(12, metrics.height() - 2);
}

bool capsuleContains(const QRect& rect, const QPoint& pos)
{
    // With a radius of half the height the ends are round, so the corners of the rectangle fall
    // outside.
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    return capsule.contains(QPointF(pos));
}

// Draws symbol (tinted) and title side by side, vertically centred in `area`.
void paintSymbolAndTitle(QPainter& painter, const QRect& area, const QString& symbol, const QString& title,
                         const QColor& ink, const QFont& font)
{
    const QFontMetrics metrics(font);
    const int side = symbolSide(metrics);
    const QRect symbolRect(area.left(), area.center().y() - side / 2, side, side);
    painter.drawPixmap(symbolRect, SymbolImage::tinted(symbol, QSize(side, side), ink));
    // The title takes what is left up to the area's last pixel: for x from 0 to 99 and a symbol 15
    // wide, it starts at 19 and is 99 - 14 - 4 = 81 wide.
    const QRect titleRect(symbolRect.right() + 1 + kSpacing, area.top(),
                          area.right() - symbolRect.right() - kSpacing, area.height());
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
}

} // namespace

// --- History pill -----------------------------------------------------------------------------

SurfacePillButton::SurfacePillButton(QWidget* parent)
    : QAbstractButton(parent)
{
    SelectableButtonAccessible::enable(this);
    // A click on the pill leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SurfacePillButton::setPill(const SurfaceSwitcherModel::Pill& pill)
{
    pill_ = pill;
    setText(pill.title);
    setAccessibleName(pill.accessibleName);
    SelectableButtonAccessible::setSelected(this, pill.isActive);
    // The size hint depends on the title, so the layout has to ask again; update() alone would
    // only repaint at the old size.
    updateGeometry();
    update();
}

QSize SurfacePillButton::sizeHint() const
{
    const QFontMetrics metrics(SurfacePillStyle::font());
    const QMargins pad = SurfacePillStyle::padding();
    const int width = symbolSide(metrics) + kSpacing + metrics.horizontalAdvance(pill_.title);
    // The chevron's height counts here although this pill has none, so that it is as tall as the
    // menu pills beside it.
    return {pad.left() + width + pad.right(), pad.top() + qMax(metrics.height(), kChevronFrame.height()) + pad.bottom()};
}

bool SurfacePillButton::hitButton(const QPoint& pos) const
{
    // The base class asks this for each press and release, so clicks in the cut corners do
    // nothing.
    return capsuleContains(rect(), pos);
}

void SurfacePillButton::paintEvent(QPaintEvent*)
{
    const SurfacePillStyle style{pill_.isActive, ThemedContainer::theme(this)};
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    style.paintCapsule(painter, rect());
    paintSymbolAndTitle(painter, rect().marginsRemoved(SurfacePillStyle::padding()), pill_.symbol, pill_.title,
                        style.foreground(), SurfacePillStyle::font());
}

// --- Saved and Lists pills --------------------------------------------------------------------

SurfaceMenuPill::SurfaceMenuPill(QWidget* parent)
    : QWidget(parent)
{
    SelectableButtonAccessible::enable(this);
    setFocusPolicy(Qt::NoFocus);
}

void SurfaceMenuPill::setPill(const SurfaceSwitcherModel::Pill& pill)
{
    pill_ = pill;
    setAccessibleName(pill.accessibleName);
    SelectableButtonAccessible::setSelected(this, pill.isActive);
    // The pill whose surface is shown keeps its width first when the header is too narrow.
    setSizePolicy(pill.layoutPriority > 1 ? QSizePolicy::Minimum : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

int SurfaceMenuPill::symbolExtent() const
{
    // An application icon stands alone, with no title after it, so no spacing is added.
    if (pill_.appIcon)
        return kAppIconSide;
    return symbolSide(QFontMetrics(SurfacePillStyle::font())) + kSpacing;
}

int SurfaceMenuPill::titleWidthLimit() const
{
    const int full = QFontMetrics(SurfacePillStyle::font()).horizontalAdvance(pill_.title);
    // The limit only ever narrows: a title of 80 under a limit of 120 stays 80, and without a
    // limit the full width counts.
    return pill_.maxTitleWidth ? qMin(full, *pill_.maxTitleWidth) : full;
}

QSize SurfaceMenuPill::sizeHint() const
{
    const QFontMetrics metrics(SurfacePillStyle::font());
    const QMargins pad = SurfacePillStyle::padding();
    const int label = pill_.appIcon ? kAppIconSide : symbolExtent() + titleWidthLimit();
    return {pad.left() + label + kSpacing + kChevronFrame.width() + pad.right(),
            pad.top() + qMax(metrics.height(), kChevronFrame.height()) + pad.bottom()};
}

QSize SurfaceMenuPill::minimumSizeHint() const
{
    // An icon cannot be cut like a title, so this pill does not shrink.
    if (pill_.appIcon)
        return sizeHint();
    const QFontMetrics metrics(SurfacePillStyle::font());
    const QMargins pad = SurfacePillStyle::padding();
    // A long title may shrink to about two letters and an ellipsis. A title shorter than that
    // keeps its own width, so the minimum never exceeds the size hint.
    const int label = symbolExtent() + qMin(titleWidthLimit(), metrics.horizontalAdvance(QStringLiteral("Sa…")));
    return {pad.left() + label + kSpacing + kChevronFrame.width() + pad.right(), sizeHint().height()};
}

QRect SurfaceMenuPill::chevronArea() const
{
    const QRect content = rect().marginsRemoved(SurfacePillStyle::padding());
    // Flush with the right end of the content. QRect's right() and center() count the last pixel
    // inside, hence both + 1: for content 16 high from y = 0 the centre is 7, and 7 - 8 + 1 puts
    // the frame at 0.
    return {content.right() + 1 - kChevronFrame.width(), content.center().y() - kChevronFrame.height() / 2 + 1,
            kChevronFrame.width(), kChevronFrame.height()};
}

QRect SurfaceMenuPill::labelArea() const
{
    const QRect content = rect().marginsRemoved(SurfacePillStyle::padding());
    // Stops 4 before the chevron; that gap belongs to neither area.
    return {content.left(), content.top(), chevronArea().left() - kSpacing - content.left(), content.height()};
}

QString SurfaceMenuPill::shownTitle() const
{
    if (pill_.appIcon)
        return {};
    const QFontMetrics metrics(SurfacePillStyle::font());
    // Both limits apply: the title's own cap, and the room the layout really gave. The latter can
    // be negative in a very narrow pill, so it is raised to 0 before cutting.
    const int available = qMin(titleWidthLimit(), labelArea().width() - symbolExtent());
    if (metrics.horizontalAdvance(pill_.title) <= available)
        return pill_.title;
    return metrics.elidedText(pill_.title, Qt::ElideRight, qMax(0, available));
}

void SurfaceMenuPill::paintEvent(QPaintEvent*)
{
    const SurfacePillStyle style{pill_.isActive, ThemedContainer::theme(this)};
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    style.paintCapsule(painter, rect());
    const QColor ink = style.foreground();
    const QRect label = labelArea();
    if (pill_.appIcon) {
        // The application's icon keeps its own colours.
        const QRect iconRect(label.left(), label.center().y() - kAppIconSide / 2, kAppIconSide, kAppIconSide);
        pill_.appIcon->paint(&painter, iconRect);
    } else {
        paintSymbolAndTitle(painter, label, pill_.symbol, shownTitle(), ink, SurfacePillStyle::font());
    }
    const QFontMetrics caption2(textStyleFont(TextStyle::caption2));
    // The glyph is sized by the font and centred in the chevron's 18 by 16 frame; the whole frame
    // takes the click.
    const int side = qMax(8, caption2.ascent());
    const QRect chevron = chevronArea();
    const QRect glyph(chevron.center().x() - side / 2, chevron.center().y() - side / 2, side, side);
    painter.drawPixmap(glyph, SymbolImage::tinted(QStringLiteral("chevron.down"), QSize(side, side), ink));
}

SurfaceMenuPill::Area SurfaceMenuPill::areaAt(const QPoint& pos) const
{
    if (chevronArea().contains(pos))
        return Area::chevron;
    if (labelArea().contains(pos))
        return Area::label;
    // The padding and the gap between label and chevron do nothing when clicked.
    return Area::none;
}

void SurfaceMenuPill::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button resets this, so it also cancels a left press under way.
    pressed_ = event->button() == Qt::LeftButton ? areaAt(event->position().toPoint()) : Area::none;
    event->accept();
}

void SurfaceMenuPill::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before any signal goes out, so each release ends the press, whatever the handlers
    // do.
    const Area pressed = std::exchange(pressed_, Area::none);
    // Press and release must fall in the same area: pressing the label and letting go over the
    // chevron does nothing.
    if (event->button() != Qt::LeftButton || pressed == Area::none || areaAt(event->position().toPoint()) != pressed)
        return;
    if (pressed == Area::label)
        Q_EMIT labelTapped();
    else
        Q_EMIT chevronTapped();
}
