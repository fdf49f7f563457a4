/*
 * Paints the footer's symbol and counts by hand and reports when the pointer enters or leaves.
 * setCounts prepares the text that sizeHint measures and paintEvent draws, so both must use the
 * same font and offsets. Enter and leave events both go through setHovering, which turns them into
 * hoverChanged.
 */
#include "Marbletab/Views/Overlay/CountIndicator.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QPainter>

namespace {
constexpr int kSymbolFrame = 12;
constexpr int kSpacing = 5;
} // namespace

CountIndicator::CountIndicator(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCounts(0, 0, QString());
}

void CountIndicator::setCounts(int today, int shown, const QString& accessibleLabel)
{
    // 3 copied today and 120 shown give "3 (120)".
    text_ = QCoreApplication::translate("Footer", "%1 (%2)").arg(today).arg(shown);
    // The two bare numbers, in words for the pointer that rests on them.
    setToolTip(QCoreApplication::translate("Footer", "Copied today: %1 of the %2 items shown").arg(today).arg(shown));
    setAccessibleName(accessibleLabel);
    // The width follows the digits, so the layout must ask for sizeHint again. The repaint is
    // requested separately because new text of equal width changes no geometry.
    updateGeometry();
    update();
}

QSize CountIndicator::sizeHint() const
{
    const QFontMetrics metrics(textStyleFont(TextStyle::caption));
    // The text starts 12 + 5 = 17 pixels in, the same offset paintEvent uses; changing one alone
    // would clip the text or leave a gap.
    return {kSymbolFrame + kSpacing + metrics.horizontalAdvance(text_), qMax(kSymbolFrame, metrics.height())};
}

void CountIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor ink = secondaryTextColor(palette());
    const QRect frame(0, (height() - kSymbolFrame) / 2, kSymbolFrame, kSymbolFrame);
    const int side = 10;
    // QRect::center rounds down: for a frame from 0 to 11 it gives 5, and 5 - 5 + 1 = 1 puts the
    // 10 pixel symbol at 1 to 10, with one pixel free on each side.
    painter.drawPixmap(QRect(frame.center().x() - side / 2 + 1, frame.center().y() - side / 2 + 1, side, side),
                       SymbolImage::tinted(QStringLiteral("number"), QSize(side, side), ink));
    painter.setFont(textStyleFont(TextStyle::caption));
    painter.setPen(ink);
    painter.drawText(rect().adjusted(kSymbolFrame + kSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void CountIndicator::setHovering(bool hovering)
{
    if (hovering_ == hovering)
        return;
    // Stored before the signal, so a slot that calls isHovering() sees the new state. The check
    // above keeps a repeated state from being signalled twice.
    hovering_ = hovering;
    Q_EMIT hoverChanged(hovering);
}

void CountIndicator::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void CountIndicator::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

// An ignored context menu event would travel on to the parent widget; accepting it ends it here.
void CountIndicator::contextMenuEvent(QContextMenuEvent* event)
{
    // Text, not the bar's empty background: no menu.
    event->accept();
}
