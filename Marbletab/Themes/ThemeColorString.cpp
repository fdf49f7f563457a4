/*
 * Parses theme colour texts into QColor. The text is trimmed, then its prefix selects the
 * functional or the hexadecimal reader, and each reader hands its numbers to strict parsers that
 * return nothing on malformed input. A reader answers such a failure with magenta, except for an
 * unreadable alpha, which counts as opaque. The parsers work on views, so the text behind a view
 * must outlive the call.
 */
#include "Marbletab/Themes/ThemeColorString.h"

#include <QList>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cstdint>
#include <optional>

namespace {

// The space separators and the tab; line breaks are deliberately not part of it.
bool isTrimmedSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text[begin]))
        ++begin;
    while (end > begin && isTrimmedSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Unsigned 64-bit base-16 number: one optional "+" (or "-" when the value is zero), then at
// least one digit; overflow fails.
std::optional<std::uint64_t> parseUInt64Hex(QStringView text)
{
    // The sign is remembered because "-0" is accepted while "-1" is not, which is only known once
    // all digits are read.
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        // Checked before the shift: if any of the top four bits is already set, another digit
        // would push it out, so sixteen significant digits fit and a seventeenth fails.
        if (digit < 0 || value > (UINT64_MAX >> 4))
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// A whole decimal number: optional sign, digits with an optional fraction (at least one digit
// in all), optional exponent.
std::optional<double> parseDecimal(QStringView text)
{
    // The grammar is checked by hand because strtod alone would also accept "inf", "nan",
    // hexadecimal numbers and leading spaces, and would stop quietly at trailing text such as
    // "12px".
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // Only ASCII is left. strtod in the C locale: overflow gives ±infinity, underflow ±0 or a
    // subnormal, whatever the user's locale says about decimal points.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray ascii = text.toLatin1();
    // No end pointer is needed, since the whole text has already been checked.
    return strtod_l(ascii.constData(), nullptr, cLocale);
}

QColor makeColor(double red, double green, double blue, double alpha)
{
    // Brings alpha into QColor's range, including an infinite value from an overflowing number
    // such as "1e999".
    alpha = std::clamp(alpha, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), static_cast<float>(alpha));
}

QColor fromHex(QStringView text)
{
    if (text.startsWith(u'#'))
        text = text.mid(1);
    // Declared outside the branch because text becomes a view into it and is read until the end of
    // the function. "f0f" becomes "ff00ff".
    QString doubled;
    if (text.size() == 3) {
        for (QChar c : text)
            doubled.append(c).append(c);
        text = doubled;
    }
    const std::optional<std::uint64_t> value = parseUInt64Hex(text);
    if (!value)
        return themeMagenta();
    const auto channel = [&](int shift) { return double((*value >> shift) & 0xFF) / 255.0; };
    // The length of the text, not its value, selects the form with alpha: "11223380" gives red
    // 0x11, green 0x22, blue 0x33 and alpha 0x80, about 0.5.
    if (text.size() == 8)
        return makeColor(channel(24), channel(16), channel(8), channel(0));
    return makeColor(channel(16), channel(8), channel(0), 1.0);
}

QColor fromFunctional(QStringView text)
{
    const qsizetype open = text.indexOf(u'(');
    // Without an opening bracket there are no arguments, which ends in magenta below; a missing
    // closing bracket is tolerated.
    QStringView arguments = open < 0 ? QStringView() : text.mid(open + 1);
    const qsizetype close = arguments.indexOf(u')');
    if (close >= 0)
        arguments = arguments.left(close);

    QList<QStringView> pieces;
    // Empty pieces vanish, so "rgb(1,,2,3)" reads as 1, 2, 3; a piece of only spaces is kept and
    // fails as a number.
    for (QStringView piece : arguments.split(u',', Qt::SkipEmptyParts))
        pieces.append(trimmed(piece));
    if (pieces.size() < 3)
        return themeMagenta();

    double channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> number = parseDecimal(pieces[i]);
        if (!number)
            return themeMagenta();
        channels[i] = *number / 255.0;
    }
    double alpha = 1.0;
    // Pieces after the fourth are ignored.
    if (pieces.size() >= 4) {
        if (const std::optional<double> number = parseDecimal(pieces[3]))
            alpha = *number;
    }
    return makeColor(channels[0], channels[1], channels[2], alpha);
}

} // namespace

QColor themeMagenta()
{
    return QColor::fromRgbF(1.0f, 0.0f, 1.0f, 1.0f);
}

QColor colorFromThemeString(QStringView text)
{
    const QStringView value = trimmed(text);
    // Case-sensitive: "RGB(1,2,3)" goes to the hexadecimal reader and becomes magenta.
    if (value.startsWith(u"rgb"))
        return fromFunctional(value);
    return fromHex(value);
}
