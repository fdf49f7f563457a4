/*
 * Measures and paints one snippet row. The static layout() does the measuring: it wraps the name
 * and content, places the meta labels and chips, and adds up the height. sizeHint reports that
 * height, and paint runs the same layout again for the real rectangle, then walks down the row
 * with the same line heights and gaps. The two must change together, or text will leave its card
 * or overlap. Snippets are looked up in the model by row number, not through item roles.
 */
#include "Marbletab/Views/Library/SnippetRowDelegate.h"

#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextLines.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Library/SnippetListModel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kIconWidth = 24;
constexpr int kSpacing = 12;
constexpr int kLineSpacing = 4;

QFont monospaced(TextStyle style)
{
    return textStyleFont(style, true);
}

int lineHeight(const QFont& font)
{
    // Rounded up to whole pixels, so that stacked lines never get less room than the font asks
    // for.
    return int(std::ceil(TextLines::lineHeight(font)));
}

constexpr int kChipGap = 4;
constexpr int kChipInset = 6;

int chipHeight()
{
    // The 4 extra pixels leave 2 above and 2 below the centred text.
    return lineHeight(textStyleFont(TextStyle::caption2)) + 4;
}

// The text column's width in a row of the given width.
int textWidth(int rowWidth)
{
    // A row 500 wide leaves 500 - 24 - 24 - 12 = 440 for text. The floor of 40 keeps the wrapping
    // width positive in a very narrow row.
    return qMax(40, rowWidth - 2 * SnippetRowDelegate::kPadding - kIconWidth - kSpacing);
}

} // namespace

std::vector<SnippetRowDelegate::Chip> SnippetRowDelegate::chips(const QStringList& tags, int width)
{
    const QFont font = textStyleFont(TextStyle::caption2);
    const int height = chipHeight();
    std::vector<Chip> chips;
    int x = 0;
    int y = 0;
    for (const QString& tag : tags) {
        // The text may use the strip less both insets; the floor of 0 keeps a strip under 12 wide
        // from giving a negative width.
        const QString text = TextLines::elided(tag, font, qMax(0, width - 2 * kChipInset));
        const int chipWidth = int(std::ceil(TextLines::width(text, font))) + 2 * kChipInset;
        // In a strip 100 wide, a chip of 60 moves x to 64, and a next one of 50 would end at 114,
        // so it starts a new line. The x > 0 test lets a chip as wide as the strip stay on its
        // line instead of leaving an empty one above it.
        if (x > 0 && x + chipWidth > width) {
            x = 0;
            y += height + kChipGap;
        }
        // The insets alone take 12, so the width is capped to keep a chip inside an even narrower
        // strip.
        chips.push_back({QRect(x, y, qMin(chipWidth, width), height), text});
        x += chipWidth + kChipGap;
    }
    return chips;
}

SnippetRowDelegate::SnippetRowDelegate(const SnippetListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
{
}

std::vector<SnippetRowDelegate::MetaLabel> SnippetRowDelegate::metaLabels(const Snippet& snippet)
{
    // The category label is there even when its text is empty, so the meta line has at least one
    // label.
    std::vector<MetaLabel> labels{{QStringLiteral("folder"), snippet.category()}};
    const qint64 uses = snippet.useCount();
    if (uses > 0)
        labels.push_back({QStringLiteral("arrow.up.doc"),
                          QCoreApplication::translate("SnippetsView", uses == 1 ? "%1 use" : "%1 uses").arg(uses)});
    const qsizetype fields = snippet.placeholders().size();
    if (fields > 0)
        labels.push_back({QStringLiteral("curlybraces"),
                          QCoreApplication::translate("SnippetsView", fields == 1 ? "%1 field" : "%1 fields").arg(fields),
                          true});
    return labels;
}

QColor SnippetRowDelegate::metaInk(const MetaLabel& label, const Theme& theme, const QColor& card)
{
    if (!label.isWarning)
        return theme.textSecondary.resolved();
    // Orange and yellow warnings fall short of text contrast on light cards: darkened (or, on a
    // dark card, lightened) just enough, they still read as the warning's colour.
    return contrast::atLeast(theme.warning.resolved(), card, contrast::text);
}

SnippetRowDelegate::Layout SnippetRowDelegate::layout(const Snippet& snippet, int width)
{
    Layout layout;
    const int iconSide = int(symbolSize(textStyleFont(TextStyle::title3)));
    // Centres the symbol in the icon column: one 20 wide starts at 12 + (24 - 20) / 2 = 14.
    layout.icon = QRect(kPadding + (kIconWidth - iconSide) / 2, kPadding + 1, iconSide, iconSide);
    const int columnWidth = textWidth(width);
    const int x = kPadding + kIconWidth + kSpacing;
    layout.nameLines = TextLines::wrapped(snippet.name(), textStyleFont(TextStyle::headline), columnWidth, 1000);
    // An empty name, like empty content below, still takes up one line, so the lines under it keep
    // their places.
    if (layout.nameLines.isEmpty())
        layout.nameLines << QString();
    layout.contentLines = TextLines::wrapped(snippet.content(), monospaced(TextStyle::caption), columnWidth, 2);
    if (layout.contentLines.isEmpty())
        layout.contentLines << QString();
    int height = int(layout.nameLines.size()) * lineHeight(textStyleFont(TextStyle::headline));
    height += kLineSpacing + int(layout.contentLines.size()) * lineHeight(monospaced(TextStyle::caption));
    height += kLineSpacing;

    // The meta line: category, uses, fields; each a symbol and a text, 8 apart.
    const QFont caption = textStyleFont(TextStyle::caption);
    const int metaHeight = lineHeight(caption);
    // The running height leaves out the top padding, so it is added here. Meta boxes are therefore
    // relative to the row's corner, while chip boxes are relative to the tag strip; paint moves
    // the two by different offsets.
    const int metaY = kPadding + height;
    const int right = x + columnWidth;
    int metaX = x;
    for (const MetaLabel& label : metaLabels(snippet)) {
        // A label that would start at or past the column's edge is dropped with those after it;
        // one that starts before the edge is shortened to the room left after its symbol.
        if (metaX >= right)
            break;
        const int glyph = metaHeight - 4;
        const QRect glyphRect(metaX, metaY + 2, glyph, glyph);
        metaX += glyph + 3;
        const QString text = TextLines::elided(label.text, caption, qMax(0, right - metaX));
        const int textWidth = int(std::ceil(TextLines::width(text, caption)));
        layout.meta.push_back({{label.symbol, text, label.isWarning}, glyphRect, QRect(metaX, metaY, textWidth, metaHeight)});
        metaX += textWidth + 8;
    }
    height += metaHeight;

    layout.chips = chips(snippet.tags(), columnWidth);
    // Chips are placed downwards, so the last one ends lowest. QRect::bottom() is the last pixel
    // inside, hence the + 1: with chips 18 high on two lines, the second starts at 22 and has its
    // bottom at 39, which makes the strip 40 high.
    if (!layout.chips.empty())
        height += kLineSpacing + layout.chips.back().rect.bottom() + 1;
    layout.height = height + 2 * kPadding;
    return layout;
}

QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto snippet = model_.snippetAt(index.row());
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The name wraps by width, so the height is only right if this is the width paint will get:
    // the viewport less the 4 pixels of spacing that SnippetsView sets on each side of an item.
    const int width = view ? view->viewport()->width() - 2 * 4 : option.rect.width();
    if (!snippet)
        return QSize(width, 0);
    return QSize(width, layout(*snippet, width).height);
}

void SnippetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto snippet = model_.snippetAt(index.row());
    if (!snippet)
        return;
    const Theme& theme = ThemedContainer::theme(option.widget);
    const QRect rect = option.rect;
    const Layout rowLayout = layout(*snippet, rect.width());
    const qreal dpr = painter->device()->devicePixelRatioF();
    const QColor secondary = theme.textSecondary.resolved();

    // The view uses one painter for its rows, so pen, brush, font and render hint are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.control.resolved());
    painter->drawRoundedRect(QRectF(rect), 8, 8);
    // The control colour may be see-through, and contrast has to be judged on what is really seen,
    // so it is laid over the solid surface first.
    QColor card = contrast::over(theme.control.resolved(), theme.solidSurface.resolved());
    if (option.state & QStyle::State_Selected) {
        // The row the keyboard is on.
        QColor highlight = theme.accent.resolved();
        highlight.setAlphaF(theme.isGlass ? 0.22f : 0.16f);
        painter->setBrush(highlight);
        painter->drawRoundedRect(QRectF(rect), 8, 8);
        // The highlight now lies behind the text too, so metaInk must measure against the mixed
        // colour.
        card = contrast::over(highlight, card);
    }

    // The icon: a star for a favourite, else the text type's document.
    QColor iconColor = theme.favorite.resolved();
    // A theme may have no colour for the text type; the secondary text colour stands in then.
    if (!snippet->isFavorite())
        iconColor = theme.typeColors.contains(ContentType::text) ? theme.typeColors.value(ContentType::text).resolved()
                                                                 : secondary;
    const QString icon = snippet->isFavorite() ? QStringLiteral("star.fill") : QStringLiteral("doc.text");
    const QRect iconRect = rowLayout.icon.translated(rect.topLeft());
    painter->drawPixmap(iconRect, SymbolImage::tinted(icon, iconRect.size(), iconColor, dpr));

    const int x = rect.left() + kPadding + kIconWidth + kSpacing;
    const int width = rect.right() - kPadding - x;
    int y = rect.top() + kPadding;
    // Draws lines from y downwards and moves y past them, one line height each, matching the sum
    // in layout().
    const auto drawLines = [&](const QStringList& lines, const QFont& font, const QColor& color) {
        painter->setFont(font);
        painter->setPen(color);
        const int height = lineHeight(font);
        for (const QString& line : lines) {
            painter->drawText(QRect(x, y, width, height), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += height;
        }
    };
    drawLines(rowLayout.nameLines, textStyleFont(TextStyle::headline), theme.textPrimary.resolved());
    y += kLineSpacing;
    drawLines(rowLayout.contentLines, monospaced(TextStyle::caption), secondary);
    y += kLineSpacing;

    painter->setFont(textStyleFont(TextStyle::caption));
    // These boxes already hold their place in the row, so they are moved by the row's corner only
    // and y plays no part.
    for (const PlacedLabel& placed : rowLayout.meta) {
        const QColor ink = metaInk(placed.label, theme, card);
        const QRect glyph = placed.glyph.translated(rect.topLeft());
        painter->drawPixmap(glyph, SymbolImage::tinted(placed.label.symbol, glyph.size(), ink, dpr));
        painter->setPen(ink);
        painter->drawText(placed.text.translated(rect.topLeft()), Qt::AlignLeft | Qt::AlignVCenter, placed.label.text);
    }
    // Steps y over the meta line just drawn, to where the tag strip begins.
    y += lineHeight(textStyleFont(TextStyle::caption));

    // The tags, one chip each, on as many lines as they need.
    if (!rowLayout.chips.empty()) {
        y += kLineSpacing;
        QColor fill = theme.accent.resolved();
        fill.setAlphaF(theme.isGlass ? 0.24f : 0.2f);
        painter->setFont(textStyleFont(TextStyle::caption2));
        for (const Chip& chip : rowLayout.chips) {
            const QRect area = chip.rect.translated(x, y);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(QRectF(area), 4, 4);
            painter->setPen(theme.textPrimary.resolved());
            painter->drawText(area, Qt::AlignCenter, chip.text);
        }
    }
    painter->restore();
}
