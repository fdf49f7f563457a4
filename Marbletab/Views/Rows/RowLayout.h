#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <QStringList>

#include <optional>

// What a history row (or a link card) draws, already measured: a list of placed parts with
// their texts cut to their lines, their symbols, colours and fonts. Computing it makes every
// decision of the row; painting it makes none, so it can be cached and tested without painting.
struct RowLayout {
    enum class Part {
        selection,          // the rounded background and border of the whole row
        icon,               // the content-type symbol
        badge,              // the paste-shortcut digit
        previewText,        // the content's preview lines (or a file's name)
        thumbnail,          // the image of an image item
        placeholderSymbol,  // "photo" beside "[Image]" when there is no thumbnail
        placeholderText,
        statePill,          // "Moved or deleted" / "Drive not connected"
        linkCard,           // the card's background; its parts follow with the card* parts
        cardSpinner,
        cardSymbol,
        cardText,           // "Loading preview..." or the link text of the fallback strip
        cardSite,
        cardOpenButton,
        cardTitle,
        cardDescription,
        pin,
        metaText,
        metaDot,
        chip,
        hoverHint,
        label,              // the one-line label of the list density
        stateCue,           // the list density's file-state symbol
    };

    struct Element {
        Part part = Part::metaText;
        QRectF rect;
        // The lines as drawn (already wrapped and cut), one entry per line.
        QStringList lines;
        mutable QList<QStaticText> shapedLines; // the lines shaped once, when first drawn
        QRectF textRect;    // where the lines go; empty: `rect`
        qreal lineHeight = 0;
        QFont font;
        QColor color;
        // Symbols: a symbol name, drawn tinted with `color` in `symbolRect`; the drawn glyph is
        // kept with the part once made.
        QString symbol;
        QRectF symbolRect;
        mutable QPixmap glyph;
        // Shapes: a rounded rectangle of `rect`, filled (optionally a top-left → bottom-right
        // gradient to `fillEnd`) and outlined inside its edge.
        QColor fill;
        std::optional<QColor> fillEnd;
        QColor stroke;
        qreal strokeWidth = 0;
        qreal radius = 0;
        qreal opacity = 1;
        // Chips: the tag as stored, whether it is an active filter, and the tooltip text.
        QString tag;
        bool active = false;
        QString toolTip;
        // Drawing is cut to this rectangle when set (chips past the row's edge).
        std::optional<QRectF> clip;

        QString text() const { return lines.join(u'\n'); }
    };

    QSizeF size;
    QList<Element> elements;

    const Element* find(Part part) const
    {
        for (const Element& element : elements)
            if (element.part == part)
                return &element;
        return nullptr;
    }
    QList<const Element*> all(Part part) const
    {
        QList<const Element*> found;
        for (const Element& element : elements)
            if (element.part == part)
                found.append(&element);
        return found;
    }
    // The topmost part under a point (hit-testing chips and the open button).
    const Element* elementAt(const QPointF& point, Part part) const
    {
        for (const Element& element : elements)
            if (element.part == part && element.rect.contains(point))
                return &element;
        return nullptr;
    }
    // Moves every part by `offset` (placing a card inside a row).
    void translate(const QPointF& offset)
    {
        for (Element& element : elements) {
            element.rect.translate(offset);
            element.textRect.translate(offset);
            element.symbolRect.translate(offset);
            if (element.clip)
                element.clip->translate(offset);
        }
    }
};
