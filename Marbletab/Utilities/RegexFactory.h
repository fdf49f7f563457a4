#pragma once

#include <QRegularExpression>
#include <QString>

// The one way this program builds a regular expression from a pattern written for the ICU
// dialect: Unicode properties on, and "(*ANY)" so that "$" also matches before one final
// line terminator of any kind and "." matches none of them. Compiled expressions are cached;
// an invalid pattern yields an invalid expression.
QRegularExpression makeRegex(const QString& pattern, bool caseInsensitive = false);

// Whether the expression matches anywhere in the text. An invalid expression, and a search
// that PCRE2 abandons on its match or stack limits (runaway backtracking), count as no match.
bool regexFinds(const QRegularExpression& regex, QStringView text);

// How a search under a step limit ended: `tooSlow` when it gave up.
enum class RegexSearch { found, notFound, tooSlow };

// The steps of backtracking one search of a bounded expression may take. Ordinary patterns take
// tens of them on any text; a pattern that backtracks without end (`^(\w+\s?)*$` on a sentence
// ending in a full stop) reaches the limit within a few microseconds instead of running for
// seconds.
inline constexpr int regexStepLimit = 1000;

// makeRegex() for a pattern that is tried on many texts in turn (a smart list's condition): each
// search gives up after regexStepLimit steps. A limit the pattern sets for itself does not apply.
QRegularExpression makeBoundedRegex(const QString& pattern);

// Searches the text with a bounded expression (or any other). An invalid expression, and a text
// that is not valid UTF-16, find nothing.
RegexSearch regexSearch(const QRegularExpression& regex, QStringView text);
