/*
 * Keeps the names, categories and default key combinations of the shortcut actions in one constant
 * table and answers every question about an action from it. Lookups by action use the enumerator's
 * number as the row index, while lookups by stored name search the rows. The traits functions give
 * the shortcut library the same data, so adding an action means changing the enum and the table
 * together.
 */
#include "Marbletab/Models/TovanShortcutAction.h"

#include "Chordwell/KeyCodes.h"

#include <array>

using chordwell::ModifierFlags;
namespace Key = chordwell::Key;
namespace Modifier = chordwell::Modifier;

namespace {

// One action's data. The strings are literals, so the pointers stay valid for the whole run.
struct Row {
    TovanShortcutAction action;
    // The text that toString() returns and tovanShortcutActionFromString() looks for. Renaming one
    // means that text saved under the old name is no longer recognised.
    const char* rawValue;
    const char* displayName;
    const char* category;
    qint64 keyCode;
    ModifierFlags modifiers;
};

// Short names that keep the table to one line per action; they combine with | where a shortcut
// needs two modifiers.
constexpr ModifierFlags kCtrl = Modifier::ctrl, kAlt = Modifier::alt, kShift = Modifier::shift,
                        kSuper = Modifier::super;
using A = TovanShortcutAction;

// Rows must stand in the order of the enumerators, because row() indexes by number: filterAll is
// 0, surfaceHistory is 5 and pasteRow1 is 28. A row out of place would give its action another
// one's name and shortcut. The size must match too: surplus rows do not compile, but missing ones
// are silently filled with zeros and null strings. No two rows share both key and modifiers;
// digit1 appears twice, with kAlt for History and with kCtrl for the first paste row.
constexpr std::array<Row, 37> kRows = {{
    {A::filterAll, "filterAll", "All items", "Filters", Key::digit4, kAlt},
    {A::filterText, "filterText", "Text", "Filters", Key::digit5, kAlt},
    {A::filterLinks, "filterLinks", "Links", "Filters", Key::digit6, kAlt},
    {A::filterImages, "filterImages", "Images", "Filters", Key::digit7, kAlt},
    {A::filterFiles, "filterFiles", "Files", "Filters", Key::digit8, kAlt},
    {A::surfaceHistory, "surfaceHistory", "History", "Surfaces", Key::digit1, kAlt},
    {A::surfaceSaved, "surfaceSaved", "Saved", "Surfaces", Key::digit2, kAlt},
    {A::surfaceLists, "surfaceLists", "Lists", "Surfaces", Key::digit3, kAlt},
    {A::cycleSurfaceForward, "cycleSurfaceForward", "Next surface", "Surfaces", Key::rightBracket, kCtrl},
    {A::cycleSurfaceBackward, "cycleSurfaceBackward", "Previous surface", "Surfaces", Key::leftBracket, kCtrl},
    {A::deleteSelected, "deleteSelected", "Delete selected", "Actions", Key::backspace, kCtrl},
    {A::undoDelete, "undoDelete", "Undo delete", "Actions", Key::z, kCtrl},
    {A::quickLook, "quickLook", "Preview", "Actions", Key::y, kCtrl},
    {A::toggleChrome, "toggleChrome", "Toggle overlay chrome", "Actions", Key::t, kAlt | kCtrl},
    {A::openSettings, "openSettings", "Open Settings", "Actions", Key::comma, kCtrl},
    {A::focusSearchAlt, "focusSearchAlt", "Focus search", "Actions", Key::f, kCtrl},
    {A::toggleClickPaste, "toggleClickPaste", "Toggle single-click paste", "Actions", Key::p, kShift | kCtrl},
    {A::toggleKeepOpen, "toggleKeepOpen", "Toggle keep open", "Actions", Key::k, kSuper | kAlt},
    {A::openHelp, "openHelp", "Open Help", "Actions", Key::h, kShift | kCtrl},
    {A::addTag, "addTag", "Add tag", "Actions", Key::t, kCtrl},
    {A::addToQueue, "addToQueue", "Add to Queue", "Actions", Key::q, kAlt},
    {A::toggleSaved, "toggleSaved", "Save / Unsave", "Actions", Key::s, kCtrl},
    {A::copyOnly, "copyOnly", "Copy (no paste)", "Actions", Key::c, kCtrl},
    {A::selectAll, "selectAll", "Select all", "Actions", Key::a, kCtrl},
    {A::togglePrivacy, "togglePrivacy", "Privacy mode", "Actions", Key::p, kAlt | kCtrl},
    {A::toggleSort, "toggleSort", "Sort order", "Actions", Key::s, kAlt | kCtrl},
    {A::toggleSnippets, "toggleSnippets", "Snippets", "Actions", Key::s, kSuper | kAlt},
    {A::openPasteQueue, "openPasteQueue", "Open Paste Queue", "Actions", Key::q, kAlt | kCtrl},
    {A::pasteRow1, "pasteRow1", "Paste row 1", "Quick-paste", Key::digit1, kCtrl},
    {A::pasteRow2, "pasteRow2", "Paste row 2", "Quick-paste", Key::digit2, kCtrl},
    {A::pasteRow3, "pasteRow3", "Paste row 3", "Quick-paste", Key::digit3, kCtrl},
    {A::pasteRow4, "pasteRow4", "Paste row 4", "Quick-paste", Key::digit4, kCtrl},
    {A::pasteRow5, "pasteRow5", "Paste row 5", "Quick-paste", Key::digit5, kCtrl},
    {A::pasteRow6, "pasteRow6", "Paste row 6", "Quick-paste", Key::digit6, kCtrl},
    {A::pasteRow7, "pasteRow7", "Paste row 7", "Quick-paste", Key::digit7, kCtrl},
    {A::pasteRow8, "pasteRow8", "Paste row 8", "Quick-paste", Key::digit8, kCtrl},
    {A::pasteRow9, "pasteRow9", "Paste row 9", "Quick-paste", Key::digit9, kCtrl},
}};

const Row& row(TovanShortcutAction action)
{
    // There is no bounds check, so `action` must be a real enumerator. A number read from outside
    // has to be checked before it is cast to the enum.
    return kRows[static_cast<size_t>(action)];
}

} // namespace

QString toString(TovanShortcutAction action)
{
    return QString::fromLatin1(row(action).rawValue);
}

std::optional<TovanShortcutAction> tovanShortcutActionFromString(const QString& rawValue)
{
    // The comparison is exact and case-sensitive: "filterAll" is found, while "filterall" and an
    // empty text give nullopt. The action comes from the row itself, not from its position, unlike
    // in row().
    for (const Row& r : kRows) {
        if (rawValue == QLatin1String(r.rawValue))
            return r.action;
    }
    return std::nullopt;
}

const std::vector<TovanShortcutAction>& chordwell::ShortcutActionTraits<TovanShortcutAction>::allCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. C++ runs this initialisation once even if several threads arrive together.
    static const std::vector<TovanShortcutAction> all = [] {
        std::vector<TovanShortcutAction> v;
        // Follows the table from top to bottom, which gives callers the enum's order without a
        // second list to maintain.
        for (const Row& r : kRows)
            v.push_back(r.action);
        return v;
    }();
    return all;
}

QString chordwell::ShortcutActionTraits<TovanShortcutAction>::displayName(TovanShortcutAction action)
{
    return QString::fromUtf8(row(action).displayName);
}

QString chordwell::ShortcutActionTraits<TovanShortcutAction>::category(TovanShortcutAction action)
{
    return QString::fromUtf8(row(action).category);
}

chordwell::CustomKeyboardShortcut
chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(TovanShortcutAction action)
{
    // Builds a new shortcut from the row on each call, so changing the result does not alter the
    // default.
    return CustomKeyboardShortcut::withUSDisplayName(row(action).keyCode, row(action).modifiers);
}
