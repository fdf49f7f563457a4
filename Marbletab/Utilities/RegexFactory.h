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
