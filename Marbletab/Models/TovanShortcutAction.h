/*
 * Declares the overlay's shortcut actions and connects them to the shortcut library by
 * specialising its traits template. The conversions to and from text are free functions, and the
 * traits forward to them, so both routes give the same names.
 */
#pragma once

#include "Chordwell/ShortcutAction.h"

#include <QString>

#include <optional>
#include <vector>

// The overlay's rebindable actions, in their fixed order (settings lists and stored maps
// follow it).
enum class TovanShortcutAction {
    // The enumerators have no explicit numbers, and their positions index the table in the source
    // file. Insert, move or remove one only together with its row there.
    filterAll, filterText, filterLinks, filterImages, filterFiles,
    surfaceHistory, surfaceSaved, surfaceLists, cycleSurfaceForward, cycleSurfaceBackward,
    deleteSelected, undoDelete, quickLook, toggleChrome, openSettings, focusSearchAlt,
    toggleClickPaste, toggleKeepOpen, openHelp, addTag, addToQueue, toggleSaved, copyOnly,
    selectAll, togglePrivacy, toggleSort, toggleSnippets, openPasteQueue,
    // These nine are consecutive, from 28 to 36, so pasteRow1 plus an offset of 0 to 8 reaches
    // each of them.
    pasteRow1, pasteRow2, pasteRow3, pasteRow4, pasteRow5, pasteRow6, pasteRow7, pasteRow8, pasteRow9,
};

QString toString(TovanShortcutAction action);
std::optional<TovanShortcutAction> tovanShortcutActionFromString(const QString& rawValue);

template <>
struct chordwell::ShortcutActionTraits<TovanShortcutAction> {
    static const std::vector<TovanShortcutAction>& allCases();
    static QString rawValue(TovanShortcutAction action) { return toString(action); }
    static std::optional<TovanShortcutAction> fromRawValue(const QString& raw) { return tovanShortcutActionFromString(raw); }
    static QString displayName(TovanShortcutAction action);
    static QString category(TovanShortcutAction action);
    static chordwell::CustomKeyboardShortcut defaultShortcut(TovanShortcutAction action);
};
