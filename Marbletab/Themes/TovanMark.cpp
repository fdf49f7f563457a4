/*
 * Draws the app icon from a design laid out on a 1024-unit grid, where each coordinate is
 * multiplied by size / 1024, so one set of numbers serves all sizes. The painting routine works on
 * a painter the caller supplies; the image routine wraps it with a transparent canvas, and the
 * icon routine collects such images at six fixed sizes.
 */
#include "Marbletab/Themes/TovanMark.h"

#include <QImage>
#include <QPixmap>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {
constexpr qreal cornerFraction = 0.2237;
}

QColor TovanMark::paper()
{
    static const QColor color = QColor::fromRgbF(238 / 255.0f, 232 / 255.0f, 219 / 255.0f, 1.0f);
    return color;
}

QColor TovanMark::ink()
{
    static const QColor color = QColor::fromRgbF(27 / 255.0f, 29 / 255.0f, 34 / 255.0f, 1.0f);
    return color;
}

QColor TovanMark::accent()
{
    static const QColor color = QColor::fromRgbF(46 / 255.0f, 105 / 255.0f, 232 / 255.0f, 1.0f);
    return color;
}

QPainterPath TovanMark::contentLines(qreal s)
{
    QPainterPath path;
    // The radius of 11 is half the height of 22, so both bars end in half circles.
    path.addRoundedRect(QRectF(394 * s, 612 * s, 236 * s, 22 * s), 11 * s, 11 * s);
    path.addRoundedRect(QRectF(394 * s, 660 * s, 148 * s, 22 * s), 11 * s, 11 * s);
    return path;
}

void TovanMark::paintAppIcon(QPainter& painter, qreal size)
{
    const qreal s = size / 1024.0;
    const QRectF frame(0, 0, size, size);
    const qreal corner = cornerFraction * size;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(frame, corner, corner);
    // Intersecting keeps a clip the caller has already set; the restore at the end brings it back.
    painter.setClipPath(clip, Qt::IntersectClip);

    // 1. Background, with the same radius as the clip.
    painter.fillPath(clip, paper());

    // 2. Chevron.
    QPainterPath chevron;
    chevron.moveTo(356 * s, 468 * s);
    chevron.lineTo(512 * s, 316 * s);
    chevron.lineTo(668 * s, 468 * s);
    QPen chevronPen(accent(), 60 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    chevronPen.setMiterLimit(10);
    painter.strokePath(chevron, chevronPen);

    // 3. Box.
    QPainterPath box;
    box.addRoundedRect(QRectF(332 * s, 558 * s, 360 * s, 166 * s), 46 * s, 46 * s);
    // The stroke is centred on the outline, so 17 units fall on each side: the box spans 315 to
    // 709 across, not 332 to 692.
    QPen boxPen(ink(), 34 * s, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    boxPen.setMiterLimit(10);
    painter.strokePath(box, boxPen);

    // 4. Content lines.
    painter.fillPath(contentLines(s), ink());
    painter.restore();
}

QImage TovanMark::appIconImage(qreal size, qreal devicePixelRatio)
{
    // Rounded up so that a fractional size still fits: 18 points at 1.25 give 22.5, hence 23
    // pixels.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, and the corners outside the rounded clip are never
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintAppIcon(painter, size);
    return image;
}

QIcon TovanMark::appIcon()
{
    // Every window sends each size to the X server as its _NET_WM_ICON when it first shows; a
    // taskbar or switcher draws at most 128 pixels, and 256 alone was two thirds of the data.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}
