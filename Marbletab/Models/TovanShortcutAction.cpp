#include "Marbletab/Models/TovanShortcutAction.h"

#include <array>

using chordwell::ModifierFlags;
namespace Modifier = chordwell::Modifier;

namespace {

struct Row {
    TovanShortcutAction action;
    const char* rawValue;
    const char* displayName;
    const char* category;
    qint64 keyCode;
    ModifierFlags modifiers;
};

constexpr ModifierFlags kCtrl = Modifier::ctrl, kAlt = Modifier::alt, kShift = Modifier::shift,
                        kSuper = Modifier::super;
using A = TovanShortcutAction;

constexpr std::array<Row, 37> kRows = {{
    {A::filterAll, "filterAll", "All items", "Filters", 21, kAlt},
    {A::filterText, "filterText", "Text", "Filters", 23, kAlt},
    {A::filterLinks, "filterLinks", "Links", "Filters", 22, kAlt},
    {A::filterImages, "filterImages", "Images", "Filters", 26, kAlt},
    {A::filterFiles, "filterFiles", "Files", "Filters", 28, kAlt},
    {A::surfaceHistory, "surfaceHistory", "History", "Surfaces", 18, kAlt},
    {A::surfaceSaved, "surfaceSaved", "Saved", "Surfaces", 19, kAlt},
    {A::surfaceLists, "surfaceLists", "Lists", "Surfaces", 20, kAlt},
    {A::cycleSurfaceForward, "cycleSurfaceForward", "Next surface", "Surfaces", 30, kCtrl},
    {A::cycleSurfaceBackward, "cycleSurfaceBackward", "Previous surface", "Surfaces", 33, kCtrl},
    {A::deleteSelected, "deleteSelected", "Delete selected", "Actions", 51, kCtrl},
    {A::undoDelete, "undoDelete", "Undo delete", "Actions", 6, kCtrl},
    {A::quickLook, "quickLook", "Preview", "Actions", 16, kCtrl},
    {A::toggleChrome, "toggleChrome", "Toggle overlay chrome", "Actions", 17, kAlt | kCtrl},
    {A::openSettings, "openSettings", "Open Settings", "Actions", 43, kCtrl},
    {A::focusSearchAlt, "focusSearchAlt", "Focus search", "Actions", 3, kCtrl},
    {A::toggleClickPaste, "toggleClickPaste", "Toggle single-click paste", "Actions", 35, kShift | kCtrl},
    {A::toggleKeepOpen, "toggleKeepOpen", "Toggle keep open", "Actions", 40, kSuper | kAlt},
    {A::openHelp, "openHelp", "Open Help", "Actions", 4, kShift | kCtrl},
    {A::addTag, "addTag", "Add tag", "Actions", 17, kCtrl},
    {A::addToQueue, "addToQueue", "Add to Queue", "Actions", 12, kAlt},
    {A::toggleSaved, "toggleSaved", "Save / Unsave", "Actions", 1, kCtrl},
    {A::copyOnly, "copyOnly", "Copy (no paste)", "Actions", 8, kCtrl},
    {A::selectAll, "selectAll", "Select all", "Actions", 0, kCtrl},
    {A::togglePrivacy, "togglePrivacy", "Privacy mode", "Actions", 35, kAlt | kCtrl},
    {A::toggleSort, "toggleSort", "Sort order", "Actions", 1, kAlt | kCtrl},
    {A::toggleSnippets, "toggleSnippets", "Snippets", "Actions", 1, kSuper | kAlt},
    {A::openPasteQueue, "openPasteQueue", "Open Paste Queue", "Actions", 12, kAlt | kCtrl},
    {A::pasteRow1, "pasteRow1", "Paste row 1", "Quick-paste", 18, kCtrl},
    {A::pasteRow2, "pasteRow2", "Paste row 2", "Quick-paste", 19, kCtrl},
    {A::pasteRow3, "pasteRow3", "Paste row 3", "Quick-paste", 20, kCtrl},
    {A::pasteRow4, "pasteRow4", "Paste row 4", "Quick-paste", 21, kCtrl},
    {A::pasteRow5, "pasteRow5", "Paste row 5", "Quick-paste", 23, kCtrl},
    {A::pasteRow6, "pasteRow6", "Paste row 6", "Quick-paste", 22, kCtrl},
    {A::pasteRow7, "pasteRow7", "Paste row 7", "Quick-paste", 26, kCtrl},
    {A::pasteRow8, "pasteRow8", "Paste row 8", "Quick-paste", 28, kCtrl},
    {A::pasteRow9, "pasteRow9", "Paste row 9", "Quick-paste", 25, kCtrl},
}};

const Row& row(TovanShortcutAction action)
{
    return kRows[static_cast<size_t>(action)];
}

} // namespace

QString toString(TovanShortcutAction action)
{
    return QString::fromLatin1(row(action).rawValue);
}

std::optional<TovanShortcutAction> tovanShortcutActionFromString(const QString& rawValue)
{
    for (const Row& r : kRows) {
        if (rawValue == QLatin1String(r.rawValue))
            return r.action;
    }
    return std::nullopt;
}

const std::vector<TovanShortcutAction>& chordwell::ShortcutActionTraits<TovanShortcutAction>::allCases()
{
    static const std::vector<TovanShortcutAction> all = [] {
        std::vector<TovanShortcutAction> v;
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
    return CustomKeyboardShortcut::withUSDisplayName(row(action).keyCode, row(action).modifiers);
}
