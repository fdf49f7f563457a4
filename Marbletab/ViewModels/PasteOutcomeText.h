#pragma once

#include "Marbletab/Services/AutoPasteService.h"
#include "Marbletab/ViewModels/PastePreparation.h"

#include <QString>

#include <optional>

// The feedback toast's words for what a paste or copy came to.
struct PasteOutcomeText {
    // The toast's text for an outcome, or none when nothing is to be shown.
    static std::optional<QString> message(const AutoPasteService::Outcome& outcome, const PastePreparation& preparation);
};
