#pragma once

#include <QString>

// Case conversions of a text, splitting words only at whitespace and newlines.
class PasteUtilities {
public:
    // First word lower-cased, later words capitalised, nothing between them; a text without
    // words comes back unchanged.
    static QString toCamelCase(const QString& text);
    // Words lower-cased and joined with "_"; a text without words gives "".
    static QString toSnakeCase(const QString& text);
    // Words lower-cased and joined with "-"; a text without words gives "".
    static QString toKebabCase(const QString& text);
};
