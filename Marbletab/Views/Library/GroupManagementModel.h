#pragma once

#include "Marbletab/Models/ClipboardCollection.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class SnippetManager;

// What the "Manage Groups" window shows and decides: which row renames or asks to delete, the
// new-group form, and the store calls behind each button. Main thread only.
class GroupManagementModel : public QObject {
    Q_OBJECT
public:
    using GroupPtr = std::shared_ptr<ClipboardCollection>;

    struct Dependencies {
        SnippetManager* snippets = nullptr;
        // Deletes a group, moving its items into Saved or deleting them (undoable).
        std::function<void(const GroupPtr& group, bool keepItems)> deleteGroup;

        static Dependencies live();
    };

    enum class RowMode { normal, renaming, confirmingDelete };

    explicit GroupManagementModel(Dependencies dependencies, QObject* parent = nullptr);

    SnippetManager& snippets() const { return *d_.snippets; }
    const std::vector<GroupPtr>& groups() const;
    RowMode rowMode(const ClipboardCollection& group) const;
    // Only the user's own groups can be renamed or deleted, and not while asking.
    bool showsRowButtons(const ClipboardCollection& group) const;

    // Items waiting for the next group created here, and whom to tell its id.
    int pendingAddCount() const { return pendingAddCount_; }
    void setPendingAddCount(int count);
    std::function<void(const QUuid&)> onGroupCreated;
    std::function<void()> onDismiss;

    // Rename.
    void beginRename(const GroupPtr& group);
    const QString& renameText() const { return renameText_; }
    void setRenameText(const QString& text) { renameText_ = text; }
    void cancelRename();
    // Stores the trimmed text unless it is empty; ends rename mode either way.
    void commitRename(const GroupPtr& group);

    // Delete, after asking in the row.
    void askToDelete(const GroupPtr& group);
    void cancelDelete();
    void confirmDelete(const GroupPtr& group, bool keepItems);

    // The new-group form.
    const QString& newName() const { return newName_; }
    void setNewName(const QString& name);
    const QString& newIcon() const { return newIcon_; }
    void setNewIcon(const QString& icon);
    const QString& newColor() const { return newColor_; }
    void setNewColor(const QString& color);
    bool canAddGroup() const;
    QString addButtonTitle() const;
    // "3 items will be moved into this group"; empty when nothing waits.
    QString pendingLabel() const;
    // Creates the group at the end of the list and tells `onGroupCreated`; with items waiting the
    // window then closes, otherwise the form starts over.
    void addGroup();

Q_SIGNALS:
    // The view state changed; the store's lists announce their own changes.
    void changed();

private:
    Dependencies d_;
    int pendingAddCount_ = 0;
    std::optional<QUuid> renamingID_;
    QString renameText_;
    std::optional<QUuid> confirmingDeleteID_;
    QString newName_;
    QString newIcon_;
    QString newColor_;
};
