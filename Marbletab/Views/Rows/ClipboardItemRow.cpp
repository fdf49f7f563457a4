/*
 * Turns one history row's record into a RowLayout: a flat list of positioned elements plus the
 * row's size, in coordinates that start at the row's top-left corner. The density picks a one-line
 * list layout or a standard layout, and the selection decoration is added once the size is known.
 * The standard layout first fixes the icon column and the hover hint, which give the content
 * column its left and right edges. Its sections then run from top to bottom, each appending
 * elements and moving a shared `y` down. Pills, chips and metadata pieces are built at the origin
 * and moved into place afterwards.
 */
#include "Marbletab/Views/Rows/ClipboardItemRow.h"

#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Marbletab/Views/Common/TextLines.h"
#include "Marbletab/Views/Common/TextStyle.h"

#include <algorithm>

using Part = RowLayout::Part;
using Element = RowLayout::Element;

namespace {

// --- Constants of the two layouts ----------------------------------------------------------
constexpr qreal kIconColumnWidth = 24;
constexpr qreal kIconColumnSpacing = 3;
// The slot the list icon is centred in; as the slot and not the icon advances `x`, labels start at
// the same place whatever the symbol.
constexpr qreal kListIconWidth = 18;
constexpr qreal kListSpacing = 8;
constexpr qreal kListPaddingH = 8;
constexpr qreal kListPaddingV = 4;
// Used by placeLine both to total the line and to step between pieces; the two must agree or the
// overflow is wrong.
constexpr qreal kMetaSpacing = 8;
constexpr qreal kChipSpacing = 4;
constexpr qreal kSelectionRadius = 6;
constexpr qreal kSelectionBorder = 2;
constexpr qreal kSmallRadius = 4;

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with `alpha`
// 0.16 ends at 0.08.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Takes lines that are already wrapped or elided; `rect` must be sized by the caller to hold them,
// as nothing is measured here except the line height.
Element textElement(Part part, QStringList lines, const QFont& font, const QColor& color, const QRectF& rect)
{
    Element element;
    element.part = part;
    element.lines = std::move(lines);
    element.font = font;
    element.lineHeight = TextLines::lineHeight(font);
    element.color = color;
    element.rect = rect;
    return element;
}

// The symbol fills the whole element, so `rect` and `symbolRect` start out equal; an opacity below
// 1 dims the symbol of an item that cannot be reached.
Element symbolElement(Part part, const QString& name, const QRectF& rect, const QColor& color, qreal opacity = 1)
{
    Element element;
    element.part = part;
    element.symbol = name;
    element.rect = rect;
    element.symbolRect = rect;
    element.color = color;
    element.opacity = opacity;
    return element;
}

// A symbol and a text side by side on a rounded fill: pills, chips and the hover hint. Placed at
// the origin; the caller moves it.
Element capsule(Part part, const QString& symbol, qreal symbolSide, const QString& text, const QFont& font,
                qreal gap, const QColor& color, const QColor& fill, qreal radius, qreal padH, qreal padV)
{
    const qreal line = TextLines::lineHeight(font);
    const qreal textWidth = TextLines::width(text, font);
    // The taller of symbol and text sets the height, and both are centred in it. With a symbol of
    // 8, gap 3, text 30 by 13 and padding 6 and 2, the capsule is 53 by 17, the symbol sits at y
    // 4.5 and the text starts at x 17.
    const qreal contentHeight = std::max(symbol.isEmpty() ? 0 : symbolSide, line);
    // The gap belongs to the symbol, so a capsule without one has only its padding around the
    // text.
    const qreal symbolWidth = symbol.isEmpty() ? 0 : symbolSide + gap;
    Element element;
    element.part = part;
    element.rect = QRectF(0, 0, padH + symbolWidth + textWidth + padH, padV + contentHeight + padV);
    if (!symbol.isEmpty()) {
        element.symbol = symbol;
        element.symbolRect = QRectF(padH, padV + (contentHeight - symbolSide) / 2, symbolSide, symbolSide);
    }
    element.lines = {text};
    element.font = font;
    element.lineHeight = line;
    element.textRect = QRectF(padH + symbolWidth, padV + (contentHeight - line) / 2, textWidth, line);
    element.color = color;
    element.fill = fill;
    element.radius = radius;
    return element;
}

// Puts the top-left corner of `rect` at (x, y) and carries the text and symbol rectangles along by
// the same offset. `clip` is not moved, so it has to be set in final coordinates.
void moveTo(Element& element, qreal x, qreal y)
{
    const QPointF offset = QPointF(x, y) - element.rect.topLeft();
    element.rect.translate(offset);
    element.textRect.translate(offset);
    element.symbolRect.translate(offset);
}

// One part of a metadata line before it is placed.
struct MetaPiece {
    Element element;
    // The room the piece takes in the line. placeLine lowers it while shrinking and steps by it,
    // so it must start equal to the element's width.
    qreal width = 0;
    // Set for texts only: placeLine elides the first line of such a piece, so it must have one.
    bool shrinkable = false;
    bool lastToShrink = false;
};

} // namespace

// --- Decisions ---------------------------------------------------------------------------------

const Theme& ClipboardItemRow::activeTheme() const
{
    // A row without a theme of its own falls back to the system theme, so callers need no null
    // check.
    return theme ? *theme : Theme::system();
}

ContentType ClipboardItemRow::contentType() const
{
    // A row without an item counts as text, which sends it down the plain text paths with an empty
    // preview.
    return item ? item->contentType() : ContentType::text;
}

// Without `fileInfo` a file's symbol is derived from the item's URL alone; the other kinds have a
// symbol fixed by their type.
QString ClipboardItemRow::contentIcon() const
{
    // A file shows what it is: a folder, a document, a missing file.
    if (contentType() == ContentType::file)
        return fileInfo ? fileInfo->glyph : glyph(item ? item->fileURL() : std::nullopt, false);
    return contentTypeSymbol(contentType());
}

QColor ClipboardItemRow::contentColor() const
{
    const Theme& t = activeTheme();
    // A theme need not have a colour for each type; one without an entry gets the secondary text
    // colour.
    const auto found = t.typeColors.constFind(contentType());
    return (found != t.typeColors.constEnd() ? *found : t.textSecondary).resolved(dark);
}

// Gives the single line of text for the list density. It may be longer than the row, as listLayout
// does the eliding.
QString ClipboardItemRow::listLabel() const
{
    if (!item)
        return {};
    // The text-like kinds leave the switch and share the first-line search below. There is no
    // default, so a content type added later would take that path too.
    switch (contentType()) {
    case ContentType::file: return item->previewText();
    // Parts that are unknown are left out together with their separator, so an image with neither
    // dimensions nor source reads just "Image".
    case ContentType::image: {
        QStringList parts{QStringLiteral("Image")};
        if (imageDims)
            parts.append(*imageDims);
        if (const auto source = item->sourceApp(); source && !source->isEmpty())
            parts.append(*source);
        return parts.join(QStringLiteral(" \u00B7 "));
    }
    case ContentType::text:
    case ContentType::code:
    case ContentType::url:
    case ContentType::email:
    case ContentType::phone:
    case ContentType::color: break;
    }
    const QString preview = item->previewText();
    // The first non-empty line ("\r\n" is one break), without its horizontal white space.
    QStringView firstLine;
    qsizetype start = 0;
    // Runs one step past the end so that a last line without a newline is closed as well. For "\n
    // abc\nxyz", i = 0 ends an empty line and moves `start` to 1; i = 6 ends "  abc", which is
    // taken, and the search stops.
    for (qsizetype i = 0; i <= preview.size(); ++i) {
        if (i < preview.size() && !isNewline(preview.at(i)))
            continue;
        if (i > start) {
            firstLine = QStringView(preview).mid(start, i - start);
            break;
        }
        start = i + 1;
    }
    // Still null when no line held a character; the preview itself then stands in.
    if (firstLine.isNull())
        firstLine = preview;
    qsizetype from = 0;
    qsizetype to = firstLine.size();
    // Separator_Space covers the no-break and other Unicode spaces besides the ordinary one; the
    // tab is a control character and needs its own test.
    const auto horizontalSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (from < to && horizontalSpace(firstLine.at(from)))
        ++from;
    while (to > from && horizontalSpace(firstLine.at(to - 1)))
        --to;
    // The copy is needed because `firstLine` only points into `preview`, which is gone when this
    // returns.
    return firstLine.mid(from, to - from).toString();
}

// A file counts as ok until its `fileInfo` is there, so it is not dimmed or marked before it was
// checked. Every other kind reports `imageState`, and the list layout shows its cue for whatever
// state comes back, not just for files and images.
ClipboardItemRow::RowFileState ClipboardItemRow::rowFileState() const
{
    if (contentType() == ContentType::file)
        return fileInfo ? fileInfo->state : RowFileState::ok;
    return imageState;
}

bool ClipboardItemRow::showsTagChips() const
{
    // The order matters: the item is tested before it is used, and its tags are read only when it
    // still has a model context and is not deleted. appendTagChips relies on this check and uses
    // the item without testing it again.
    return item && item->modelContext() && !item->isDeleted() && !item->tags().isEmpty();
}

bool ClipboardItemRow::isTagActive(const QString& tag) const
{
    // Only the tag is lower-cased here; `activeTags` must already be, so that a tag "Work" matches
    // an active "work".
    return activeTags.contains(lowerCased(tag));
}

qreal ClipboardItemRow::thumbnailHeight(const QSizeF& image, qreal maxImageHeight, qreal imageWidth)
{
    // Sides below 1 count as 1, which rules out a division by zero for an empty size. An image of
    // 1600 by 800 at `imageWidth` 300 has aspect 2 and height 150; one of 400 by 800 would be 600
    // high and is cut to `maxImageHeight`.
    const qreal aspect = std::max<qreal>(image.width(), 1) / std::max<qreal>(image.height(), 1);
    return std::min(maxImageHeight, imageWidth / aspect);
}

QString ClipboardItemRow::badgeText(int rowNumber)
{
    // Keeps the badge to one digit, 0 becoming 1 and 12 becoming 9; badge() sizes itself for a
    // single digit.
    return QString::number(std::clamp(rowNumber, 1, 9));
}

QString ClipboardItemRow::chipToolTip(const QString& tag, bool isActive)
{
    return isActive ? QStringLiteral("Remove #%1 filter").arg(tag) : QStringLiteral("Filter by #%1").arg(tag);
}

ClipboardItemRow::RowFileState ClipboardItemRow::fileState(const FileReference::Resolved& resolved)
{
    switch (resolved.kind) {
    case FileReference::Resolved::Kind::ok: return RowFileState::ok;
    case FileReference::Resolved::Kind::missing: return RowFileState::missing;
    case FileReference::Resolved::Kind::volumeOffline: return RowFileState::volumeOffline;
    }
    // Reached only by a value outside the enumerators; it is treated as missing.
    return RowFileState::missing;
}

// --- Layout ------------------------------------------------------------------------------------

namespace {

// The state pill of a file or image item; none for ok.
std::optional<Element> statePill(ClipboardItemRow::RowFileState state, const Theme& theme, bool dark)
{
    if (state == ClipboardItemRow::RowFileState::ok)
        return std::nullopt;
    // With ok ruled out above, whatever is not missing gets the look of a disconnected drive.
    const bool missing = state == ClipboardItemRow::RowFileState::missing;
    const QColor color = (missing ? theme.warning : theme.textSecondary).resolved(dark);
    const QFont font = textStyleFont(TextStyle::caption2);
    return capsule(Part::statePill,
                   missing ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("externaldrive.fill"),
                   symbolSize(font), missing ? QStringLiteral("Moved or deleted") : QStringLiteral("Drive not connected"),
                   font, 3, color, withAlpha(color, 0.16), kSmallRadius, 6, 2);
}

// Builds the badge even for a row that shows no number, since both layouts place their other parts
// by its size.
Element badge(const ClipboardItemRow& row, const Theme& theme, bool dark)
{
    const QFont font = textStyleFont(TextStyle::caption);
    const QColor accent = theme.accent.resolved(dark);
    // The plain style has neither fill nor padding, so the badge is exactly as large as its digit.
    const bool chip = row.appearance.badgeStyle == RowNumberBadgeStyle::chip;
    Element element = capsule(Part::badge, QString(), 0, ClipboardItemRow::badgeText(row.rowNumber), font, 0, accent,
                              chip ? withAlpha(accent, theme.isGlass ? 0.22 : 0.16) : QColor(Qt::transparent),
                              kSmallRadius, chip ? 4 : 0, chip ? 1 : 0);
    // Every digit takes the width of the widest, so the badge never changes size.
    const qreal digitWidth = TextLines::width(QStringLiteral("8"), font);
    // If "1" is 5 wide and "8" is 7, a chip badge with padding 4 grows from 13 to 15 and its text
    // rectangle from 5 to 7. A digit wider than "8" is left as it is.
    const qreal grow = digitWidth - element.textRect.width();
    if (grow > 0) {
        element.rect.setWidth(element.rect.width() + grow);
        element.textRect.setWidth(digitWidth);
    }
    // A hidden number is made transparent instead of being dropped, so nothing shifts when numbers
    // are turned on or off.
    element.opacity = row.showRowNumber ? 1 : 0;
    return element;
}

Element tagChip(const ClipboardItemRow& row, const QString& tag, const Theme& theme, bool dark)
{
    // An active chip gains a checkmark of 8 and a gap of 3, so it is 11 wider than the same chip
    // when inactive and pushes the chips after it along.
    const bool active = row.isTagActive(tag);
    const QColor accent = theme.accent.resolved(dark);
    const QFont font = textStyleFont(TextStyle::caption2);
    Element element = capsule(Part::chip, active ? QStringLiteral("checkmark") : QString(), 8, tag, font, 3,
                              active ? accent : theme.textPrimary.resolved(dark),
                              withAlpha(accent, theme.isGlass ? 0.24 : 0.20), kSmallRadius, 6, 2);
    // The tag travels with the element in its stored spelling, not in the lower-cased form used
    // for the match.
    element.tag = tag;
    element.active = active;
    element.toolTip = ClipboardItemRow::chipToolTip(tag, active);
    if (active) {
        element.stroke = accent;
        element.strokeWidth = 1;
    }
    return element;
}

// Places a one-line row of pieces from x, shortening texts when they do not fit: the others
// first, from the last backwards, the one marked lastToShrink after them.
void placeLine(QList<MetaPiece>& pieces, qreal x, qreal y, qreal lineHeight, qreal available)
{
    qreal total = 0;
    for (const MetaPiece& piece : pieces)
        total += piece.width;
    // The gaps lie between pieces, one fewer than there are pieces; the max keeps an empty list
    // from counting as minus one gap.
    total += kMetaSpacing * std::max<qsizetype>(pieces.size() - 1, 0);
    qreal overflow = total - available;
    // Each pass walks from the last piece backwards and takes as much as it can from one text
    // before it touches the next. `overflow` is shared by both passes.
    const auto shrink = [&](bool lastPass) {
        for (qsizetype i = pieces.size() - 1; i >= 0 && overflow > 0; --i) {
            MetaPiece& piece = pieces[i];
            if (!piece.shrinkable || piece.lastToShrink != lastPass)
                continue;
            const qreal minimum = TextLines::width(QStringLiteral("…"), piece.element.font);
            // A text gives up width down to that of an ellipsis; one already narrower gives
            // nothing, and the inner max keeps the cut from turning negative.
            const qreal cut = std::min(overflow, std::max<qreal>(piece.width - minimum, 0));
            piece.width -= cut;
            overflow -= cut;
        }
    };
    // Take kind 40, dot 5, date 120 marked lastToShrink, dot 5 and source 60, with 32 of gaps: 262
    // in all. For 200 available and an ellipsis of 10, the source gives 50 and the kind 12, so the
    // second pass leaves the date whole.
    shrink(false);
    shrink(true);
    for (MetaPiece& piece : pieces) {
        Element& element = piece.element;
        if (piece.shrinkable) {
            // Elides to the width settled above and narrows the rectangle to match, since both
            // shrink passes changed only `width`.
            element.lines = {TextLines::elided(element.lines.first(), element.font, piece.width)};
            element.rect.setWidth(piece.width);
        }
        // Centres each piece in the line, as a state pill or a pin can differ in height from the
        // text.
        moveTo(element, x, y + (lineHeight - element.rect.height()) / 2);
        x += piece.width + kMetaSpacing;
    }
}

// --- The sections of the standard layout ----------------------------------------------------

// The content column of a standard row, filled top to bottom by its sections: each appends its
// elements at `y` and moves `y` below them.
struct StandardColumn {
    // The references mean the column may not outlive the row, theme and layout it was made from;
    // it exists only while standardLayout runs.
    const ClipboardItemRow& row;
    const Theme& t;
    RowLayout& layout;
    qreal x;
    qreal width;
    // The top of the next section. A section leaves it at its own bottom without a gap;
    // standardLayout adds the gaps between sections.
    qreal y;
};

// The icon column: the symbol, the badge under it. Returns the column's bottom.
qreal appendIconColumn(const ClipboardItemRow& row, const Theme& t, qreal padding, RowLayout& layout)
{
    const qreal iconSide = symbolSize(textStyleFont(TextStyle::title3));
    // A missing file or one on a disconnected drive has its icon dimmed to 0.4.
    const bool reachable = row.rowFileState() == ClipboardItemRow::RowFileState::ok;
    layout.elements.append(symbolElement(Part::icon, row.contentIcon(),
                                         QRectF(padding + (kIconColumnWidth - iconSide) / 2, padding, iconSide, iconSide),
                                         row.contentColor(), reachable ? 1 : 0.4));
    Element numberBadge = badge(row, t, row.dark);
    moveTo(numberBadge, padding + (kIconColumnWidth - numberBadge.rect.width()) / 2,
           padding + iconSide + kIconColumnSpacing);
    layout.elements.append(numberBadge);
    // The column's height is reported back because it can exceed that of a short content column.
    return numberBadge.rect.bottom();
}

// The hover hint sits at the trailing edge; its room is kept whenever it can appear, so the
// content never re-wraps under the pointer. Returns where the content column ends.
qreal placeHoverHint(const ClipboardItemRow& row, const Theme& t, qreal width, qreal padding, qreal spacing,
                     RowLayout& layout)
{
    // Without single-click paste the hint can never appear, so no room is kept and the content
    // runs to the padding.
    if (!row.appearance.singleClickToPaste)
        return width - padding;
    const QFont hintFont = [] {
        QFont font = textStyleFont(TextStyle::caption2);
        font.setWeight(QFont::Medium);
        return font;
    }();
    const QColor accent = t.accent.resolved(row.dark);
    Element hint = capsule(Part::hoverHint, QStringLiteral("hand.tap.fill"), symbolSize(hintFont),
                           QStringLiteral("Paste"), hintFont, 3, accent,
                           withAlpha(accent, t.isGlass ? 0.22 : 0.16), 0, 6, 2);
    // Half the height gives fully round ends, and the height is known only once the capsule is
    // built; hence the radius of 0 passed above.
    hint.radius = hint.rect.height() / 2;
    moveTo(hint, width - padding - hint.rect.width(), padding);
    // Hovering decides only whether the hint is added; its place is computed either way, so the
    // returned edge is the same. For width 400, padding 10, spacing 12 and a hint of 60, the hint
    // starts at 330 and the content ends at 318.
    if (row.isHovered)
        layout.elements.append(hint);
    return hint.rect.left() - spacing;
}

// The preview: the thumbnail or its placeholder, a file's name, or the wrapped text.
void appendPreview(StandardColumn& column, bool compact)
{
    const ClipboardItemRow& row = column.row;
    const Theme& t = column.t;
    const qreal x = column.x;
    const qreal y = column.y;
    const qreal columnWidth = column.width;
    QList<Element>& elements = column.layout.elements;
    const ContentType type = row.contentType();
    const QColor primary = primaryTextColor(row.palette);
    const QColor secondary = secondaryTextColor(row.palette);
    const QFont body = textStyleFont(TextStyle::body, row.item && row.item->isCode());
    const qreal bodyLine = TextLines::lineHeight(body);
    const QString preview = row.item ? row.item->previewText() : QString();
    // Only the size of the thumbnail is needed to lay it out; the element holds no picture.
    if (type == ContentType::image && row.thumbnailSize) {
        // The height follows `imageWidth`, not this row's column, which can be narrower because of
        // the hover hint.
        const qreal height = ClipboardItemRow::thumbnailHeight(*row.thumbnailSize, row.maxImageHeight, row.imageWidth);
        Element thumbnail;
        thumbnail.part = Part::thumbnail;
        thumbnail.rect = QRectF(x, y, columnWidth, height);
        // Fits the image into the frame and centres it. A 1600 by 800 image with a frame height of
        // 150 in a column of 350 is drawn 300 by 150, with 25 free on either side; `rect` is the
        // frame and `symbolRect` the picture.
        const QSizeF fitted = row.thumbnailSize->scaled(QSizeF(columnWidth, height), Qt::KeepAspectRatio);
        thumbnail.symbolRect = QRectF(x + (columnWidth - fitted.width()) / 2, y + (height - fitted.height()) / 2,
                                      fitted.width(), fitted.height());
        thumbnail.radius = kSmallRadius;
        thumbnail.stroke = t.hairline.resolved(row.dark);
        thumbnail.strokeWidth = 1;
        elements.append(thumbnail);
        column.y += height;
    } else if (type == ContentType::image) {
        const qreal side = symbolSize(body);
        std::optional<Element> pill = statePill(row.rowFileState(), t, row.dark);
        // Symbol, text and pill are centred on one line as high as the tallest; the pill counts
        // only when there is one.
        const qreal line = std::max({side, bodyLine, pill ? pill->rect.height() : 0});
        elements.append(symbolElement(Part::placeholderSymbol, QStringLiteral("photo"),
                                      QRectF(x, y + (line - side) / 2, side, side), secondary));
        const qreal textWidth = std::min(TextLines::width(preview, body), columnWidth - side - 6);
        elements.append(textElement(Part::placeholderText, {TextLines::elided(preview, body, textWidth)}, body,
                                    secondary, QRectF(x + side + 6, y + (line - bodyLine) / 2, textWidth, bodyLine)));
        if (pill) {
            moveTo(*pill, x + side + 6 + textWidth + 6, y + (line - pill->rect.height()) / 2);
            elements.append(*pill);
        }
        column.y += line;
    } else if (type == ContentType::file) {
        // Eliding in the middle keeps both the start of a file name and its extension readable.
        elements.append(textElement(Part::previewText, {TextLines::elided(preview, body, columnWidth, Qt::ElideMiddle)},
                                    body, primary, QRectF(x, y, columnWidth, bodyLine)));
        column.y += bodyLine;
    } else {
        // The count is an upper limit: the height comes from the lines really returned, so short
        // texts make lower rows.
        const QStringList lines = TextLines::wrapped(preview, body, columnWidth, compact ? 2 : 3);
        const qreal height = lines.size() * bodyLine;
        elements.append(textElement(Part::previewText, lines, body, primary, QRectF(x, y, columnWidth, height)));
        column.y += height;
    }
}

// Requires a link card, which standardLayout tests for. The card lays itself out from its own
// origin at the column's width, and its elements are then shifted into the row.
void appendLinkCard(StandardColumn& column)
{
    const ClipboardItemRow& row = column.row;
    RowLayout card = row.linkCard->layout(column.width, column.t, row.dark, row.palette);
    card.translate(QPointF(column.x, column.y));
    column.layout.elements.append(card.elements);
    column.y += card.size.height();
}

// The metadata line: pin, kind, date and source (a file's detail and state pill too), dotted
// apart and shrunk to the column's width.
void appendMetadataLine(StandardColumn& column)
{
    const ClipboardItemRow& row = column.row;
    const Theme& t = column.t;
    const std::shared_ptr<ClipboardItem>& item = row.item;
    const QColor secondary = secondaryTextColor(row.palette);
    const QFont caption = textStyleFont(TextStyle::caption);
    const qreal captionLine = TextLines::lineHeight(caption);
    QList<MetaPiece> pieces;
    // Measures the text at its natural width and leaves it at the origin; placeLine does the
    // shortening and placing.
    const auto addText = [&](const QString& text, bool lastToShrink = false) {
        MetaPiece piece;
        piece.element = textElement(Part::metaText, {text}, caption, secondary,
                                    QRectF(0, 0, TextLines::width(text, caption), captionLine));
        piece.width = piece.element.rect.width();
        piece.shrinkable = true;
        piece.lastToShrink = lastToShrink;
        pieces.append(piece);
    };
    // Dots are not shrinkable, so the separators stay whole while the texts around them are
    // shortened.
    const auto addDot = [&] {
        MetaPiece piece;
        piece.element = textElement(Part::metaDot, {QStringLiteral("•")}, caption, secondary,
                                    QRectF(0, 0, TextLines::width(QStringLiteral("•"), caption), captionLine));
        piece.width = piece.element.rect.width();
        pieces.append(piece);
    };
    if (item && item->isPinned()) {
        const qreal side = symbolSize(caption);
        MetaPiece pin;
        pin.element = symbolElement(Part::pin, QStringLiteral("pin.fill"), QRectF(0, 0, side, side), t.warning.resolved(row.dark));
        pin.width = side;
        pieces.append(pin);
    }
    const std::optional<QString> source = item ? item->sourceApp() : std::nullopt;
    // The two branches differ in their dates: a file's line has just the date and shrinks its
    // texts strictly from the end, while other kinds show date and time and protect that text
    // until last.
    if (row.contentType() == ContentType::file) {
        const ClipboardItemRow::RowFileState state = row.rowFileState();
        const std::optional<ClipboardItemRow::FileRowInfo>& fileInfo = row.fileInfo;
        addText(fileInfo ? fileInfo->kind : (item ? item->typeLabel() : QString()));
        // The detail is shown only while the file can be reached; in the other states the pill at
        // the end of the line tells what happened.
        if (state == ClipboardItemRow::RowFileState::ok && fileInfo && fileInfo->detail) {
            addDot();
            addText(*fileInfo->detail);
        }
        addDot();
        addText(item ? item->formattedDate() : QString());
        if (source) {
            addDot();
            addText(*source);
        }
        if (std::optional<Element> pill = statePill(state, t, row.dark)) {
            MetaPiece piece;
            // The width is read before the element is moved out of `pill`. The pill gets no dot
            // before it and is not shrinkable, so its wording is never cut.
            piece.width = pill->rect.width();
            piece.element = std::move(*pill);
            pieces.append(piece);
        }
    } else {
        addText(item ? item->typeLabel() : QString());
        addDot();
        addText(item ? item->formattedDateTime() : QString(), true);
        if (source) {
            addDot();
            addText(*source);
        }
    }
    // The tallest piece must be known before placing, because placeLine centres the pieces in this
    // height.
    qreal lineHeight = captionLine;
    for (const MetaPiece& piece : pieces)
        lineHeight = std::max(lineHeight, piece.element.rect.height());
    placeLine(pieces, column.x, column.y, lineHeight, column.width);
    for (const MetaPiece& piece : pieces)
        column.layout.elements.append(piece.element);
    column.y += lineHeight;
}

// The tag chips, cut at the column's edge like the start of a scroll area.
void appendTagChips(StandardColumn& column)
{
    const ClipboardItemRow& row = column.row;
    qreal chipX = column.x;
    qreal rowHeight = 0;
    // Limits the chips to the column's left and right edges; the height of 1000 is simply far more
    // than a chip needs.
    const QRectF clip(column.x, column.y, column.width, 1000);
    for (const QString& tag : row.item->tags()) {
        // A chip that starts inside the column is kept and clipped, one that would start at its
        // edge or beyond is dropped. With chips of 80 in a column of 200 they start at 0, 84 and
        // 168; the third shows 32 and the fourth, at 252, ends the loop.
        if (chipX >= column.x + column.width)
            break;
        Element chip = tagChip(row, tag, column.t, row.dark);
        moveTo(chip, chipX, column.y);
        chip.clip = clip;
        chipX += chip.rect.width() + kChipSpacing;
        // The row of chips is as high as its tallest chip, whether or not that one is clipped.
        rowHeight = std::max(rowHeight, chip.rect.height());
        column.layout.elements.append(chip);
    }
    column.y += rowHeight;
}

} // namespace

RowLayout ClipboardItemRow::layout(qreal width) const
{
    RowLayout layout = appearance.density == PanelDensity::list ? listLayout(width) : standardLayout(width);
    // The selection decoration: the whole row, drawn first.
    const Theme& t = activeTheme();
    const QColor accent = t.accent.resolved(dark);
    Element selection;
    selection.part = Part::selection;
    selection.rect = QRectF(QPointF(0, 0), layout.size);
    selection.radius = kSelectionRadius;
    // An unselected row carries the same element with transparent colours, so the element list
    // keeps its shape when the selection changes.
    selection.fill = isSelected ? withAlpha(accent, t.isGlass ? 0.22 : 0.16) : QColor(Qt::transparent);
    selection.stroke = isSelected ? accent : QColor(Qt::transparent);
    selection.strokeWidth = kSelectionBorder;
    // Comes last because the decoration needs the final size, yet goes to the front so that it
    // lies under the content.
    layout.elements.prepend(selection);
    return layout;
}

RowLayout ClipboardItemRow::standardLayout(qreal width) const
{
    const Theme& t = activeTheme();
    const bool compact = appearance.density == PanelDensity::compact;
    const qreal padding = compact ? 6 : 10;
    const qreal spacing = compact ? 8 : 12;
    const qreal columnSpacing = compact ? 3 : 6;
    RowLayout layout;
    const qreal iconColumnBottom = appendIconColumn(*this, t, padding, layout);
    // Must run before the column is made, as it decides where the content ends.
    const qreal contentRight = placeHoverHint(*this, t, width, padding, spacing, layout);
    const qreal x = padding + kIconColumnWidth + spacing;
    // At the wider density the content starts at 10 + 24 + 12 = 46, so a row of 400 without a hint
    // leaves 344. The minimum of 1 keeps the width positive when the row is too narrow for its
    // fixed parts.
    StandardColumn column{*this, t, layout, x, std::max<qreal>(contentRight - x, 1), padding};

    appendPreview(column, compact);
    // The link card, 4 points further down. Without a preview its strip would only repeat the
    // address the row already shows.
    if (contentType() == ContentType::url && linkCard && linkCard->face() != LinkPreviewView::Face::fallback) {
        column.y += columnSpacing + 4;
        appendLinkCard(column);
    }
    column.y += columnSpacing;
    appendMetadataLine(column);
    if (showsTagChips()) {
        column.y += columnSpacing;
        appendTagChips(column);
    }

    // The taller of the two columns decides: an icon column ending at 45 beside content ending at
    // 60, with padding 10, gives a height of 70.
    layout.size = QSizeF(width, std::max(column.y, iconColumnBottom) + padding);
    return layout;
}

// Lays out a single line: badge, icon, label, then pin and state cue. Thumbnails, link cards, tag
// chips and the hover hint have no place here, so hovering changes nothing in this layout.
RowLayout ClipboardItemRow::listLayout(qreal width) const
{
    const Theme& t = activeTheme();
    const ContentType type = contentType();
    const RowFileState state = rowFileState();
    RowLayout layout;

    const QFont body = textStyleFont(TextStyle::body);
    const QFont label = textStyleFont(TextStyle::callout, item && item->isCode());
    const QFont caption2 = textStyleFont(TextStyle::caption2);
    const qreal iconSide = symbolSize(body);
    const qreal labelLine = TextLines::lineHeight(label);
    const qreal smallSide = symbolSize(caption2);

    Element numberBadge = badge(*this, t, dark);
    const bool pinned = item && item->isPinned();
    // Stays empty when the state is ok, and that emptiness is what later decides whether room is
    // kept and a symbol added.
    QString cue;
    QColor cueColor;
    if (state == RowFileState::missing) {
        cue = QStringLiteral("exclamationmark.triangle.fill");
        cueColor = t.warning.resolved(dark);
    } else if (state == RowFileState::volumeOffline) {
        cue = QStringLiteral("externaldrive.fill");
        cueColor = t.textSecondary.resolved(dark);
    }

    // Depends on fonts and badge style, not on the length of the label. Everything below is
    // centred on `middle`.
    const qreal height = std::max({labelLine, iconSide, numberBadge.rect.height(), smallSide}) + 2 * kListPaddingV;
    const qreal middle = height / 2;
    qreal x = kListPaddingH;

    moveTo(numberBadge, x, middle - numberBadge.rect.height() / 2);
    x += numberBadge.rect.width() + kListSpacing;
    layout.elements.append(numberBadge);

    layout.elements.append(symbolElement(Part::icon, contentIcon(),
                                         QRectF(x + (kListIconWidth - iconSide) / 2, middle - iconSide / 2, iconSide, iconSide),
                                         contentColor(), state == RowFileState::ok ? 1 : 0.4));
    x += kListIconWidth + kListSpacing;

    // Room for the pin and the cue is set aside before the label is measured; it must match what
    // is added for them below, or they would leave the row.
    qreal trailing = 0;
    if (pinned)
        trailing += kListSpacing + smallSide;
    if (!cue.isEmpty())
        trailing += kListSpacing + smallSide;
    const QString text = listLabel();
    // For width 300, `x` 60 and two trailing symbols of 11, 300 - 8 - 38 - 60 = 194 is left: a
    // text of 250 is elided to 194, one of 50 keeps its width. The outer max turns a negative
    // remainder into an empty label.
    const qreal labelWidth = std::max<qreal>(0, std::min(TextLines::width(text, label), width - kListPaddingH - trailing - x));
    layout.elements.append(textElement(
        Part::label, {TextLines::elided(text, label, labelWidth, type == ContentType::file ? Qt::ElideMiddle : Qt::ElideRight)},
        label, primaryTextColor(palette), QRectF(x, middle - labelLine / 2, labelWidth, labelLine)));
    // Steps by the label's actual width, so the pin and the cue follow the text directly and do
    // not line up at the row's right edge.
    x += labelWidth;

    if (pinned) {
        x += kListSpacing;
        layout.elements.append(symbolElement(Part::pin, QStringLiteral("pin.fill"),
                                             QRectF(x, middle - smallSide / 2, smallSide, smallSide), t.warning.resolved(dark)));
        x += smallSide;
    }
    if (!cue.isEmpty()) {
        x += kListSpacing;
        layout.elements.append(symbolElement(Part::stateCue, cue, QRectF(x, middle - smallSide / 2, smallSide, smallSide), cueColor));
    }
    layout.size = QSizeF(width, height);
    return layout;
}
