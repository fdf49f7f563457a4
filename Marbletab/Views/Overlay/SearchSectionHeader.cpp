/*
 * Paints a section header straight onto a given painter, with no widget of its own, laying out
 * symbol, title and count from left to right and shortening only the title when room runs out.
 */
#include "Marbletab/Views/Overlay/SearchSectionHeader.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"

#include <QCoreApplication>
#include <QPainter>

namespace {
constexpr int kLeading = 6;
constexpr int kTrailing = 6;
constexpr int kTop = 8;
constexpr int kBottom = 2;
constexpr int kSpacing = 5;
} // namespace

QFont SearchSectionHeader::font()
{
    QFont font = textStyleFont(TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

int SearchSectionHeader::height()
{
    // Depends on the font alone, so it is static and the same for every section.
    return kTop + QFontMetrics(font()).height() + kBottom;
}

void SearchSectionHeader::paint(QPainter& painter, const QRect& rect, const Theme& theme) const
{
    const QRect content = rect.adjusted(kLeading, kTop, -kTrailing, -kBottom);
    const QFont textFont = font();
    const QFontMetrics metrics(textFont);
    const QColor ink = theme.textSecondary.resolved();

    const int side = qMax(8, QFontMetrics(textStyleFont(TextStyle::caption2)).ascent());
    const QRect symbolRect(content.left(), content.center().y() - side / 2, side, side);
    // The painter is the caller's, so its font, pen and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(symbolRect, SymbolImage::tinted(icon, QSize(side, side), ink));

    const QString countText = QCoreApplication::translate("Overlay", "%1").arg(count);
    const int countWidth = metrics.horizontalAdvance(countText);
    const int titleLeft = symbolRect.right() + 1 + kSpacing;
    // The count's room is set aside first. QRect::right() is the last pixel inside, hence the + 1:
    // with right 199, titleLeft 30 and a count 12 wide, the title gets 200 - 30 - 5 - 12 = 153.
    const int titleRoom = qMax(0, content.right() + 1 - titleLeft - kSpacing - countWidth);
    const QString shownTitle = metrics.elidedText(title, Qt::ElideRight, titleRoom);
    // Measured after cutting, so the count follows the title as shown.
    const int titleWidth = metrics.horizontalAdvance(shownTitle);

    painter.setFont(textFont);
    painter.setPen(ink);
    painter.drawText(QRect(titleLeft, content.top(), titleWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shownTitle);
    QColor faint = ink;
    faint.setAlphaF(faint.alphaF() * 0.6);
    painter.setPen(faint);
    painter.drawText(QRect(titleLeft + titleWidth + kSpacing, content.top(), countWidth, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, countText);
    painter.restore();
}
