#pragma once

#include <QString>

// Buttons, menus and labels with a buddy read "&" as the mark of a keyboard mnemonic and hide it.
// Nothing here uses mnemonics, so a text they show has each "&" doubled and reads as written:
// "Light & Dark", not "Light _Dark".
namespace Mnemonics {

inline QString literal(const QString& text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

} // namespace Mnemonics
