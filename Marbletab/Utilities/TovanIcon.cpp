/*
 * Strokes a chevron above a rounded box with a filled bar in it, using fixed coordinates in an
 * 18-point square. The image form prepares a transparent canvas whose device pixel ratio does the
 * scaling. The icon form collects that image at three densities and takes its colour from the
 * current theme unless given one.
 */
#include "Marbletab/Utilities/TovanIcon.h"

#include "Marbletab/Utilities/AppearanceManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

bool TovanIcon::drawTemplate(QPainter* painter, const QColor& color)
{
    if (!painter || !painter->isActive())
        return false;
    // The antialiasing hint is undone by restore(), so the caller's painter keeps its state.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath chevron;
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
    // Rounds up so that a fractional size is not cut off: 18 points at 1.25 is 22.5, giving 23
    // pixels.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that drawing coordinates are points and not pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawTemplate(&painter, color);
    return image;
}

QIcon TovanIcon::statusIcon(const QColor& color)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0, 3.0})
        icon.addPixmap(QPixmap::fromImage(templateImage(18, ratio, color)));
    icon.setIsMask(true);
    return icon;
}

QIcon TovanIcon::statusIcon()
{
    return statusIcon(AppearanceManager::isDarkTheme() ? QColor(0xF2F2F2) : QColor(0x1B1D22));
}
