/*
 * Writes and reads the overlay-side names; the automatic case travels as "auto", a C++ keyword
 * that cannot itself name an enumerator.
 */
#include "Marbletab/Models/OverlaySide.h"

QString toString(OverlaySide side)
{
    switch (side) {
    case OverlaySide::below: return QStringLiteral("below");
    case OverlaySide::above: return QStringLiteral("above");
    case OverlaySide::automatic: return QStringLiteral("auto");
    }
    return QStringLiteral("auto");
}

template <>
std::optional<OverlaySide> fromString<OverlaySide>(QStringView text)
{
    return enumFromString(text, allOverlaySides);
}
