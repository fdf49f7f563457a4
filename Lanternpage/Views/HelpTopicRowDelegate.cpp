#include "Lanternpage/Views/HelpTopicRowDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace lanternpage {

namespace {

constexpr int kPadding = 4;
constexpr int kLineGap = 2;
constexpr int kSnippetLines = 2;

// The snippet's font: a caption, a little smaller than the row's.
QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

void layoutDocument(QTextDocument& document, const QString& html, const QFont& font, const QColor& color, qreal width)
{
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(color.name()));
    document.setHtml(QStringLiteral("<body>") + html + QStringLiteral("</body>"));
    document.setTextWidth(width);
}

} // namespace

void HelpTopicRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString titleHtml = index.data(titleHtmlRole).toString();
    if (titleHtml.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QColor text = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(0, kPadding, 0, -kPadding);

    painter->save();
    painter->translate(area.topLeft());
    QTextDocument title;
    layoutDocument(title, titleHtml, opt.font, text, area.width());
    title.drawContents(painter);
    const QString snippetHtml = index.data(snippetHtmlRole).toString();
    if (!snippetHtml.isEmpty()) {
        painter->translate(0, title.size().height() + kLineGap);
        QColor secondary = text;
        secondary.setAlphaF(selected ? 0.85 : 0.6);
        QTextDocument snippet;
        layoutDocument(snippet, snippetHtml, captionFont(opt.font), secondary, area.width());
        // Two lines at most; the cut is at the end of the second.
        const QFontMetricsF metrics(captionFont(opt.font));
        const qreal height = std::min(snippet.size().height(), kSnippetLines * metrics.lineSpacing());
        snippet.drawContents(painter, QRectF(0, 0, area.width(), height));
    }
    painter->restore();
}

QSize HelpTopicRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.data(titleHtmlRole).toString().isEmpty())
        return size;
    const QFontMetrics metrics(option.font);
    int height = metrics.lineSpacing() + 2 * kPadding;
    if (!index.data(snippetHtmlRole).toString().isEmpty())
        height += kLineGap + kSnippetLines * QFontMetrics(captionFont(option.font)).lineSpacing();
    return {size.width(), std::max(size.height(), height)};
}

} // namespace lanternpage
