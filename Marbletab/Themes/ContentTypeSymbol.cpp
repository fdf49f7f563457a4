/*
 * Maps a content type to its symbol name through a plain switch.
 */
#include "Marbletab/Themes/ContentTypeSymbol.h"

QString contentTypeSymbol(ContentType type)
{
    switch (type) {
    case ContentType::text: return QStringLiteral("doc.text");
    case ContentType::code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case ContentType::url: return QStringLiteral("link");
    case ContentType::email: return QStringLiteral("envelope");
    case ContentType::phone: return QStringLiteral("phone");
    case ContentType::color: return QStringLiteral("paintpalette");
    case ContentType::image: return QStringLiteral("photo");
    case ContentType::file: return QStringLiteral("doc");
    }
    // Reached only by a value outside the listed cases, such as an integer cast to the enum; it
    // gets the text symbol.
    return QStringLiteral("doc.text");
}
