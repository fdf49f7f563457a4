/*
 * Reads Markdown line by line and gives back plain blocks of text, without building a document
 * tree. readableBlocks() classifies each line and drives a BlockReader, which gathers the lines of
 * a paragraph, list item or quote until finish() closes them. Text and headings lose their inline
 * marks when a block is stored, while code lines are kept as they are. sentences() cuts a finished
 * block further.
 */
#include "Lanternpage/Search/HelpBodyText.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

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

// The length of a list item's marker with its blank ("- ", "12. "), else 0.
qsizetype listMarkerLength(const QString& line)
{
    if (line.size() >= 2 && QStringLiteral("-*+").contains(line[0]) && line[1] == QLatin1Char(' '))
        return 2;
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    // "12. Save" has its dot at 2 and gives 4, the place where "Save" starts. "3.5 mm" has no
    // blank after the dot and is no list item.
    if (dot <= 0 || dot + 1 >= line.size() || line[dot + 1] != QLatin1Char(' '))
        return 0;
    for (qsizetype i = 0; i < dot; ++i) {
        if (!line[i].isDigit())
            return 0;
    }
    return dot + 2;
}

// A table's delimiter row ("|---|:--:|"): nothing to read.
bool isTableDelimiter(const QString& trimmed)
{
    // Anchored at both ends, and each cell needs a dash, so "| --- | a |" still counts as a row to
    // read.
    static const QRegularExpression delimiter(QStringLiteral(R"(^\|?(\s*:?-+:?\s*\|)*\s*:?-+:?\s*\|?$)"));
    return delimiter.match(trimmed).hasMatch();
}

// A table row read as one line: its cells without the pipes, " — " apart.
QString tableRow(const QString& trimmed)
{
    // "| a | b |" splits into "", " a ", " b ", "" and reads "a — b". Only one blank cell goes at
    // each end, so an empty cell in the middle keeps its place.
    QStringList cells = trimmed.split(QLatin1Char('|'));
    if (!cells.isEmpty() && trimBlanks(cells.first()).isEmpty())
        cells.removeFirst();
    if (!cells.isEmpty() && trimBlanks(cells.last()).isEmpty())
        cells.removeLast();
    for (QString& cell : cells)
        cell = trimBlanks(cell);
    return cells.join(QStringLiteral(" \u2014 "));
}

QString readable(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Marks go before white space is collapsed, because removing one can leave two blanks side by
    // side: "a * b" becomes "a  b" and then "a b".
    return stripInlineMarkers(text).replace(whiteSpace, QStringLiteral(" ")).trimmed();
}

// Collects the lines of the block being read and hands finished blocks on.
class BlockReader {
public:
    QList<Block> blocks;

    void add(Block::Kind kind, const QString& text)
    {
        // Closes the paragraph still being gathered, which must land in blocks before this one to
        // keep page order.
        finish();
        const QString line = kind == Block::Kind::code ? text : readable(text);
        // The trimmed copy serves only for the test: blank code lines are dropped, others keep
        // their indentation.
        if (!line.trimmed().isEmpty())
            blocks.append({kind, line});
    }
    void start(const QString& firstLine, bool quote)
    {
        finish();
        lines_ = {firstLine};
        quote_ = quote;
    }
    // A line that carries on the block being read, or starts a paragraph.
    void carryOn(const QString& line, bool quote)
    {
        // A change between quoted and unquoted lines ends the block, so a paragraph directly
        // followed by "> x" gives two blocks.
        if (lines_.isEmpty() || quote != quote_)
            start(line, quote);
        else
            lines_.append(line);
    }
    void finish()
    {
        // With nothing gathered this does nothing, so callers may finish at any boundary without
        // checking first.
        if (lines_.isEmpty())
            return;
        const QString text = readable(lines_.join(QLatin1Char(' ')));
        lines_.clear();
        if (!text.isEmpty())
            blocks.append({Block::Kind::text, text});
    }

private:
    QStringList lines_;
    bool quote_ = false;
};

} // namespace

QString stripInlineMarkers(const QString& text)
{
    // "[Save](save.md)" and "![Save](save.png)" both become "Save".
    static const QRegularExpression link(QStringLiteral(R"(!?\[([^\]]*)\]\([^)]*\))"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression marks(QStringLiteral("[*`~]"));
    QString result = text;
    result.replace(link, QStringLiteral("\\1"));
    result.remove(marks);
    return result;
}

QList<Block> readableBlocks(const QString& markdown)
{
    BlockReader reader;
    bool inFence = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        const QString trimmed = trimBlanks(line);
        // Tested before everything else, so that inside a fence a line such as "# x" or "- x"
        // stays code.
        if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) {
            reader.finish();
            inFence = !inFence;
        } else if (inFence) {
            reader.add(Block::Kind::code, line);
        } else if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("<!--"))) {
            reader.finish();
        } else if (trimmed.startsWith(QLatin1Char('#'))) {
            // "## Setup" counts 2 marks and passes on " Setup"; readable() trims the blank.
            qsizetype marks = 0;
            while (marks < trimmed.size() && trimmed[marks] == QLatin1Char('#'))
                ++marks;
            reader.add(Block::Kind::heading, trimmed.mid(marks));
        } else if (trimmed.startsWith(QLatin1Char('|'))) {
            if (isTableDelimiter(trimmed))
                reader.finish();
            else
                reader.add(Block::Kind::text, tableRow(trimmed));
        } else if (trimmed.startsWith(QLatin1Char('>'))) {
            reader.carryOn(trimmed.mid(1), true);
        } else if (const qsizetype marker = listMarkerLength(trimmed); marker > 0) {
            // Each marker opens a new block. Unmarked lines after it join the item, since they too
            // arrive with quote false.
            reader.start(trimmed.mid(marker), false);
        } else {
            reader.carryOn(trimmed, false);
        }
    }
    // The last paragraph has no following line to close it and would be lost without this call.
    reader.finish();
    return reader.blocks;
}

QStringList sentences(const Block& block)
{
    if (block.kind != Block::Kind::text)
        return {block.text};
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, block.text);
    qsizetype start = 0;
    // The finder starts at 0, so the first boundary it reports ends the first sentence. The end of
    // the text is a boundary as well, so a last sentence without a full stop is kept; after it the
    // result is -1 and the loop ends.
    while (finder.toNextBoundary() > 0) {
        const QString sentence = block.text.mid(start, finder.position() - start).trimmed();
        if (!sentence.isEmpty())
            result.append(sentence);
        start = finder.position();
    }
    return result;
}

} // namespace lanternpage::HelpBodyText
