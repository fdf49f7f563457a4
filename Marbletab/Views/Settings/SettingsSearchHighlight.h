#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <utility>

// How a search hit's title marks the query: every occurrence, left to right, found ignoring case
// and accents.
namespace SettingsSearchHighlight {

// The (start, length) ranges of `text` to mark for the query (trimmed); none for a blank query.
QList<std::pair<qsizetype, qsizetype>> ranges(const QString& query, const QString& text);
// The text as rich text, each range bold on the accent colour at 25 % opacity.
QString html(const QString& query, const QString& text, const QColor& accent);

} // namespace SettingsSearchHighlight
