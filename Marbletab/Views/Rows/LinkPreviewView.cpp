/*
 * Builds the measured card for a web address and opens such addresses on request. loadMetadata()
 * asks the manager for the page's details and hands them to a callback; setResult() stores an
 * answer and ends the loading state. From that state face() picks one of three appearances, and
 * layout() turns the choice into positioned elements without painting anything. Opening is
 * separate: open() parses the text, checks it with isOpenable() and only then calls the opener it
 * was given.
 */
#include "Marbletab/Views/Rows/LinkPreviewView.h"

#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Views/Common/TextLines.h"
#include "Marbletab/Views/Common/TextStyle.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include <algorithm>

using Part = RowLayout::Part;

namespace {

constexpr qreal kRadius = 8;
constexpr qreal kStripPadding = 8;
constexpr qreal kCardPadding = 12;
constexpr qreal kSpacing = 8;   // the default spacing between a stack's parts
constexpr qreal kSpinner = 14;  // a regular spinner scaled to 0.7

// Scales the colour's own alpha instead of replacing it: a colour already at 0.5 with a factor of
// 0.12 ends at 0.06.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

RowLayout::Element shape(Part part, const QRectF& rect, const QColor& fill)
{
    RowLayout::Element element;
    element.part = part;
    element.rect = rect;
    element.fill = fill;
    element.radius = kRadius;
    return element;
}

RowLayout::Element symbol(Part part, const QString& name, const QRectF& rect, const QColor& color)
{
    RowLayout::Element element;
    element.part = part;
    element.symbol = name;
    element.rect = rect;
    element.symbolRect = rect;
    element.color = color;
    return element;
}

// The lines are stored as given, so the caller elides or wraps them first and sizes the rect to
// match, as line count times the same font's line height.
RowLayout::Element text(Part part, const QStringList& lines, const QFont& font, const QColor& color,
                        const QRectF& rect)
{
    RowLayout::Element element;
    element.part = part;
    element.lines = lines;
    element.font = font;
    element.lineHeight = TextLines::lineHeight(font);
    element.color = color;
    element.rect = rect;
    return element;
}

} // namespace

LinkPreviewView::LinkPreviewView(QString url)
    : url_(std::move(url))
{
}

// Loading wins over stored metadata. Face::preview is returned only when metadata_ is set, and
// layout() relies on that when it dereferences metadata_ without a check.
LinkPreviewView::Face LinkPreviewView::face() const
{
    if (isLoading_)
        return Face::loading;
    return metadata_ ? Face::preview : Face::fallback;
}

// Touches no member of a view, so the callback must itself find where the answer belongs and cope
// with that target having gone. The application object is the context of the queued call, not the
// view.
void LinkPreviewView::loadMetadata(LinkPreviewManager& manager, const QString& url,
                                   std::function<void(std::optional<LinkMetadata>)> apply)
{
    manager.fetchMetadata(url, [apply = std::move(apply)](std::optional<LinkMetadata> metadata) {
        // Always a later step on the main thread, so the answer never lands inside a paint.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [apply, metadata = std::move(metadata)] { apply(metadata); },
            Qt::QueuedConnection);
    });
}

// An absent result also ends loading, and the card then shows the fallback strip with the plain
// address.
void LinkPreviewView::setResult(std::optional<LinkMetadata> metadata)
{
    metadata_ = std::move(metadata);
    isLoading_ = false;
}

QString LinkPreviewView::siteText() const
{
    if (metadata_ && metadata_->siteName)
        return *metadata_->siteName;
    // Text without a scheme, such as "example.com/page", parses as a bare path with no host and so
    // ends up as "Link".
    const QUrl parsed(url_, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.host().isEmpty())
        return parsed.host();
    return QStringLiteral("Link");
}

// Coordinates are relative to the card's own top left corner. The two strip faces return from
// inside the switch; only the preview face goes on below it.
RowLayout LinkPreviewView::layout(qreal width, const Theme& theme, bool dark, const QPalette& palette) const
{
    RowLayout card;
    const QColor link = theme.link.resolved(dark);
    const QFont caption = textStyleFont(TextStyle::caption);
    const qreal captionLine = TextLines::lineHeight(caption);
    const QColor stripFill = palette.color(QPalette::Active, QPalette::Base);

    switch (face()) {
    case Face::loading: {
        const QString label = QStringLiteral("Loading preview...");
        const qreal contentHeight = std::max(kSpinner, captionLine);
        const qreal height = contentHeight + 2 * kStripPadding;
        // The label gets what is left after both paddings, the spinner and the gap: at width 200
        // that is 200 - 16 - 14 - 8 = 162 at most.
        const qreal labelWidth = std::min(TextLines::width(label, caption), width - 2 * kStripPadding - kSpinner - kSpacing);
        // Centres spinner and label as one group. At width 200 a label of 100 makes a group of
        // 122, so x is 39; a label at its limit of 162 gives x = 8, exactly the padding.
        const qreal x = std::max(kStripPadding, (width - (kSpinner + kSpacing + labelWidth)) / 2);
        card.elements.append(shape(Part::linkCard, QRectF(0, 0, width, height), stripFill));
        card.elements.append(symbol(Part::cardSpinner, QString(),
                                    QRectF(x, kStripPadding + (contentHeight - kSpinner) / 2, kSpinner, kSpinner),
                                    secondaryTextColor(palette)));
        card.elements.append(text(Part::cardText, {TextLines::elided(label, caption, labelWidth)}, caption,
                                  secondaryTextColor(palette),
                                  QRectF(x + kSpinner + kSpacing, kStripPadding + (contentHeight - captionLine) / 2,
                                         labelWidth, captionLine)));
        card.size = QSizeF(width, height);
        return card;
    }
    case Face::fallback: {
        const qreal glyph = symbolSize(textStyleFont(TextStyle::body));
        const qreal contentHeight = std::max(glyph, captionLine);
        const qreal height = contentHeight + 2 * kStripPadding;
        const qreal textX = kStripPadding + glyph + kSpacing;
        // Clamped at zero so that a very narrow row does not produce a rect of negative width.
        const qreal textWidth = std::max<qreal>(0, width - textX - kStripPadding);
        card.elements.append(shape(Part::linkCard, QRectF(0, 0, width, height), stripFill));
        card.elements.append(symbol(Part::cardSymbol, QStringLiteral("link"),
                                    QRectF(kStripPadding, kStripPadding + (contentHeight - glyph) / 2, glyph, glyph), link));
        card.elements.append(text(Part::cardText, {TextLines::elided(url_, caption, textWidth)}, caption,
                                  primaryTextColor(palette),
                                  QRectF(textX, kStripPadding + (contentHeight - captionLine) / 2, textWidth, captionLine)));
        card.size = QSizeF(width, height);
        return card;
    }
    case Face::preview: break;
    }

    const qreal inner = std::max<qreal>(0, width - 2 * kCardPadding);
    const qreal glyph = symbolSize(textStyleFont(TextStyle::body));
    const qreal buttonGlyph = symbolSize(caption);
    // The header is as tall as its tallest part, and each part is centred in it by half of the
    // height it leaves over.
    const qreal headerHeight = std::max({glyph, captionLine, buttonGlyph});
    qreal y = kCardPadding;

    // The rect stays empty for now because the card's height depends on how many title and
    // description lines follow.
    RowLayout::Element background = shape(Part::linkCard, {}, withAlpha(link, 0.12));
    background.fillEnd = withAlpha(link, 0.05);
    background.stroke = withAlpha(link, 0.32);
    background.strokeWidth = 1;
    card.elements.append(background);

    card.elements.append(symbol(Part::cardSymbol, QStringLiteral("link.circle.fill"),
                                QRectF(kCardPadding, y + (headerHeight - glyph) / 2, glyph, glyph), link));
    const qreal siteX = kCardPadding + glyph + kSpacing;
    // Reserves room for both symbols and a gap beside each. With inner 276, a glyph of 16 and a
    // button of 12, the site gets 232 and ends at 268, 8 before the button at 276.
    const qreal siteWidth = std::max<qreal>(0, inner - glyph - kSpacing - buttonGlyph - kSpacing);
    card.elements.append(text(Part::cardSite, {TextLines::elided(siteText(), caption, siteWidth)}, caption,
                              secondaryTextColor(palette),
                              QRectF(siteX, y + (headerHeight - captionLine) / 2, siteWidth, captionLine)));
    RowLayout::Element open = symbol(Part::cardOpenButton, QStringLiteral("arrow.up.right.square"),
                                     QRectF(kCardPadding + inner - buttonGlyph, y + (headerHeight - buttonGlyph) / 2,
                                            buttonGlyph, buttonGlyph),
                                     primaryTextColor(palette));
    // The preview face shows the site name instead of the address, so the tooltip carries the full
    // text.
    open.toolTip = url_;
    card.elements.append(open);
    y += headerHeight;

    if (metadata_->title) {
        QFont titleFont = textStyleFont(TextStyle::subheadline);
        titleFont.setBold(true);
        const QStringList lines = TextLines::wrapped(*metadata_->title, titleFont, inner, 2);
        const qreal height = lines.size() * TextLines::lineHeight(titleFont);
        // The gap is added only together with a part that exists, so a missing title or
        // description leaves no empty space. The height follows the lines actually produced, two
        // at most.
        y += kSpacing;
        card.elements.append(text(Part::cardTitle, lines, titleFont, primaryTextColor(palette),
                                  QRectF(kCardPadding, y, inner, height)));
        y += height;
    }
    if (metadata_->description) {
        const QStringList lines = TextLines::wrapped(*metadata_->description, caption, inner, 2);
        const qreal height = lines.size() * captionLine;
        y += kSpacing;
        card.elements.append(text(Part::cardDescription, lines, caption, secondaryTextColor(palette),
                                  QRectF(kCardPadding, y, inner, height)));
        y += height;
    }
    y += kCardPadding;
    // Completes the background now that the height is known. It must still be the first element,
    // and the stored copy has to be changed because the local one was copied on append.
    card.elements.first().rect = QRectF(0, 0, width, y);
    card.size = QSizeF(width, y);
    return card;
}

LinkPreviewView::Opener LinkPreviewView::liveOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool LinkPreviewView::isOpenable(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Returns false without calling anything when the address is refused or the opener is empty;
// otherwise the result is the opener's own answer.
bool LinkPreviewView::open(const QString& url, const Opener& opener)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isOpenable(parsed) || !opener)
        return false;
    return opener(parsed);
}
