/*
 * Turns a named colour into a ThemeColor by looking it up in a constant table of light and dark
 * values.
 */
#include "Marbletab/Themes/SystemColor.h"

#include <array>

namespace {

struct Entry {
    SystemColor color;
    QRgb light;
    QRgb dark;
};

// The values carry no alpha byte; QColor's QRgb constructor ignores alpha, so they come out
// opaque.
constexpr std::array<Entry, 10> entries{{
    {SystemColor::red, 0xFF3B30, 0xFF453A},
    {SystemColor::orange, 0xFF9500, 0xFF9F0A},
    {SystemColor::yellow, 0xFFCC00, 0xFFD60A},
    {SystemColor::green, 0x28CD41, 0x32D74B},
    {SystemColor::teal, 0x30B0C7, 0x40C8E0},
    {SystemColor::blue, 0x007AFF, 0x0A84FF},
    {SystemColor::purple, 0xAF52DE, 0xBF5AF2},
    {SystemColor::pink, 0xFF2D55, 0xFF375F},
    {SystemColor::cyan, 0x32ADE6, 0x64D2FF},
    {SystemColor::gray, 0x8E8E93, 0x8E8E93},
}};

} // namespace

ThemeColor systemColor(SystemColor color)
{
    for (const Entry& entry : entries) {
        if (entry.color == color)
            return ThemeColor(QColor(entry.light), QColor(entry.dark));
    }
    // A value without a row gives an invalid colour.
    return {};
}
