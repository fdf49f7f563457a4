// Content-type detection of captured text: link, e-mail address, colour literal, phone number,
// code, else plain text.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/PhoneNumberDetection.h"
#include "Marbletab/Utilities/RegexFactory.h"
#include "Marbletab/Utilities/TextUtilities.h"

#include <array>
#include <vector>

namespace {

const QRegularExpression& linkRegex()
{
    static const QRegularExpression regex =
        makeRegex(QStringLiteral(R"(^(https?://|www\.)[^\s/$.?#].[^\s]*$)"), true);
    return regex;
}

const QRegularExpression& emailRegex()
{
    static const QRegularExpression regex =
        makeRegex(QStringLiteral(R"(^[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}$)"));
    return regex;
}

const QRegularExpression& hexColorRegex()
{
    static const QRegularExpression regex = makeRegex(
        QStringLiteral(R"(^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$)"));
    return regex;
}

const QRegularExpression& bareHexColorRegex()
{
    static const QRegularExpression regex =
        makeRegex(QStringLiteral(R"(^(?:[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$)"));
    return regex;
}

const QRegularExpression& rgbColorRegex()
{
    static const QRegularExpression regex = makeRegex(
        QStringLiteral(R"(^rgba?\(\s*\d{1,3}\s*,\s*\d{1,3}\s*,\s*\d{1,3}(\s*,\s*[0-9.]+)?\s*\)$)"), true);
    return regex;
}

constexpr std::array<QStringView, 28> kCodeMarkers{
    u"func ", u"function ", u"def ", u"class ", u"import ", u"export ", u"const ",
    u"let ", u"var ", u"if (", u"for (", u"while (", u"{", u"}",
    u"=>", u"public ", u"private ", u"protected ", u"return ", u"print(", u"console.log",
    u"<?php", u"#!/", u"SELECT ", u"FROM ", u"WHERE ", u"INSERT ", u"UPDATE "};

// Whether any marker occurs anywhere: one pass over the text, trying only the markers that
// begin with the character at hand, instead of one search per marker.
bool containsCodeMarker(QStringView text)
{
    static const auto byFirstCharacter = [] {
        std::array<std::vector<QStringView>, 128> table;
        for (QStringView marker : kCodeMarkers)
            table[marker.front().unicode()].push_back(marker);
        return table;
    }();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128)
            continue;
        for (QStringView marker : byFirstCharacter[c]) {
            if (text.sliced(i).startsWith(marker))
                return true;
        }
    }
    return false;
}

bool isCodeSymbol(char16_t c)
{
    switch (c) {
    case u'{': case u'}': case u'[': case u']': case u'(': case u')': case u';':
    case u'=': case u'>': case u'<': case u'&': case u'|': case u'+': case u'-':
    case u'*': case u'/': case u'%': case u'!': case u'?': case u':':
        return true;
    default:
        return false;
    }
}

} // namespace

bool ClipboardItem::isColor(QStringView text)
{
    const QStringView trimmed = trimmedWhitespace(text);
    if (regexFinds(hexColorRegex(), trimmed))
        return true;
    if (regexFinds(bareHexColorRegex(), trimmed)) {
        for (QChar c : trimmed) {
            if ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))
                return true;
        }
    }
    return regexFinds(rgbColorRegex(), trimmed);
}

bool ClipboardItem::isCodeText(QStringView text)
{
    // Lines indented by four blanks or a tab; a line starts at the text's start and after
    // every newline character.
    int indented = 0;
    bool atLineStart = true;
    for (qsizetype i = 0; i < text.size() && indented < 3; ++i) {
        if (atLineStart && (text[i] == u'\t' || text.sliced(i).startsWith(u"    ")))
            ++indented;
        atLineStart = isNewline(text[i]);
    }
    if (indented >= 3)
        return true;

    if (containsCodeMarker(text))
        return true;

    // Symbol scalars over grapheme count, strictly above 0.1, and at least 21 characters.
    // Symbols are all ASCII, so counting UTF-16 units counts scalars.
    qsizetype symbols = 0;
    for (QChar c : text) {
        if (isCodeSymbol(c.unicode()))
            ++symbols;
    }
    if (symbols == 0)
        return false;
    // ratio > 0.1  ⇔  length < 10 × symbols: counting stops once that bound is reached.
    const qsizetype length = graphemeCountUpTo(text, 10 * symbols);
    return length < 10 * symbols && length >= 21;
}

ContentType ClipboardItem::detectContentType(const QString& text)
{
    if (regexFinds(linkRegex(), text))
        return ContentType::url;
    if (regexFinds(emailRegex(), text))
        return ContentType::email;
    if (isColor(text))
        return ContentType::color;
    if (PhoneNumberDetection::isWholePhoneNumber(trimmedWhitespace(text)))
        return ContentType::phone;
    if (isCodeText(text))
        return ContentType::code;
    return ContentType::text;
}
