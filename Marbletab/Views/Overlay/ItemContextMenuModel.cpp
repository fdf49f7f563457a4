/*
 * Decides which entries an item's context menu offers, as plain data without widgets. Inputs::from
 * copies what the menu depends on out of the view model, and build turns that snapshot alone into
 * a tree of entries, adding shortcut texts at the end. contextTargets picks the items that
 * commands for several items act on, and transformed produces the text that the transform entries
 * copy.
 */
#include "Marbletab/Views/Overlay/ItemContextMenuModel.h"

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyText.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Utilities/PasteUtilities.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include <QCoreApplication>

namespace {

using Entry = ItemContextMenuModel::Entry;
using Command = ItemContextMenuModel::Command;
using Transform = ItemContextMenuModel::Transform;

// A free function has no class context for translation, so it names ItemContextMenu's explicitly.
QString tr(const char* text)
{
    return QCoreApplication::translate("ItemContextMenu", text);
}

Entry button(Command command, QString title)
{
    Entry entry;
    entry.kind = Entry::Kind::button;
    entry.command = command;
    entry.title = std::move(title);
    return entry;
}

Entry submenu(QString title, std::vector<Entry> children)
{
    Entry entry;
    entry.kind = Entry::Kind::submenu;
    entry.title = std::move(title);
    entry.children = std::move(children);
    return entry;
}

// This works only as long as a default-constructed Entry has the divider kind.
Entry divider()
{
    return {};
}

// The wording for one target, or the wording with the count for several.
QString counted(int n, const QString& single, const QString& many)
{
    // With n = 3, "Save %1" becomes "Save 3"; with n = 1 the plain "Save" is used.
    return n >= 2 ? many.arg(n) : single;
}

// The entries the overlay also has a shortcut for, with that shortcut's action: the menu shows
// the key beside the entry, as the desktop's menus do.
constexpr std::pair<Command, TovanShortcutAction> kShortcutActions[] = {
    {Command::copy, TovanShortcutAction::copyOnly},        {Command::toggleSaved, TovanShortcutAction::toggleSaved},
    {Command::addToQueue, TovanShortcutAction::addToQueue}, {Command::newTag, TovanShortcutAction::addTag},
    {Command::remove, TovanShortcutAction::deleteSelected}, {Command::undoDelete, TovanShortcutAction::undoDelete},
};

// Shows the bound shortcut of the entry's command, if it has one, beside it; entries within
// submenus too.
void showShortcuts(std::vector<Entry>& entries, const std::map<TovanShortcutAction, QString>& shortcuts)
{
    for (Entry& entry : entries) {
        // The recursion is needed because New Tag, which has a shortcut, sits inside the Add Tag
        // submenu.
        showShortcuts(entry.children, shortcuts);
        for (const auto& [command, action] : kShortcutActions) {
            if (entry.command == command) {
                // An action missing from the map is unbound, and its entry keeps the text it had.
                // The reverse paste entry's command is not in the table, so its fixed key is not
                // overwritten.
                const auto bound = shortcuts.find(action);
                if (bound != shortcuts.end())
                    entry.shortcutText = bound->second;
            }
        }
    }
}

// The order here is the order of the entries in the transform submenu.
constexpr std::array<Transform, 6> kTransforms{Transform::uppercase, Transform::lowercase, Transform::titleCase,
                                               Transform::camelCase, Transform::snakeCase, Transform::kebabCase};

} // namespace

ItemContextMenuModel::Inputs ItemContextMenuModel::Inputs::from(
    const ClipboardItem& item, int targetCount, const ClipboardViewModel& viewModel, bool canUndoDelete,
    const std::function<chordwell::CustomKeyboardShortcut(TovanShortcutAction)>& shortcut)
{
    Inputs inputs;
    inputs.isSaved = viewModel.isSaved(item);
    inputs.isTextLike = ClipboardViewModel::isTextLike(item);
    inputs.hasText = !item.content().isEmpty();
    inputs.inStore = isInStore(item);
    inputs.itemTags = item.tags();
    inputs.targetCount = qMax(1, targetCount);
    // Keep every preset and keep the order: build stores the position in this list as presetIndex,
    // and writeFormatted later uses it to look up the manager's own list. Skipping or sorting
    // presets here would make an entry run the wrong one.
    for (const auto& preset : viewModel.snippetManager().presets())
        inputs.presets.push_back({preset->name(), preset->summary()});
    if (const auto saved = viewModel.savedGroup())
        inputs.savedGroup = Group{saved->id(), saved->name(), saved->icon()};
    for (const auto& group : viewModel.namedGroups())
        inputs.namedGroups.push_back({group->id(), group->name(), group->icon()});
    // Add Tag is offered only for items in the store, so the candidates are not worked out for
    // others.
    if (inputs.inStore)
        inputs.tagCandidates = addTagCandidates(viewModel.tagsByFrequency(), inputs.itemTags);
    inputs.canUndoDelete = canUndoDelete;
    for (const auto& [command, action] : kShortcutActions) {
        Q_UNUSED(command);
        // Only bound shortcuts enter the map. The function must be set, since it is called without
        // a check.
        if (const chordwell::CustomKeyboardShortcut bound = shortcut(action); !bound.isUnbound())
            inputs.shortcuts[action] = bound.resolvedDisplayName();
    }
    // canEditPresets and canManageGroups keep their defaults here; a caller that needs other
    // values sets them before build.
    return inputs;
}

std::vector<Entry> ItemContextMenuModel::build(const Inputs& in)
{
    // Inputs can also be filled without from, so the count is clamped again: 0 or less is treated
    // as one target.
    const int n = qMax(1, in.targetCount);
    std::vector<Entry> menu;

    menu.push_back(button(Command::copy, tr("Copy")));
    menu.push_back(button(Command::copyPlainText, tr("Copy as Plain Text")));
    // ItemContextMenu::run ignores this command for fewer than two targets, so the two limits have
    // to agree.
    if (n >= 2) {
        Entry reverse = button(Command::pasteReversed, tr("Paste %1 in Reverse Order").arg(n));
        reverse.shortcutText = chordwell::keyText(chordwell::Key::returnKey, chordwell::Modifier::shift); // a fixed key
        menu.push_back(std::move(reverse));
    }

    std::vector<Entry> transforms;
    for (Transform transform : kTransforms) {
        Entry entry = button(Command::transform, transformTitle(transform));
        entry.transform = transform;
        transforms.push_back(std::move(entry));
    }
    menu.push_back(submenu(tr("Transform & Copy"), std::move(transforms)));

    // The submenu needs text to format and at least one preset. Without presets it is left out
    // whole, including its Edit Presets entry.
    if (in.isTextLike && in.hasText && !in.presets.empty()) {
        std::vector<Entry> presets;
        for (size_t i = 0; i < in.presets.size(); ++i) {
            Entry entry = button(Command::formatPreset, in.presets[i].name);
            entry.toolTip = in.presets[i].summary;
            // The position identifies the preset when the entry runs; names need not be unique.
            entry.presetIndex = int(i);
            presets.push_back(std::move(entry));
        }
        presets.push_back(divider());
        Entry editPresets = button(Command::editPresets, tr("Edit Presets…"));
        editPresets.enabled = in.canEditPresets;
        presets.push_back(std::move(editPresets));
        menu.push_back(submenu(tr("Format & Paste"), std::move(presets)));
    }

    // For an item outside the store, this divider is directly followed by the one after the group
    // block. QMenu collapses neighbouring separators by default, so only one line shows.
    menu.push_back(divider());

    // Entries that change an item are offered only while it is in the store: a detached item
    // would take the change nowhere (or leave a dangling id in a group).
    if (in.inStore) {
        // The wording follows the clicked item's state, the same one that run consults to choose
        // between saving and removing.
        menu.push_back(button(Command::toggleSaved,
                              in.isSaved ? counted(n, tr("Remove from Saved"), tr("Remove %1 from Saved"))
                                         : counted(n, tr("Save"), tr("Save %1"))));
        std::vector<Entry> groups;
        if (in.savedGroup) {
            Entry saved = button(Command::addToGroup, tr("Saved"));
            saved.symbol = in.savedGroup->icon;
            saved.groupID = in.savedGroup->id;
            groups.push_back(std::move(saved));
        }
        if (!in.namedGroups.empty()) {
            // Without a Saved group this divider comes first in the submenu, where QMenu hides it
            // by default.
            groups.push_back(divider());
            for (const Group& group : in.namedGroups) {
                Entry entry = button(Command::addToGroup, group.name);
                entry.symbol = group.icon;
                entry.groupID = group.id;
                groups.push_back(std::move(entry));
            }
        }
        groups.push_back(divider());
        Entry newGroup = button(Command::newGroup, tr("New Group…"));
        newGroup.symbol = QStringLiteral("plus");
        // The entry stays visible but greyed out when groups cannot be managed.
        newGroup.enabled = in.canManageGroups;
        groups.push_back(std::move(newGroup));
        menu.push_back(submenu(counted(n, tr("Add to Group"), tr("Add %1 to Group")), std::move(groups)));
    }

    menu.push_back(divider());

    // Queueing does not depend on the store, so it is offered for detached items too.
    menu.push_back(button(Command::addToQueue, counted(n, tr("Add to Queue"), tr("Add %1 to Queue"))));
    // Splitting works on one item's text, so it is left out for several targets, for items that
    // are not text-like and for empty text.
    if (n == 1 && in.isTextLike && in.hasText)
        menu.push_back(button(Command::splitIntoQueue, tr("Split into Queue…")));
    if (in.inStore) {
        menu.push_back(button(Command::edit, tr("Edit")));

        // New Tag is always present, so this submenu is never empty, even without candidates.
        std::vector<Entry> addTag{button(Command::newTag, tr("New Tag…"))};
        if (!in.tagCandidates.isEmpty()) {
            addTag.push_back(divider());
            for (const QString& tag : in.tagCandidates) {
                Entry entry = button(Command::addTag, tag);
                entry.tag = tag;
                addTag.push_back(std::move(entry));
            }
        }
        menu.push_back(submenu(tr("Add Tag"), std::move(addTag)));

        // Without tags the submenu would open empty, so it is left out.
        if (!in.itemTags.isEmpty()) {
            std::vector<Entry> removeTag;
            for (const QString& tag : in.itemTags) {
                Entry entry = button(Command::removeTag, tag);
                entry.tag = tag;
                removeTag.push_back(std::move(entry));
            }
            menu.push_back(submenu(tr("Remove Tag"), std::move(removeTag)));
        }
    }

    menu.push_back(divider());

    Entry remove = button(Command::remove, counted(n, tr("Delete"), tr("Delete %1")));
    remove.destructive = true;
    menu.push_back(std::move(remove));
    if (in.canUndoDelete)
        menu.push_back(button(Command::undoDelete, tr("Undo Delete")));
    // This has to run after the last entry is added, because it only reaches what is already in
    // the tree.
    showShortcuts(menu, in.shortcuts);
    return menu;
}

ItemContextMenuModel::ItemList ItemContextMenuModel::contextTargets(const ItemPtr& item,
                                                                    const QSet<QUuid>& multiSelection,
                                                                    const ItemList& displayItems)
{
    // The selection counts only if it holds at least two items and the clicked one is among them.
    // A click outside it acts on the clicked item alone.
    if (multiSelection.size() < 2 || !multiSelection.contains(item->id()))
        return {item};
    ItemList targets;
    QSet<QUuid> taken;
    // Walking the shown list gives the targets display order, which a QSet does not have and which
    // reverse pasting depends on. With A, B and C selected and C, A, C shown, the result is C, A:
    // the repeat is dropped, and B is left out because it is not shown.
    for (const ItemPtr& shown : displayItems) {
        const QUuid id = shown->id();
        if (multiSelection.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            targets.push_back(shown);
        }
    }
    return targets;
}

QStringList ItemContextMenuModel::addTagCandidates(const QStringList& tagsByFrequency, const QStringList& itemTags)
{
    // Tags are compared in lower case: an item tagged "Work" is not offered "work". Candidates
    // keep their own spelling.
    QSet<QString> carried;
    for (const QString& tag : itemTags)
        carried.insert(tag.toLower());
    QStringList candidates;
    for (const QString& tag : tagsByFrequency) {
        // The limit counts accepted candidates, so tags the item already carries do not use up
        // places. The most frequent come first because the input order is kept.
        if (candidates.size() == kMaxTagCandidates)
            break;
        if (!carried.contains(tag.toLower()))
            candidates.append(tag);
    }
    return candidates;
}

bool ItemContextMenuModel::isInStore(const ClipboardItem& item)
{
    // Both tests are needed: an item can be without a context, or still have one while already
    // marked deleted.
    return item.modelContext() != nullptr && !item.isDeleted();
}

QString ItemContextMenuModel::transformTitle(Transform transform)
{
    // Each title is written in the style it produces, so these are not translated. A new Transform
    // must be added here, in transformed and in kTransforms; until then its title is empty and its
    // text comes back unchanged.
    switch (transform) {
    case Transform::uppercase: return QStringLiteral("UPPERCASE");
    case Transform::lowercase: return QStringLiteral("lowercase");
    case Transform::titleCase: return QStringLiteral("Title Case");
    case Transform::camelCase: return QStringLiteral("camelCase");
    case Transform::snakeCase: return QStringLiteral("snake_case");
    case Transform::kebabCase: return QStringLiteral("kebab-case");
    }
    return {};
}

QString ItemContextMenuModel::transformed(Transform transform, const QString& text)
{
    switch (transform) {
    case Transform::uppercase: return upperCased(text);
    case Transform::lowercase: return lowerCased(text);
    case Transform::titleCase: return capitalized(text);
    case Transform::camelCase: return PasteUtilities::toCamelCase(text);
    case Transform::snakeCase: return PasteUtilities::toSnakeCase(text);
    case Transform::kebabCase: return PasteUtilities::toKebabCase(text);
    }
    return text;
}
