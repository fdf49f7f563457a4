#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/TovanShortcutAction.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ClipboardViewModel;

// The entries of a history row's context menu, worked out from the right-clicked item, the menu's
// targets and the state around them. Building it changes nothing; the commands are run by
// ItemContextMenu.
struct ItemContextMenuModel {
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;

    enum class Command {
        copy, copyPlainText, pasteReversed, transform, formatPreset, editPresets, toggleSaved, addToGroup,
        newGroup, addToQueue, splitIntoQueue, edit, newTag, addTag, removeTag, remove, undoDelete,
        none, // submenus and dividers
    };
    enum class Transform { uppercase, lowercase, titleCase, camelCase, snakeCase, kebabCase };

    struct Entry {
        enum class Kind { button, submenu, divider };
        Kind kind = Kind::divider;
        Command command = Command::none;
        QString title;
        QString toolTip;
        // A symbol name; only the group entries of "Add to Group" carry one.
        QString symbol;
        bool destructive = false;
        // False for an entry whose window is not there to open.
        bool enabled = true;
        // The bound shortcut's text shown beside the entry.
        QString shortcutText;
        Transform transform = Transform::uppercase;
        int presetIndex = -1;
        QUuid groupID;
        QString tag;
        std::vector<Entry> children;
    };

    struct Group {
        QUuid id;
        QString name;
        QString icon;
    };
    struct Preset {
        QString name;
        QString summary;
    };

    struct Inputs {
        // Of the right-clicked item.
        bool isSaved = false;
        bool isTextLike = true;
        bool hasText = true;
        bool inStore = true;
        QStringList itemTags;
        // How many items the multi-row entries act on; at least 1.
        int targetCount = 1;
        std::vector<Preset> presets;
        std::optional<Group> savedGroup;
        std::vector<Group> namedGroups;
        // The view model's tags by frequency that the item does not carry, at most 10.
        QStringList tagCandidates;
        bool canUndoDelete = false;
        // The overlay's bound shortcuts as shown beside the entries that do the same; an unbound
        // one is absent.
        std::map<TovanShortcutAction, QString> shortcuts;
        // Whether the group management window and the presets' settings can be opened.
        bool canManageGroups = true;
        bool canEditPresets = true;

        static Inputs from(const ClipboardItem& item, int targetCount, const ClipboardViewModel& viewModel,
                           bool canUndoDelete,
                           const std::function<chordwell::CustomKeyboardShortcut(TovanShortcutAction)>& shortcut);
    };

    static std::vector<Entry> build(const Inputs& inputs);

    // The multi-selection in display order when it holds at least two ids including the item's,
    // else the item alone.
    static ItemList contextTargets(const ItemPtr& item, const QSet<QUuid>& multiSelection,
                                   const ItemList& displayItems);
    // `tagsByFrequency` without the item's own tags (ignoring case), the first 10.
    static QStringList addTagCandidates(const QStringList& tagsByFrequency, const QStringList& itemTags);
    // What a right press on a row does to the selection: a row outside the multi-selection becomes
    // the single selection (the multi-selection and its anchor are cleared); a row inside it
    // leaves the selection as it is, and the menu acts on all of it.
    static bool rightPressSelectsRow(const QUuid& itemID, const QSet<QUuid>& multiSelection)
    {
        return !multiSelection.contains(itemID);
    }
    // Whether the item still belongs to the store.
    static bool isInStore(const ClipboardItem& item);

    static QString transformTitle(Transform transform);
    static QString transformed(Transform transform, const QString& text);

    static constexpr int kMaxTagCandidates = 10;
};
