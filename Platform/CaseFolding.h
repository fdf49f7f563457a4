#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// How every search of the program ignores letter case: Unicode simple case folding, one code
// point at a time and without regard to the locale, which is what Qt::CaseInsensitive compares.
// "ẞ" finds "ß" but "ss" does not; "İ" and "ı" stay apart from "i"; accents and composed and
// decomposed forms are not alike; full-width letters fold to full-width ones. The store's search
// index keeps its texts folded this way, so a change here means indexing every store again.
inline char32_t foldedCodePoint(char32_t c)
{
    return QChar::toCaseFolded(c);
}

// One UTF-16 unit folded as foldedCodePoint() folds it, the ASCII letters inline. A surrogate stays
// itself, so this folds a text without pairs exactly.
inline char16_t foldedUnit(char16_t unit)
{
    if (unit < 0x80)
        return unsigned(unit - u'A') < 26u ? char16_t(unit + 32) : unit;
    return char16_t(foldedCodePoint(unit));
}

// The text folded code point by code point; an unpaired surrogate stays itself. Folding keeps
// every character apart, so the folds of two pieces joined are the fold of the joined text, and
// keeps it where it was: a code point folds to one of the same UTF-16 length, so a place in the
// fold is the same place in the text.
QString caseFolded(QStringView text);

// Whether `haystack` holds `needle` once both are folded: exactly
// caseFolded(haystack).contains(caseFolded(needle)) and QStringView::contains(needle,
// Qt::CaseInsensitive), without making either fold. Every text holds an empty needle; the searches
// that want it to match nothing say so.
bool containsIgnoringCase(QStringView haystack, QStringView needle);

// containsIgnoringCase() for an ASCII needle (in lower case) over a text in UTF-8, read where it
// lies: nullopt when the text does not hold the needle but has characters outside ASCII, some of
// which fold to ASCII letters (KELVIN SIGN to "k").
std::optional<bool> containsAsciiIgnoringCase(QByteArrayView utf8, QByteArrayView loweredNeedle);

} // namespace platform
