#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// The whitespace-and-newline set: Zs, U+0009–U+000D, U+0085, U+2028, U+2029. It is exactly
// QChar::isSpace, so QString::trimmed() trims this set too.
inline bool isWhitespaceOrNewline(QChar c) { return c.isSpace(); }

// The newline set: U+000A–U+000D, U+0085, U+2028, U+2029.
inline bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The text without leading and trailing whitespace-and-newline characters, as a view.
QStringView trimmedWhitespace(QStringView text);
// The text without leading and trailing spaces (every Unicode space separator) and tabs; line
// breaks stay.
QString trimmedSpacesAndTabs(QStringView text);

// Words: pieces between whitespace-and-newline characters, empty pieces dropped.
QList<QStringView> splitWords(QStringView text);

// User-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(QStringView text);
// As graphemeCount, but stops counting at `limit` (returns at most `limit`).
qsizetype graphemeCountUpTo(QStringView text, qsizetype limit);
// The first `count` grapheme clusters; the whole text when it has no more than that.
QStringView leftGraphemes(QStringView text, qsizetype count);

// The number of bytes of the text encoded as UTF-8, as QString::toUtf8() writes it (a lone
// surrogate becomes "?"), counted without encoding it.
qsizetype utf8Length(QStringView text);

// The text without the invisible characters that change the order in which the text after them
// is shown (bidirectional embeddings, overrides, isolates and marks, the Arabic letter mark, the
// deprecated shaping and swapping controls U+206A–U+206F) and without control characters other
// than white space: from a web page, "abc<U+202E>fdp.exe" would show as "abcexe.pdf".
QString withoutReorderingControls(QStringView text);

// Canonical equivalence: compares the NFC forms.
QString nfc(const QString& text);
bool nfcEquals(const QString& a, const QString& b);

// Unicode default case mapping, independent of the locale ("ß" upper-cases to "SS").
inline QString upperCased(const QString& text) { return text.toUpper(); }
inline QString lowerCased(const QString& text) { return text.toLower(); }

// Non-localised capitalisation of one word: first character title-cased, the rest lower-cased.
QString capitalizedWord(QStringView word);
// Capitalises every word of the text and keeps the separators where they are.
QString capitalized(QStringView text);
