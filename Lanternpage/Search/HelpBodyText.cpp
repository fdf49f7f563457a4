#include "Lanternpage/Search/HelpBodyText.h"

#include <QRegularExpression>
#include <QStringList>

namespace lanternpage::HelpBodyText {

namespace {

// Blanks and tabs only: line breaks are handled by the caller.
QString trimBlanks(const QString& line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == QLatin1Char(' ') || line[start] == QLatin1Char('\t')))
        ++start;
    while (end > start && (line[end - 1] == QLatin1Char(' ') || line[end - 1] == QLatin1Char('\t')))
        --end;
    return line.mid(start, end - start);
}

// The "N." of an ordered-list line ("12. text"), else empty.
QString orderedMarker(const QString& line)
{
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot + 1 >= line.size() || line[dot + 1] != QLatin1Char(' '))
        return {};
    for (qsizetype i = 0; i < dot; ++i) {
        if (!line[i].isDigit())
            return {};
    }
    return line.left(dot + 1);
}

// A table's delimiter row ("|---|:--:|"): nothing to read.
bool isTableDelimiter(const QString& trimmed)
{
    static const QRegularExpression delimiter(QStringLiteral(R"(^\|?(\s*:?-+:?\s*\|)*\s*:?-+:?\s*\|?$)"));
    return delimiter.match(trimmed).hasMatch();
}

// A table row's cells, without the pipes between them, one tab apart.
QString tableCells(const QString& trimmed)
{
    QStringList cells = trimmed.split(QLatin1Char('|'));
    if (!cells.isEmpty() && trimBlanks(cells.first()).isEmpty())
        cells.removeFirst();
    if (!cells.isEmpty() && trimBlanks(cells.last()).isEmpty())
        cells.removeLast();
    for (QString& cell : cells)
        cell = stripInlineMarkers(trimBlanks(cell));
    return cells.join(QLatin1Char('\t'));
}

} // namespace

QString stripInlineMarkers(const QString& text)
{
    static const QRegularExpression link(QStringLiteral(R"(!?\[([^\]]*)\]\([^)]*\))"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression marks(QStringLiteral("[*`~]"));
    QString result = text;
    result.replace(link, QStringLiteral("\\1"));
    result.remove(marks);
    return result;
}

QString readablePlainText(const QString& markdown)
{
    QStringList output;
    bool inFence = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        const QString trimmed = trimBlanks(line);
        if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            output << line;
            continue;
        }
        if (trimmed.startsWith(QLatin1String("<!--")))
            continue;
        if (trimmed.isEmpty()) {
            output << QString();
        } else if (trimmed.startsWith(QLatin1Char('#'))) {
            qsizetype marks = 0;
            while (marks < trimmed.size() && trimmed[marks] == QLatin1Char('#'))
                ++marks;
            output << stripInlineMarkers(trimBlanks(trimmed.mid(marks)));
        } else if (trimmed.startsWith(QLatin1Char('>'))) {
            output << stripInlineMarkers(trimBlanks(trimmed.mid(1)));
        } else if (trimmed.size() >= 2 && QStringLiteral("-*+").contains(trimmed[0]) && trimmed[1] == QLatin1Char(' ')) {
            output << QStringLiteral("\u2022\t") + stripInlineMarkers(trimBlanks(trimmed.mid(2)));
        } else if (trimmed.startsWith(QLatin1Char('|'))) {
            if (!isTableDelimiter(trimmed))
                output << tableCells(trimmed);
        } else if (const QString marker = orderedMarker(trimmed); !marker.isEmpty()) {
            output << marker + QLatin1Char('\t') + stripInlineMarkers(trimBlanks(trimmed.mid(marker.size())));
        } else {
            output << stripInlineMarkers(trimmed);
        }
    }
    return output.join(QLatin1Char('\n'));
}

} // namespace lanternpage::HelpBodyText
