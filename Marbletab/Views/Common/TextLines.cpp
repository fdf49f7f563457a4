/*
 * Turns text into strings ready to draw and measures them, all from a given font. wrapped() lets a
 * text layout find the line breaks and copies each line out as a plain string, while elided()
 * makes a single line from font metrics alone. Heights and widths are rounded up to whole pixels.
 */
#include "Marbletab/Views/Common/TextLines.h"

#include "Marbletab/Utilities/TextUtilities.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace TextLines {

namespace {

const QString ellipsis = QStringLiteral("…");

// Line breaks of every kind become the layout's forced break; "\r\n" counts once.
QString withLineSeparators(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Skipping the "\r" leaves the "\n" after it to give the one separator.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        result.append(isNewline(c) ? QChar(QChar::LineSeparator) : c);
    }
    return result;
}

} // namespace

QStringList wrapped(const QString& text, const QFont& font, qreal width, int maxLines)
{
    // The text comes back whole as the one entry, so a limit of 0 does not give an empty list.
    if (text.isEmpty() || maxLines < 1)
        return {text};
    const QString prepared = withLineSeparators(text);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    QStringList lines;
    bool leftOver = false;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // One line past the limit is created just to learn that text remains: with a limit of 2,
        // the third line sets leftOver and is not stored.
        if (lines.size() == maxLines) {
            leftOver = true;
            break;
        }
        line.setLineWidth(std::max<qreal>(width, 1));
        QString piece = prepared.mid(line.textStart(), line.textLength());
        // The layout counts trailing spaces and the separator as part of the line. Without them an
        // ellipsis follows the last word directly, and a blank line becomes an empty string that
        // still counts.
        while (!piece.isEmpty() && (piece.back() == QChar(QChar::LineSeparator) || piece.back().isSpace()))
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();

    if (leftOver && !lines.isEmpty()) {
        QString& last = lines.last();
        const QFontMetricsF metrics(font);
        // If the line with one "…" is too wide, the text with two surely is, so elidedText() has
        // to cut it and puts its own "…" at the end.
        last = metrics.horizontalAdvance(last + ellipsis) <= width
                   ? last + ellipsis
                   : metrics.elidedText(last + ellipsis + ellipsis, Qt::ElideRight, width);
    }
    return lines;
}

QString elided(const QString& text, const QFont& font, qreal width, Qt::TextElideMode mode)
{
    QString oneLine = text;
    for (QChar& c : oneLine)
        if (isNewline(c) || c == u'\t')
            c = u' ';
    return QFontMetricsF(font).elidedText(oneLine, mode, std::max<qreal>(width, 0));
}

qreal lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

qreal width(const QString& text, const QFont& font)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

} // namespace TextLines
