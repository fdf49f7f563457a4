#pragma once

#include <QString>

namespace lanternpage {

// Markdown turned into text to read without its markup (the search hits' excerpts): markers gone,
// lists, tables and code kept readable. Pure functions.
namespace HelpBodyText {

// Line by line: fences dropped and their code kept verbatim, headings and quotes without their
// marks, bullets as "•\t", numbered items as "N.\t", table rows as their cells a tab apart (the
// delimiter row dropped), comment openers dropped.
QString readablePlainText(const QString& markdown);

// Inline links and images become their text; every "*", "`" and "~" is removed.
QString stripInlineMarkers(const QString& text);

} // namespace HelpBodyText

} // namespace lanternpage
