/*
 * Paints topic rows and reserves their height. A row without title HTML is left to the standard
 * delegate; for the others the style draws the row's background, and the title and snippet are
 * laid out as two rich text documents on top. paint and sizeHint work from the same padding, gap
 * and line count, so a change to the drawing has to be matched in the height.
 */
#include "Lanternpage/Views/HelpTopicRowDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace lanternpage {

namespace {

constexpr int kPadding = 4;
constexpr int kLineGap = 2;
constexpr int kSnippetLines = 2;

void layoutDocument(QTextDocument& document, const QString& html, const QFont& font, const QColor& color, qreal width)
{
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    // The style sheet is applied while HTML is parsed, so it has to be set before setHtml. The
    // body element gives it something to colour.
    document.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(color.name()));
    document.setHtml(QStringLiteral("<body>") + html + QStringLiteral("</body>"));
    document.setTextWidth(width);
}

// Keeps the document's first `lines` lines, ending the last in an ellipsis where text was cut.
void elideToLines(QTextDocument& document, int lines, const QColor& color)
{
    const auto lineCount = [&document] {
        document.documentLayout(); // lays the text out
        int count = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            count += block.layout()->lineCount();
        return count;
    };
    if (lineCount() <= lines)
        return;
    const QTextBlock first = document.begin();
    if (first.layout()->lineCount() < lines)
        return; // a document of several blocks is not a hit line
    // With `lines` 2 this is the line at index 1. If it starts at 40 and holds 35 characters,
    // everything from position 75 of the block on is removed.
    const QTextLine last = first.layout()->lineAt(lines - 1);
    QTextCursor cursor(&document);
    cursor.setPosition(first.position() + last.textStart() + last.textLength());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextCharFormat plain;
    plain.setForeground(color);
    // Words go from the end until the ellipsis fits on the last line.
    do {
        // Spaces at the end go first, so that the ellipsis follows the last word directly.
        cursor.movePosition(QTextCursor::End);
        while (cursor.position() > first.position() && document.characterAt(cursor.position() - 1).isSpace())
            cursor.deletePreviousChar();
        cursor.insertText(QString(QChar(0x2026)), plain);
        if (lineCount() <= lines)
            return;
        // The ellipsis made the text wrap once more, so it is taken out together with the word
        // before it: "one two three…" becomes "one two…" on the next pass. The loop ends at the
        // latest when no text is left.
        cursor.deletePreviousChar();
        cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } while (cursor.position() > first.position());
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
    // With the text emptied, the style draws the background and selection without the plain title,
    // which would otherwise lie under the marked one.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QColor text = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(0, kPadding, 0, -kPadding);

    // The translations below must not carry over to the next row, so the painter's state is
    // restored at the end.
    painter->save();
    painter->translate(area.topLeft());
    QTextDocument title;
    layoutDocument(title, titleHtml, opt.font, text, area.width());
    title.drawContents(painter);
    const QString snippetHtml = index.data(snippetHtmlRole).toString();
    if (!snippetHtml.isEmpty()) {
        // The origin moves below the title, so the snippet is drawn from 0, 0 as well.
        painter->translate(0, title.size().height() + kLineGap);
        QColor secondary = text;
        secondary.setAlphaF(selected ? 0.85 : 0.6);
        QTextDocument snippet;
        layoutDocument(snippet, snippetHtml, opt.font, secondary, area.width());
        // Cut before drawing, so the height used for the clip below is that of the shortened text.
        elideToLines(snippet, kSnippetLines, secondary);
        snippet.drawContents(painter, QRectF(0, 0, area.width(), snippet.size().height()));
    }
    painter->restore();
}

QSize HelpTopicRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.data(titleHtmlRole).toString().isEmpty())
        return size;
    const QFontMetrics metrics(option.font);
    // With a line spacing of 16, a title alone needs 16 + 8 = 24. A snippet adds 2 + 32, which
    // makes 58, and two lines are reserved even if it fills only one.
    int height = metrics.lineSpacing() + 2 * kPadding;
    if (!index.data(snippetHtmlRole).toString().isEmpty())
        height += kLineGap + kSnippetLines * metrics.lineSpacing();
    // The standard height stays the minimum.
    return {size.width(), std::max(size.height(), height)};
}

} // namespace lanternpage
