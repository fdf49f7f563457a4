/*
 * Condenses text into 64 unit bits and 192 pair bits in one pass over its case-folded units.
 * Adding only sets bits, and shared bits can let a text through that lacks the needle.
 */
#include "Marbletab/Utilities/TextSketch.h"

#include "Platform/CaseFolding.h"

namespace {

// Bits 0–25 for a–z, 26–35 for the digits, the other units share bits 36–63.
int unitBit(char16_t folded)
{
    if (unsigned(folded - u'a') < 26u)
        return folded - u'a';
    if (unsigned(folded - u'0') < 10u)
        return 26 + (folded - u'0');
    // The shift leaves 16 bits and the remainder is 0 to 27, so the result stays within 36 to 63.
    return 36 + int((quint32(folded) * 2654435761u) >> 16) % 28;
}

int pairBit(char16_t first, char16_t second)
{
    const quint32 pair = (quint32(first) << 16) | second;
    return int(((pair * 2654435761u) ^ (pair >> 13)) % 192u);
}

} // namespace

void TextSketch::add(QStringView text)
{
    // Each call starts without a previous unit, so texts added separately record no pair across
    // their join.
    char16_t previous = 0;
    bool hasPrevious = false;
    for (const QChar c : text) {
        const char16_t folded = platform::foldedUnit(c.unicode());
        units_ |= quint64(1) << unitBit(folded);
        if (hasPrevious) {
            const int bit = pairBit(previous, folded);
            pairs_[size_t(bit / 64)] |= quint64(1) << (bit % 64);
        }
        previous = folded;
        hasPrevious = true;
    }
}

bool TextSketch::isUsable(QStringView needle)
{
    for (const QChar c : needle)
        if (c.isSurrogate())
            return false;
    return true;
}

bool TextSketch::decidesAlone(QStringView needle)
{
    return needle.size() == 1 && unitBit(platform::foldedUnit(needle[0].unicode())) < 36;
}
