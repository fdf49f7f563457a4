/*
 * Paints and sizes simple list rows: a rounded background for selection or hover, an optional
 * number badge, and the item's preview text. Everything is read from the index on each call, so
 * the delegate keeps no state. sizeHint and paint share the line count, the padding and the body
 * font; a change to one of these must reach both, or the text no longer fits the row's height.
 */
#include "Marbletab/Views/PlainTextRowDelegate.h"

#include "Marbletab/Views/OverlayListModel.h"
#include "Marbletab/Views/TextStyle.h"
#include "Marbletab/Views/ThemedContainer.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int kBadgeSide = 18;

int lineCount(PanelDensity density)
{
    return density == PanelDensity::full ? 2 : 1;
}

// The return after the switch covers a value outside the three cases.
int verticalPadding(PanelDensity density)
{
    switch (density) {
    case PanelDensity::full: return 8;
    case PanelDensity::compact: return 6;
    case PanelDensity::list: return 4;
    }
    return 8;
}

} // namespace

// With a line spacing of 16, a full row is 2 * 8 + 2 * 16 = 48 high, a compact one 2 * 6 + 16 = 28
// and a list one 2 * 4 + 16 = 24.
QSize PlainTextRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto inputs = index.data(OverlayListModel::RowInputsRole).value<OverlayRowInputs>();
    const QFontMetrics metrics(textStyleFont(TextStyle::body));
    const int lines = lineCount(inputs.density);
    return {option.rect.width(), 2 * verticalPadding(inputs.density) + lines * metrics.lineSpacing()};
}

void PlainTextRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const OverlayListModel::ItemPtr& item = OverlayListModel::item(index);
    if (!item)
        return;
    const auto inputs = index.data(OverlayListModel::RowInputsRole).value<OverlayRowInputs>();
    const Theme& theme = ThemedContainer::theme(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath background;
    background.addRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // Selection wins over hover: a selected row under the mouse gets the accent fill only.
    if (inputs.isSelected) {
        QColor fill = theme.accent.resolved();
        fill.setAlphaF(theme.isGlass ? 0.22 : 0.16);
        painter->fillPath(background, fill);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor fill = theme.textSecondary.resolved();
        fill.setAlphaF(0.08);
        painter->fillPath(background, fill);
    }

    const int padding = verticalPadding(inputs.density);
    QRect text = option.rect.adjusted(10, padding, -10, -padding);
    if (inputs.showRowNumber) {
        // Centred on the first text line, not on the row: with a font height of 16 the badge
        // starts (16 - 18) / 2 = -1, one pixel above the text.
        const QRect badge(text.left(), text.top() + (QFontMetrics(textStyleFont(TextStyle::body)).height() - kBadgeSide) / 2,
                          kBadgeSide, kBadgeSide);
        if (inputs.badgeStyle == RowNumberBadgeStyle::chip) {
            QPainterPath chip;
            chip.addRoundedRect(QRectF(badge), 4, 4);
            painter->fillPath(chip, theme.accent.resolved());
            painter->setPen(Qt::white);
        } else {
            painter->setPen(theme.accent.resolved());
        }
        QFont digit = textStyleFont(TextStyle::caption);
        digit.setWeight(QFont::DemiBold);
        painter->setFont(digit);
        painter->drawText(badge, Qt::AlignCenter, QString::number(inputs.rowNumber));
        // QRect::right() is the last pixel inside: a badge from 10 to 27 puts the text at 35.
        text.setLeft(badge.right() + 8);
    }

    const QFont font = textStyleFont(TextStyle::body);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(theme.textPrimary.resolved());
    // Lay out at most `lines` lines; the last one is cut at its end.
    const QString preview = item->previewText().simplified();
    QTextLayout layout(preview, font);
    layout.beginLayout();
    const int lines = lineCount(inputs.density);
    int y = text.top();
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(text.width());
        // The last line takes all the remaining text, not just what the layout fitted on it, so
        // that elidedText can tell that something is cut. With one line per row this happens on
        // the first pass.
        if (n == lines - 1) {
            const QString rest = preview.mid(line.textStart());
            painter->drawText(QPoint(text.left(), y + metrics.ascent()),
                              metrics.elidedText(rest, Qt::ElideRight, text.width()));
            break;
        }
        // drawText with a point places the baseline there, hence the ascent added to the line's
        // top.
        painter->drawText(QPoint(text.left(), y + metrics.ascent()), preview.mid(line.textStart(), line.textLength()));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    painter->restore();
}
