/*
 * Converts the panel positions to and from their case names.
 */
#include "Marbletab/Models/PasteQueueHUDPosition.h"

QString toString(PasteQueueHUDPosition position)
{
    // A new position needs a case here and an entry in allPasteQueueHUDPositions, the list the
    // reader is given.
    switch (position) {
    case PasteQueueHUDPosition::nearWindow: return QStringLiteral("nearWindow");
    case PasteQueueHUDPosition::nearCaret: return QStringLiteral("nearCaret");
    case PasteQueueHUDPosition::nearMouse: return QStringLiteral("nearMouse");
    case PasteQueueHUDPosition::topRight: return QStringLiteral("topRight");
    }
    return QStringLiteral("nearWindow");
}

template <>
std::optional<PasteQueueHUDPosition> fromString<PasteQueueHUDPosition>(QStringView text)
{
    return enumFromString(text, allPasteQueueHUDPositions);
}
