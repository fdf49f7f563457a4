#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lanternpage {

// Markdown turned into text to read without its markup (the search hits' lines): the page's
// headings, paragraphs, list items, quotes, table rows and code lines, each on its own. Pure
// functions.
namespace HelpBodyText {

struct Block {
    enum class Kind { heading, text, code };
    Kind kind = Kind::text;
    // Without marks; white space runs as one blank, except in code, which is kept verbatim.
    QString text;
    friend bool operator==(const Block&, const Block&) = default;
};

// The Markdown's blocks in page order. A paragraph, a list item or a quote runs until a blank line
// or the next block's first line; a heading, a table row (its cells " — " apart, the delimiter
// row dropped) and each line of fenced code stand alone. List and quote marks, fences and
// comment openers are dropped.
QList<Block> readableBlocks(const QString& markdown);

// The block's text cut into its sentences; a heading or a code line is one sentence.
QStringList sentences(const Block& block);

// Inline links and images become their text; every "*", "`" and "~" is removed.
QString stripInlineMarkers(const QString& text);

} // namespace HelpBodyText

} // namespace lanternpage
