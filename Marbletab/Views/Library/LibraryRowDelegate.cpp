/*
 * Draws list rows without child widgets and finds out which painted button the mouse is on.
 * Sizing, painting, clicks and tooltips each fetch the row's values from the model by row number.
 * Painting and both hit tests take the button frames from `buttonRect`, so what is drawn and what
 * reacts stay together. A row with `activeLines` set belongs to a widget: it gets its height and
 * background here, and its clicks are not treated as button clicks.
 */
#include "Marbletab/Views/Library/LibraryRowDelegate.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/PlainToolTip.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Library/LibraryRowModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

constexpr int kIconWidth = 22;
constexpr int kButtonSide = 22;
constexpr int kSpacing = 10;

} // namespace

LibraryRowDelegate::LibraryRowDelegate(const LibraryRowModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
{
}

int LibraryRowDelegate::lineHeight()
{
    // A line has room for a button plus 4 pixels even when the font is small: a font 16 high gives
    // max(26, 22) = 26, one 24 high gives 30.
    return qMax(kButtonSide + 4, QFontMetrics(textStyleFont(TextStyle::body)).height() + 6);
}

int LibraryRowDelegate::rowHeight(int lines)
{
    // Lines are 8 apart, with the padding above and below: with lines of 26, one line makes 34 and
    // three make 8 + 78 + 16 = 102.
    return 2 * kVerticalPadding + lines * lineHeight() + (lines - 1) * 8;
}

QRect LibraryRowDelegate::buttonRect(const QRect& row, Button button)
{
    // `QRect::right()` is the last pixel inside, hence the + 1 below. In a row from 0 with width
    // 400, remove covers 370 to 391 and edit 342 to 363, leaving 6 pixels between them.
    const int right = row.right() - kHorizontalPadding - (button == Button::edit ? kButtonSide + 6 : 0);
    return QRect(right - kButtonSide + 1, row.top() + (row.height() - kButtonSide) / 2, kButtonSide, kButtonSide);
}

QSize LibraryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const LibraryRowModel::Row& row = model_.row(index.row());
    int lines = qMax(1, row.activeLines);
    int height = rowHeight(lines);
    // The 7 includes the 1 pixel that `paint` leaves between the two lines. With fonts 16 and 13
    // high this is 8 + 16 + 13 + 7 = 44, more than the 34 of a single line.
    if (!row.subtitle.isEmpty())
        height = qMax(height, 2 * kVerticalPadding + QFontMetrics(textStyleFont(TextStyle::body)).height()
                                  + QFontMetrics(textStyleFont(TextStyle::caption)).height() + 7);
    return QSize(option.rect.width(), height);
}

void LibraryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const LibraryRowModel::Row& row = model_.row(index.row());
    const Theme& theme = ThemedContainer::theme(option.widget);
    const QRect rect = option.rect;
    // Each of the three ways out below has to restore the painter, which the view goes on using
    // for the next rows.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.control.resolved());
    painter->drawRoundedRect(QRectF(rect), 6, 6);
    if (row.activeLines) {
        painter->restore();
        return;
    }

    const qreal dpr = painter->device()->devicePixelRatioF();
    const QColor primary = theme.textPrimary.resolved();
    const QColor secondary = theme.textSecondary.resolved();
    int x = rect.left() + kHorizontalPadding;
    const int iconSide = 16;
    // The + 1 makes up for `center()` rounding down on an even height: in a row 34 high the centre
    // is 16, so the icon covers 9 to 24 with 9 pixels free on both sides.
    painter->drawPixmap(QRect(x + (kIconWidth - iconSide) / 2, rect.center().y() - iconSide / 2 + 1, iconSide, iconSide),
                        SymbolImage::tinted(row.icon, QSize(iconSide, iconSide), row.tint, dpr));
    x += kIconWidth + kSpacing;
    int right = rect.right() - kHorizontalPadding;
    if (row.hasButtons) {
        for (const Button button : {Button::edit, Button::remove}) {
            const QRect frame = buttonRect(rect, button);
            const QString symbol = button == Button::edit ? QStringLiteral("pencil") : QStringLiteral("trash");
            // Taking 3 pixels off each side of the 22 pixel frame leaves the 16 by 16 the symbol
            // is requested in.
            painter->drawPixmap(frame.adjusted(3, 3, -3, -3), SymbolImage::tinted(symbol, QSize(16, 16), secondary, dpr));
        }
        // Text ends before the edit button, the leftmost one: at 332 in a row 400 wide, instead of
        // 391 without buttons.
        right = buttonRect(rect, Button::edit).left() - kSpacing;
    }

    const QFont body = textStyleFont(TextStyle::body);
    const QFont caption = textStyleFont(TextStyle::caption);
    const QFontMetrics bodyMetrics(body);
    const QFontMetrics captionMetrics(caption);
    // A subtitle takes the place of tag and count, which are not drawn in such a row. The two
    // lines are centred as one block: (44 - 16 - 13 - 1) / 2 = 7 from the top.
    if (!row.subtitle.isEmpty()) {
        const int top = rect.top() + (rect.height() - bodyMetrics.height() - captionMetrics.height() - 1) / 2;
        painter->setFont(body);
        painter->setPen(primary);
        painter->drawText(QRect(x, top, right - x, bodyMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          bodyMetrics.elidedText(row.title, Qt::ElideRight, right - x));
        painter->setFont(caption);
        painter->setPen(secondary);
        painter->drawText(QRect(x, top + bodyMetrics.height() + 1, right - x, captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(row.subtitle, Qt::ElideRight, right - x));
        painter->restore();
        return;
    }

    // The tag and the count keep their room; the title gives way.
    QFont digits = caption;
    digits.setStyleHint(QFont::Monospace);
    // Each width includes the gap that separates the piece from its neighbour. With x = 40, right
    // = 332, a tag of 44 and a count of 20, the title gets 332 - 40 - 54 - 30 = 208; in a very
    // narrow row it gets 0 rather than a negative width.
    const int tagWidth = row.tag.isEmpty() ? 0 : captionMetrics.horizontalAdvance(row.tag) + kSpacing;
    const int countWidth = row.count.isEmpty() ? 0 : QFontMetrics(digits).horizontalAdvance(row.count) + kSpacing;
    const int titleRoom = qMax(0, right - x - tagWidth - countWidth);
    const QString title = bodyMetrics.elidedText(row.title, Qt::ElideRight, titleRoom);
    painter->setFont(body);
    painter->setPen(primary);
    painter->drawText(QRect(x, rect.top(), titleRoom, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // Advances by the width of the text drawn, not by its room, so the tag follows a short title
    // directly: a title of 100 puts the tag at 150 and the count at 204. A title that fills 208
    // puts the count at 312, ending exactly at 332.
    x += bodyMetrics.horizontalAdvance(title) + kSpacing;
    painter->setPen(secondary);
    if (!row.tag.isEmpty()) {
        painter->setFont(caption);
        painter->drawText(QRect(x, rect.top(), tagWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, row.tag);
        x += tagWidth;
    }
    if (!row.count.isEmpty()) {
        painter->setFont(digits);
        painter->drawText(QRect(x, rect.top(), countWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, row.count);
    }
    painter->restore();
}

bool LibraryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.isValid()) {
        const LibraryRowModel::Row& row = model_.row(index.row());
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Acts on the release of the left button. The position and `option.rect` are both in the
        // viewport's coordinates, so they compare directly.
        if (row.hasButtons && !row.activeLines && mouse->button() == Qt::LeftButton) {
            for (const Button button : {Button::edit, Button::remove}) {
                if (buttonRect(option.rect, button).contains(mouse->position().toPoint())) {
                    // `row` refers into the model, and a listener may replace the rows during this
                    // signal, so nothing reads it afterwards.
                    Q_EMIT buttonClicked(index.row(), button);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool LibraryRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const LibraryRowModel::Row& row = model_.row(index.row());
        if (row.hasButtons) {
            for (const Button button : {Button::edit, Button::remove}) {
                if (buttonRect(option.rect, button).contains(event->pos())) {
                    const QString help = button == Button::edit ? row.editHelp : row.deleteHelp;
                    QToolTip::showText(event->globalPos(), plainToolTip(help), view);
                    return true;
                }
            }
        }
    }
    // Away from the buttons the base class shows the model's tooltip, which is the subtitle.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
