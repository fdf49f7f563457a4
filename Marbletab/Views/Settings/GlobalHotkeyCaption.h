#pragma once

#include "Chordwell/GlobalHotkeyBinder.h"
#include "Chordwell/ShortcutRowCaption.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"

#include <optional>

// The caption under the global hot key's recorder: the candidate's first blocking conflict, else
// its desktop collision; without a candidate, why the last change did not take effect, else the
// desktop collision of the stored shortcut.
namespace GlobalHotkeyCaption {

using Binder = chordwell::GlobalHotkeyBinder<GlobalHotkeyAction>;

std::optional<chordwell::ShortcutRowCaption> choose(const Binder& binder,
                                                    const std::optional<chordwell::CustomKeyboardShortcut>& candidate);

// The sentence for a change that did not take effect, e.g. "Ctrl+K is reserved by the desktop.
// Kept Super+Shift+V.".
QString message(const chordwell::GlobalHotkeyError& error);

} // namespace GlobalHotkeyCaption
