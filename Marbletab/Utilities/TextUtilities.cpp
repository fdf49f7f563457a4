/*
 * Trims, splits, counts and recases text by scanning UTF-16 units, and turns to Qt's boundary
 * finder for graphemes outside ASCII. Counting and cutting by grapheme share an ASCII shortcut in
 * which only CR LF needs care. Functions that return views point into the caller's text, which
 * must outlive them.
 */
#include "Marbletab/Utilities/TextUtilities.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace {

bool isAscii(QStringView text)
{
    return QtPrivate::isAscii(text);
}

// In ASCII text every character is a cluster of its own except the CR LF pair.
qsizetype asciiGraphemeCount(QStringView text)
{
    qsizetype count = text.size();
    // Starts at 1 because each unit is compared with the one before: "a\r\nb" has 4 units and
    // counts 3.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\n' && text[i - 1] == u'\r')
            --count;
    }
    return count;
}

} // namespace

QStringView trimmedWhitespace(QStringView text)
{
    return text.trimmed();
}

QString trimmedSpacesAndTabs(QStringView text)
{
    // Line feeds and carriage returns are control characters, not space separators, so trimming
    // stops at them.
    const auto isBlank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QList<QStringView> splitWords(QStringView text)
{
    QList<QStringView> words;
    // -1 means that no word is open; otherwise this is the index where the current word began.
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isWhitespaceOrNewline(text[i])) {
            if (start >= 0)
                words.append(text.sliced(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    // A word that runs to the end has no separator to close it.
    if (start >= 0)
        words.append(text.sliced(start));
    return words;
}

qsizetype graphemeCount(QStringView text)
{
    // A text never has more clusters than units, so this limit cuts nothing off.
    return graphemeCountUpTo(text, text.size());
}

qsizetype graphemeCountUpTo(QStringView text, qsizetype limit)
{
    if (text.isEmpty() || limit <= 0)
        return 0;
    if (isAscii(text))
        return std::min(asciiGraphemeCount(text), limit);
    // A boundary finder keeps a byte per character: a long text is counted in pieces that end
    // after a line feed, which a cluster boundary always follows.
    constexpr qsizetype piece = 64 * 1024;
    qsizetype count = 0;
    for (qsizetype start = 0; start < text.size() && count < limit;) {
        qsizetype end = text.size();
        // The search starts at the last unit of a full piece, so such a piece has at least 65536
        // units; with no line feed from there on, the rest is one piece.
        if (text.size() - start > piece)
            if (const qsizetype lineFeed = text.indexOf(u'\n', start + piece - 1); lineFeed >= 0)
                end = lineFeed + 1;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.sliced(start, end - start));
        // toNextBoundary() gives -1 past the end, which closes the piece.
        while (count < limit && finder.toNextBoundary() > 0)
            ++count;
        start = end;
    }
    return count;
}

QStringView leftGraphemes(QStringView text, qsizetype count)
{
    if (count <= 0)
        return text.first(0);
    // Each cluster takes at least one unit, so a count this large covers the whole text.
    if (count >= text.size())
        return text;
    if (isAscii(text)) {
        qsizetype clusters = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i > 0 && text[i] == u'\n' && text[i - 1] == u'\r')
                continue;
            // Tested at the start of a cluster, before it is counted: for "a\r\nb" and a count of
            // 2 the cut comes at index 3, which keeps the line feed with its carriage return.
            if (clusters == count)
                return text.first(i);
            ++clusters;
        }
        return text;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.first(end);
}

QString withoutReorderingControls(QStringView text)
{
    const auto reorders = [](QChar c) {
        const char16_t u = c.unicode();
        return (c.category() == QChar::Other_Control && !c.isSpace()) || u == 0x061C || u == 0x200E || u == 0x200F
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x206F);
    };
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!reorders(c))
            kept.append(c);
    }
    return kept;
}

QString nfc(const QString& text)
{
    // normalized() returns ASCII and already-composed text without copying.
    return text.normalized(QString::NormalizationForm_C);
}

bool nfcEquals(const QString& a, const QString& b)
{
    // Identical strings skip the normalising; otherwise U+00E9 equals "e" followed by U+0301.
    return a == b || nfc(a) == nfc(b);
}

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            // The extra step keeps the low half of the pair from being counted again as a lone
            // surrogate.
            ++i;
        } else if (QChar::isSurrogate(u)) {
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

QString capitalizedWord(QStringView word)
{
    if (word.isEmpty())
        return {};
    // A surrogate pair is mapped as one code point, since neither half has a case of its own. The
    // rest is lower-cased, so "hELLO" gives "Hello".
    const qsizetype firstLength = word[0].isHighSurrogate() && word.size() > 1 && word[1].isLowSurrogate() ? 2 : 1;
    const char32_t first = firstLength == 2 ? QChar::surrogateToUcs4(word[0], word[1]) : word[0].unicode();
    // The temporary array lives until the end of this statement, long enough for fromUcs4() to
    // copy from it.
    QString result = QString::fromUcs4(std::array<char32_t, 1>{QChar::toTitleCase(first)}.data(), 1);
    result += word.sliced(firstLength).toString().toLower();
    return result;
}

QString capitalized(QStringView text)
{
    QString result;
    result.reserve(text.size());
    qsizetype start = -1;
    // Runs one step past the end, which acts as a separator and closes the last word; the length
    // test comes first so that text[i] is not read there.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || isWhitespaceOrNewline(text[i]);
        if (separator) {
            if (start >= 0)
                result += capitalizedWord(text.sliced(start, i - start));
            start = -1;
            if (i < text.size())
                result += text[i];
        } else if (start < 0) {
            start = i;
        }
    }
    return result;
}
