/*
 * Folds letter case and searches without regard to it. caseFolded() builds a new string;
 * containsIgnoringCase() folds the needle into a buffer and the haystack unit by unit as it
 * compares, handing needles with surrogates to Qt. containsAsciiIgnoringCase() works on raw UTF-8
 * bytes and may decline to answer, which leaves its caller to decide with a full comparison.
 */
#include "Platform/CaseFolding.h"

#include <QVarLengthArray>

#include <algorithm>

namespace platform {

QString caseFolded(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // The increment consumes the low half, so the loop does not fold it again by itself.
            const char32_t f = foldedCodePoint(QChar::surrogateToUcs4(c, text[++i]));
            folded += QChar(QChar::highSurrogate(f));
            folded += QChar(QChar::lowSurrogate(f));
        } else {
            folded += QChar(foldedUnit(c.unicode()));
        }
    }
    return folded;
}

bool containsIgnoringCase(QStringView haystack, QStringView needle)
{
    const qsizetype length = needle.size();
    if (length == 0)
        return true;
    if (length > haystack.size())
        return false;
    // A pair folds as one code point. Without pairs in the needle, a window holding a surrogate
    // never matches: folding leaves surrogate units surrogates and other units not.
    QVarLengthArray<char16_t, 64> folded(length);
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = needle[i].unicode();
        if (QChar::isSurrogate(unit))
            return haystack.contains(needle, Qt::CaseInsensitive);
        folded[i] = foldedUnit(unit);
    }
    const char16_t* units = haystack.utf16();
    // The last start at which the needle still fits: a haystack of 5 units and a needle of 3 give
    // 2, so units[start + i] stays in range.
    const qsizetype last = haystack.size() - length;
    for (qsizetype start = 0; start <= last; ++start) {
        if (foldedUnit(units[start]) != folded[0])
            continue;
        qsizetype i = 1;
        while (i < length && foldedUnit(units[start + i]) == folded[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

std::optional<bool> containsAsciiIgnoringCase(QByteArrayView utf8, QByteArrayView loweredNeedle)
{
    const auto lowered = [](uchar c) { return c >= 'A' && c <= 'Z' ? uchar(c + ('a' - 'A')) : c; };
    const auto* text = reinterpret_cast<const uchar*>(utf8.data());
    const auto* needle = reinterpret_cast<const uchar*>(loweredNeedle.data());
    const qsizetype length = loweredNeedle.size();
    if (length == 0)
        return true;
    // Bytes of other characters are 0x80 and above: they never match the needle's.
    const uchar first = needle[0];
    // Both cases of the first byte are prepared once for a cheap rejection: k (0x6B) also accepts
    // K (0x4B), while a digit accepts just itself.
    const uchar firstUpper = first >= 'a' && first <= 'z' ? uchar(first - ('a' - 'A')) : first;
    for (qsizetype start = 0; start + length <= utf8.size(); ++start) {
        if (text[start] != first && text[start] != firstUpper)
            continue;
        qsizetype i = 1;
        while (i < length && lowered(text[start + i]) == needle[i])
            ++i;
        if (i == length)
            return true;
    }
    // Only a miss needs this scan; a match found above is certain whatever else the text holds.
    if (std::any_of(text, text + utf8.size(), [](uchar c) { return c >= 0x80; }))
        return std::nullopt;
    return false;
}

} // namespace platform
