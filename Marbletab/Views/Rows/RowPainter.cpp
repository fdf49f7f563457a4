/*
 * Paints a measured RowLayout by walking its elements in list order, so a later element covers an
 * earlier one. Thumbnails and spinners have their own routines; every other part goes through
 * shape, symbol and text in turn, and each of these skips what the element lacks. Shaped lines and
 * tinted glyphs are stored back into the element's mutable fields on first use, so painting the
 * same layout again reuses them. Glyphs are also shared between rows through QPixmapCache.
 */
#include "Marbletab/Views/Rows/RowPainter.h"

#include "Marbletab/Themes/SymbolImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

using Part = RowLayout::Part;

namespace {

// An invalid or fully transparent colour means "none", so an element without fill and outline
// costs no drawing call.
void paintShape(QPainter& painter, const RowLayout::Element& element)
{
    const bool filled = element.fill.isValid() && element.fill.alpha() > 0;
    const bool stroked = element.strokeWidth > 0 && element.stroke.isValid() && element.stroke.alpha() > 0;
    if (!filled && !stroked)
        return;
    painter.setPen(Qt::NoPen);
    if (filled) {
        if (element.fillEnd) {
            QLinearGradient gradient(element.rect.topLeft(), element.rect.bottomRight());
            gradient.setColorAt(0, element.fill);
            gradient.setColorAt(1, *element.fillEnd);
            painter.setBrush(gradient);
        } else {
            painter.setBrush(element.fill);
        }
        painter.drawRoundedRect(element.rect, element.radius, element.radius);
    }
    // The pen is centred on its path, so the path moves in by half the width: a stroke of 2 on
    // radius 8 is drawn 1 inside the edge with radius 7, which keeps both corners concentric.
    if (stroked) {
        // Inside the edge: the outline never grows the shape.
        const qreal inset = element.strokeWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(element.stroke, element.strokeWidth));
        painter.drawRoundedRect(element.rect.adjusted(inset, inset, -inset, -inset), std::max<qreal>(element.radius - inset, 0),
                                std::max<qreal>(element.radius - inset, 0));
    }
}

// Only the number of lines is compared with the shaped copies. Code that changes the text or font
// of an element already drawn must also clear shapedLines, or the old text stays on screen.
void paintLines(QPainter& painter, const RowLayout::Element& element)
{
    if (element.lines.isEmpty())
        return;
    // Shaping text is the costly part of drawing it: each line is shaped once and kept.
    if (element.shapedLines.size() != element.lines.size()) {
        element.shapedLines.clear();
        for (const QString& line : element.lines) {
            QStaticText shaped(line);
            shaped.setTextFormat(Qt::PlainText); // the user's text, never markup
            shaped.setPerformanceHint(QStaticText::AggressiveCaching);
            shaped.prepare(QTransform(), element.font);
            element.shapedLines.append(shaped);
        }
    }
    const QRectF area = element.textRect.isEmpty() ? element.rect : element.textRect;
    painter.setFont(element.font);
    painter.setPen(element.color);
    // drawStaticText takes the top left corner, not the baseline. With a top of 10 and a line
    // height of 16 the lines start at 10, 26 and 42.
    qreal y = area.top();
    for (const QStaticText& line : element.shapedLines) {
        painter.drawStaticText(QPointF(area.left(), y), line);
        y += element.lineHeight;
    }
}

void paintSymbol(QPainter& painter, const RowLayout::Element& element)
{
    if (element.symbol.isEmpty() || element.symbolRect.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The glyph is made again when the row is painted at another pixel ratio, such as after a move
    // to a denser screen. A changed symbol or colour is not noticed here once a glyph is kept.
    if (element.glyph.isNull() || element.glyph.devicePixelRatio() != ratio)
        element.glyph = RowPainter::symbol(element.symbol, element.symbolRect.width(), element.color, ratio);
    painter.drawPixmap(element.symbolRect.topLeft(), element.glyph);
}

void paintSpinner(QPainter& painter, const RowLayout::Element& element, qreal turn)
{
    // The pen is 2 wide and so reaches 1 beyond its path; an inset of 1.5 keeps the ring within
    // the element's rectangle.
    const QRectF box = element.rect.adjusted(1.5, 1.5, -1.5, -1.5);
    QColor faint = element.color;
    faint.setAlphaF(faint.alphaF() * 0.3f);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faint, 2));
    painter.drawEllipse(box);
    painter.setPen(QPen(element.color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so the minus
    // sign turns the arc clockwise. A turn of 0.25 gives -1440, which starts the 100 degree arc at
    // six o'clock.
    painter.drawArc(box, int(-turn * 360 * 16), 100 * 16);
}

void paintThumbnail(QPainter& painter, const RowLayout::Element& element, const QPixmap* image)
{
    if (image && !image->isNull()) {
        // `rect` is the rounded frame and `symbolRect` the place of the picture, which is drawn
        // unscaled; whatever reaches past the frame is cut off.
        QPainterPath clip;
        clip.addRoundedRect(element.rect, element.radius, element.radius);
        painter.save();
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.drawPixmap(element.symbolRect.topLeft(), *image);
        painter.restore();
    }
    // The outline goes on after the picture so that the picture cannot cover it. The copy drops
    // the fill, which would otherwise hide the picture.
    RowLayout::Element outline = element;
    outline.fill = QColor();
    paintShape(painter, outline);
}

} // namespace

QPixmap RowPainter::symbol(const QString& name, qreal side, const QColor& color, qreal devicePixelRatio)
{
    // Everything that affects the pixels is part of the key, the colour with its alpha included;
    // leaving one out would hand a row another row's glyph.
    const QString key = QStringLiteral("row-symbol|%1|%2|%3|%4")
                            .arg(name)
                            .arg(side)
                            .arg(color.rgba(), 8, 16)
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Drawn from the design for the size in points, not for the pixels: at scale 2 the theme's
    // larger renditions are full-colour pages that a tint turns into the same solid block.
    const int points = int(std::ceil(side));
    pixmap = SymbolImage::tinted(name, QSize(points, points), color, devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void RowPainter::paint(QPainter& painter, const RowLayout& layout, const QPointF& origin, const Extras& extras)
{
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const RowLayout::Element& element : layout.elements) {
        if (element.opacity <= 0)
            continue;
        const bool clipped = element.clip.has_value();
        if (clipped) {
            painter.save();
            // The painter is already moved to `origin`, so the clip is in the layout's own
            // coordinates. It narrows the caller's clip, and the restore below lifts it before the
            // next element.
            painter.setClipRect(*element.clip, Qt::IntersectClip);
        }
        // This replaces the painter's opacity and does not multiply it, so one element's value
        // does not carry over to the next.
        painter.setOpacity(element.opacity);
        switch (element.part) {
        case Part::thumbnail: paintThumbnail(painter, element, extras.thumbnail); break;
        case Part::cardSpinner: paintSpinner(painter, element, extras.spinnerTurn); break;
        default:
            paintShape(painter, element);
            paintSymbol(painter, element);
            paintLines(painter, element);
            break;
        }
        if (clipped)
            painter.restore();
    }
    painter.restore();
}
