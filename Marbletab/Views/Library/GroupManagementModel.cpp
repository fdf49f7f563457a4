/*
 * Keeps the window's passing state here and leaves the groups in the store: groups() hands out the
 * store's own list, and renaming and adding go straight to it, deleting to the injected function.
 * Row modes are derived from two optional ids, so at most one group is being renamed and one asked
 * about. A view listening to `changed` rereads the state through the getters.
 */
#include "Marbletab/Views/Library/GroupManagementModel.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Views/Library/LibraryChoices.h"

#include <QCoreApplication>

GroupManagementModel::Dependencies GroupManagementModel::Dependencies::live()
{
    Dependencies d;
    d.snippets = &SnippetManager::shared();
    d.deleteGroup = [](const GroupPtr& group, bool keepItems) { ClipboardManager::shared().deleteGroup(group, keepItems); };
    return d;
}

GroupManagementModel::GroupManagementModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , newIcon_(LibraryChoices::defaultGroupIcon())
    , newColor_(LibraryChoices::defaultColor())
{
}

const std::vector<GroupManagementModel::GroupPtr>& GroupManagementModel::groups() const
{
    return d_.snippets->collections();
}

GroupManagementModel::RowMode GroupManagementModel::rowMode(const ClipboardCollection& group) const
{
    // Renaming wins when both ids name the same group; the delete question shows again once the
    // rename ends.
    if (renamingID_ == group.id())
        return RowMode::renaming;
    if (!group.isSystem() && confirmingDeleteID_ == group.id())
        return RowMode::confirmingDelete;
    return RowMode::normal;
}

bool GroupManagementModel::showsRowButtons(const ClipboardCollection& group) const
{
    return !group.isSystem() && rowMode(group) == RowMode::normal;
}

void GroupManagementModel::setPendingAddCount(int count)
{
    pendingAddCount_ = count;
    Q_EMIT changed();
}

void GroupManagementModel::beginRename(const GroupPtr& group)
{
    // Starting on a second group replaces both id and text, which drops the first group's unsaved
    // name.
    renamingID_ = group->id();
    renameText_ = group->name();
    Q_EMIT changed();
}

void GroupManagementModel::cancelRename()
{
    renamingID_.reset();
    Q_EMIT changed();
}

void GroupManagementModel::commitRename(const GroupPtr& group)
{
    const QString name = renameText_.trimmed();
    // The mode ends before the store is called, so a listener that refreshes during the rename
    // already finds a normal row. "  Work " is stored as "Work"; "   " keeps the old name.
    renamingID_.reset();
    if (!name.isEmpty())
        d_.snippets->renameCollection(group, name);
    Q_EMIT changed();
}

void GroupManagementModel::askToDelete(const GroupPtr& group)
{
    confirmingDeleteID_ = group->id();
    Q_EMIT changed();
}

void GroupManagementModel::cancelDelete()
{
    confirmingDeleteID_.reset();
    Q_EMIT changed();
}

void GroupManagementModel::confirmDelete(const GroupPtr& group, bool keepItems)
{
    // Without a delete function the question still closes, and nothing is deleted.
    if (d_.deleteGroup)
        d_.deleteGroup(group, keepItems);
    confirmingDeleteID_.reset();
    Q_EMIT changed();
}

void GroupManagementModel::setNewName(const QString& name)
{
    newName_ = name;
    Q_EMIT changed();
}

void GroupManagementModel::setNewIcon(const QString& icon)
{
    newIcon_ = icon;
    Q_EMIT changed();
}

void GroupManagementModel::setNewColor(const QString& color)
{
    newColor_ = color;
    Q_EMIT changed();
}

bool GroupManagementModel::canAddGroup() const
{
    return !newName_.trimmed().isEmpty();
}

QString GroupManagementModel::addButtonTitle() const
{
    return pendingAddCount_ > 0 ? QStringLiteral("Create & Add") : QStringLiteral("Add");
}

QString GroupManagementModel::pendingLabel() const
{
    if (pendingAddCount_ <= 0)
        return {};
    return pendingAddCount_ == 1
               ? QCoreApplication::translate("GroupManagementView", "1 item will be moved into this group")
               : QCoreApplication::translate("GroupManagementView", "%1 items will be moved into this group")
                     .arg(pendingAddCount_);
}

void GroupManagementModel::addGroup()
{
    const QString name = newName_.trimmed();
    // Return in the name field gets here without the Add button, so disabling that button would
    // not keep blank names out.
    if (name.isEmpty())
        return;
    auto group = std::make_shared<ClipboardCollection>(QUuid::createUuid(), name, newIcon_, newColor_);
    // The group joins the store before `onGroupCreated` hears its id, so the receiver can already
    // look it up there.
    d_.snippets->addCollection(group);
    if (onGroupCreated)
        onGroupCreated(group->id());
    // With items waiting the form keeps its values, as the window is being dismissed.
    if (pendingAddCount_ > 0) {
        if (onDismiss)
            onDismiss();
        return;
    }
    newName_.clear();
    newIcon_ = LibraryChoices::defaultGroupIcon();
    newColor_ = LibraryChoices::defaultColor();
    Q_EMIT changed();
}
