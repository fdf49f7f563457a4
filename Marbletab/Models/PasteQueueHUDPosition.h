#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// Where the paste-queue panel opens: the "pasteQueueHUDPosition" setting, stored by case name.
enum class PasteQueueHUDPosition { nearWindow, nearCaret, nearMouse, topRight };

inline constexpr std::array<PasteQueueHUDPosition, 4> allPasteQueueHUDPositions{
    PasteQueueHUDPosition::nearWindow, PasteQueueHUDPosition::nearCaret, PasteQueueHUDPosition::nearMouse,
    PasteQueueHUDPosition::topRight};

QString toString(PasteQueueHUDPosition position);
// Exactly a case name (letter case counts); anything else gives none.
template <>
std::optional<PasteQueueHUDPosition> fromString<PasteQueueHUDPosition>(QStringView text);
