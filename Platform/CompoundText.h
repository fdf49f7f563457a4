#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Decodes X11 Compound Text (the COMPOUND_TEXT and TEXT selection targets) as far as other
// applications produce it for ordinary text: ASCII and Latin-1 (the initial state, and their
// designations) and UTF-8 segments (ESC % G … ESC % @). Text in any other designated character
// set gives nullopt, so that another text form can be asked for instead.
std::optional<QString> decodeCompoundText(const QByteArray& bytes);

} // namespace platform
