/*
 * Draws the small icon in two forms: a single-colour template, and a tray image on an 18-unit
 * grid. The tray image is one plain motif when the panel's foreground colour is known, and
 * otherwise a light motif over a wider dark outline. statusIcon() collects the tray image at
 * several pixel ratios.
 */
#include "Marbletab/Themes/TovanIcon.h"

#include "Marbletab/Themes/TovanMark.h"
#include "Platform/SystemTray.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

bool TovanIcon::drawTemplate(QPainter* painter, const QColor& color)
{
    if (!painter || !painter->isActive())
        return false;
    // Paired with restore() below, so the caller's painter gets its render hints back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath chevron;
    // The chevron, box and bar are all centred on x = 9.
    chevron.moveTo(6.2578125, 8.19140625);
    chevron.lineTo(9, 5.66015625);
    chevron.lineTo(11.7421875, 8.19140625);
    painter->strokePath(chevron, QPen(color, 1.125, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    QPainterPath box;
    box.addRoundedRect(QRectF(5.8359375, 9.7734375, 6.328125, 2.91796875), 0.80859375, 0.80859375);
    painter->strokePath(box, QPen(color, 0.73828125, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    QPainterPath bar;
    bar.setFillRule(Qt::WindingFill);
    bar.addRoundedRect(QRectF(6.92578125, 10.8984375, 4.1484375, 0.45703125), 0.228515625,
                       0.228515625);
    painter->fillPath(bar, color);

    painter->restore();
    return true;
}

QImage TovanIcon::templateImage(qreal size, qreal devicePixelRatio, const QColor& color)
{
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawTemplate(&painter, color);
    return image;
}

namespace {

// The tray's motif on an 18-unit grid, every edge on a whole unit or a half unit for 1-unit lines:
// the app icon's chevron over its box, with one content line as in the template.
void strokeTrayMotif(QPainter& painter, const QColor& color, qreal widen)
{
    // A stroke grows by half of widen on each side. With widen 2 the chevron's pen goes from 2 to
    // 4 units, and the bar from 6 by 1 to 8 by 3, so each shape gains a rim of one unit.
    QPainterPath chevron;
    chevron.moveTo(4.5, 7.5);
    chevron.lineTo(9, 3);
    chevron.lineTo(13.5, 7.5);
    painter.strokePath(chevron, QPen(color, 2 + widen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    QPainterPath box;
    box.addRoundedRect(QRectF(3.5, 10.5, 11, 6), 1.5, 1.5);
    painter.strokePath(box, QPen(color, 1 + widen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    painter.fillRect(QRectF(6, 13, 6, 1).adjusted(-widen / 2, -widen / 2, widen / 2, widen / 2), color);
}

} // namespace

QImage TovanIcon::statusImage(qreal size, qreal devicePixelRatio, const std::optional<QColor>& panelForeground)
{
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 18-unit grid to the logical size; the image's pixel ratio is applied by the painter
    // on top of it.
    painter.scale(size / 18, size / 18);
    if (panelForeground) {
        strokeTrayMotif(painter, *panelForeground, 0);
    } else {
        QColor outline = TovanMark::ink();
        outline.setAlphaF(0.9f);
        // The wide outline has to come first: the second pass covers its middle and leaves the
        // rim.
        strokeTrayMotif(painter, outline, 2);
        strokeTrayMotif(painter, TovanMark::paper(), 0);
    }
    return image;
}

QIcon TovanIcon::statusIcon(const std::optional<QColor>& panelForeground)
{
    QIcon icon;
    // Gives pixmaps of 18, 36 and 54 pixels.
    for (qreal ratio : {1.0, 2.0, 3.0})
        icon.addPixmap(QPixmap::fromImage(statusImage(18, ratio, panelForeground)));
    // A mask keeps only the shape, which suits the one-colour image but would merge the outlined
    // one into a blot.
    icon.setIsMask(panelForeground.has_value());
    return icon;
}

QIcon TovanIcon::statusIcon()
{
    // The foreground is asked for on each call, so a new icon reflects its current value.
    return statusIcon(platform::SystemTray::iconForeground());
}
