#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>
#include <QStringList>

#include <array>

namespace platform {
class UserDefaults;
}

// What goes between the texts of a merged paste. Stored by case name under
// "mergedTextSeparator"; the custom text lives under "mergedTextSeparatorCustom".
enum class TextSeparator { newline, blankLine, space, commaSpace, tab, none, custom };

inline constexpr std::array<TextSeparator, 7> allTextSeparators{
    TextSeparator::newline, TextSeparator::blankLine, TextSeparator::space, TextSeparator::commaSpace,
    TextSeparator::tab, TextSeparator::none, TextSeparator::custom};

QString toString(TextSeparator separator);
template <>
std::optional<TextSeparator> fromString<TextSeparator>(QStringView text);

struct TextSeparators {
    // The separator text chosen in the settings, read afresh on every call. Unknown or missing
    // choices mean a line feed; the custom text is used verbatim, even when empty.
    static QString current();
    static QString current(const platform::UserDefaults& defaults);
    // What the choice puts between two texts; `custom` is the custom text.
    static QString text(TextSeparator separator, const QString& custom);
    // Joins the non-empty texts, in order, with the separator between neighbours.
    static QString merge(const QStringList& texts, const QString& separator);
};
