#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Measuring text into the lines a view draws, so that drawing needs no text layout.
namespace TextLines {

// The text wrapped at word boundaries (and its own line breaks) to `width`, at most `maxLines`
// lines; when text is left over, the last line ends in "…".
QStringList wrapped(const QString& text, const QFont& font, qreal width, int maxLines);

// One line cut to `width` with "…" where `mode` says (tail, middle); line breaks read as spaces.
QString elided(const QString& text, const QFont& font, qreal width, Qt::TextElideMode mode = Qt::ElideRight);

// Height of one line, and the advance of a one-line text.
qreal lineHeight(const QFont& font);
qreal width(const QString& text, const QFont& font);

} // namespace TextLines
