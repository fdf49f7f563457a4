/*
 * Paints one row per share: symbol, name, bar and percentage. setShares replaces the list and also
 * publishes it as the accessible description, since the painted rows are not widgets a screen
 * reader could visit. sizeHint, trackRect and paintEvent all space rows by the same two constants,
 * so the rows fit the height asked for.
 */
#include "Marbletab/Views/Statistics/TypeDistributionView.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int rowHeight = 20;
constexpr int rowSpacing = 8;
constexpr int iconWidth = 20;
constexpr int nameWidth = 80;
constexpr int percentWidth = 50;
constexpr int gap = 8;
}

TypeDistributionView::TypeDistributionView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TypeDistributionView::setShares(QList<AnalyticsSummary::TypeShare> shares)
{
    // Taken before the move below replaces the old list. The size hint depends on the row count
    // alone, so other changes need no new layout.
    const bool rowsChanged = shares.size() != shares_.size();
    shares_ = std::move(shares);
    if (rowsChanged)
        updateGeometry();
    QStringList lines;
    for (const auto& share : shares_)
        lines << label(share.type) + QLatin1Char(' ') + share.text;
    setAccessibleDescription(lines.join(QStringLiteral(", ")));
    update();
}

void TypeDistributionView::setColors(QHash<ContentType, QColor> typeColors, const QColor& fallback,
                                     const QColor& secondaryText)
{
    typeColors_ = std::move(typeColors);
    fallback_ = fallback;
    secondaryText_ = secondaryText;
    update();
}

QSize TypeDistributionView::sizeHint() const
{
    const int rows = int(shares_.size());
    // Three rows take 3 × 20 + 2 × 8 = 76; the zero case avoids a height of −8.
    return {300, rows == 0 ? 0 : rows * rowHeight + (rows - 1) * rowSpacing};
}

QRectF TypeDistributionView::trackRect(int row) const
{
    // The bar gets what the fixed columns leave: it starts at 116 and ends 58 before the right
    // edge, so it is 126 wide at a width of 300 and empty below 174.
    const int left = iconWidth + gap + nameWidth + gap;
    const int right = width() - percentWidth - gap;
    return QRectF(left, row * (rowHeight + rowSpacing), std::max(0, right - left), rowHeight);
}

QRectF TypeDistributionView::fillRect(int row) const
{
    QRectF fill = trackRect(row);
    // Clamping keeps the fill inside the track; 25 percent of a 126 wide track is 31.5. The row
    // must be a valid index into the shares.
    fill.setWidth(fill.width() * std::clamp(shares_[row].percent, 0.0, 100.0) / 100.0);
    return fill;
}

QColor TypeDistributionView::colorOf(ContentType type) const
{
    return typeColors_.value(type, fallback_);
}

void TypeDistributionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont caption = textStyleFont(TextStyle::caption);
    for (int row = 0; row < shares_.size(); ++row) {
        const auto& share = shares_[row];
        const int top = row * (rowHeight + rowSpacing);
        const QColor color = colorOf(share.type);
        painter.drawPixmap(QRect(2, top + 2, 16, 16),
                           SymbolImage::tinted(contentTypeSymbol(share.type), QSize(16, 16), color,
                                               devicePixelRatioF()));
        // Set again for each row, because the previous one left the caption font and colour in the
        // painter.
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(iconWidth + gap, top, nameWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         label(share.type));

        QPainterPath track;
        track.addRoundedRect(trackRect(row), 4, 4);
        // Track and fill are plain rectangles; the clip rounds them both, even a very narrow fill.
        // Restoring removes the clip, which would otherwise hide the percentage and the next rows.
        painter.save();
        painter.setClipPath(track);
        QColor grey(Qt::gray);
        grey.setAlphaF(0.2f);
        painter.fillRect(trackRect(row), grey);
        painter.fillRect(fillRect(row), color);
        painter.restore();

        painter.setFont(caption);
        painter.setPen(secondaryText_);
        painter.drawText(QRect(width() - percentWidth, top, percentWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         share.text);
    }
}
