/*
 * Turns the outcome of a paste or copy, with its batch counts and remark, into one line for the
 * toast. Outcomes with nothing copied are answered first, by a full sentence, and a cancel by no
 * text at all. The others get a headline, followed by the item count and the remark where they
 * apply.
 */
#include "Marbletab/ViewModels/PasteOutcomeText.h"

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/ModifierFlags.h"

#include <QStringList>

namespace {

using Outcome = AutoPasteService::Outcome;
using Refusal = AutoPasteService::Refusal;

// The paste chord as people read it on this desktop.
QString pasteChord()
{
    return chordwell::shortcutText(chordwell::Modifier::ctrl, QStringLiteral("V"));
}

// Gives none for exactly the outcomes message() answers before calling it: cancelled, no writable
// content and the two source refusals. A new kind or refusal needs wording here or an early return
// there.
std::optional<QString> headline(const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::posted: return QStringLiteral("Paste sent");
    case Outcome::Kind::copied: return QStringLiteral("Copied — press %1").arg(pasteChord());
    case Outcome::Kind::refused:
        switch (outcome.refusal) {
        case Refusal::axNotTrusted:
            return QStringLiteral("Copied — press %1. Turn on accessibility in your desktop's settings for automatic paste")
                .arg(pasteChord());
        case Refusal::secureInputEnabled:
            return QStringLiteral("Copied — automatic paste blocked by secure input. Leave the secure field, then retry");
        case Refusal::wouldPasteIntoSelf:
        case Refusal::noFrontmostApp:
            return QStringLiteral("Copied — click into your target and press %1, or summon Tovan there").arg(pasteChord());
        case Refusal::frontmostIsSensitiveSystemApp:
            return QStringLiteral("Copied — automatic paste blocked here. Choose another target, then retry");
        case Refusal::targetChanged:
            return QStringLiteral("Copied — focus changed. Click into your target and press %1, or summon Tovan again")
                .arg(pasteChord());
        case Refusal::eventCreationFailed:
            return QStringLiteral("Copied — could not send paste. Click into your target and press %1").arg(pasteChord());
        case Refusal::staleSource:
        case Refusal::sourceVolumeOffline:
            break;
        }
        break;
    case Outcome::Kind::noWritableContent:
    case Outcome::Kind::cancelled:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> PasteOutcomeText::message(const AutoPasteService::Outcome& outcome,
                                                 const PastePreparation& preparation)
{
    switch (outcome.kind) {
    case Outcome::Kind::cancelled:
        return std::nullopt;
    case Outcome::Kind::noWritableContent:
        // The preparation's own reason, such as a drive that is not connected, takes the place of
        // the general sentence.
        return preparation.detail.value_or(QStringLiteral("Nothing copied — select an available item, then retry"));
    case Outcome::Kind::refused:
        if (outcome.refusal == Refusal::staleSource || outcome.refusal == Refusal::sourceVolumeOffline)
            return QStringLiteral("Nothing copied — restore the source or reconnect its drive, then retry");
        break;
    case Outcome::Kind::copied:
    case Outcome::Kind::posted:
        break;
    }
    // The switch above has returned for the outcomes without a headline, so the optional holds a
    // value here; dereferencing an empty one would be undefined behaviour.
    QStringList parts{*headline(outcome)};
    // A single item gets no count. With 3 selected, 3 prepared reads "3 items prepared" and 2
    // prepared reads "2 of 3 items prepared".
    if (preparation.selectedCount >= 2) {
        if (preparation.preparedCount == preparation.selectedCount)
            parts.append(QString::number(preparation.selectedCount) + QStringLiteral(" items prepared"));
        else
            parts.append(QString::number(preparation.preparedCount) + QStringLiteral(" of ")
                         + QString::number(preparation.selectedCount) + QStringLiteral(" items prepared"));
    }
    if (preparation.detail)
        parts.append(*preparation.detail);
    // A pasted batch of 3 texts, one of them empty, reads "Paste sent · 2 of 3 items prepared ·
    // Empty items skipped".
    return parts.join(QStringLiteral(" · "));
}
