#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Persistence/LibraryContext.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

// The stored groups, oldest first, as the context's live objects, and which history items each
// holds; makes the system group "Saved". Every change saves at once through the save path. Main
// thread only.
class CollectionStore : public QObject {
    Q_OBJECT

public:
    // Reads the list at once.
    explicit CollectionStore(LibraryContext library, QObject* parent = nullptr);

    const std::vector<std::shared_ptr<ClipboardCollection>>& collections() const { return collections_; } // createdAt ↑
    // A failed fetch publishes an empty list and returns false.
    bool refresh();

    void add(const std::shared_ptr<ClipboardCollection>& collection);
    void rename(const std::shared_ptr<ClipboardCollection>& collection, const QString& name);
    void remove(const std::shared_ptr<ClipboardCollection>& collection);
    // Creates the system group "Saved" when no group has its fixed id. False when it could not be
    // looked up, or was created but not saved (it then waits in the context for the next save).
    bool ensureSavedGroup();

    // Adds the items the group does not hold yet, in order, with one save and one change.
    void addItems(const QList<QUuid>& itemIDs, const QUuid& collectionID);
    void removeItem(const QUuid& itemID, const QUuid& collectionID);
    // Whether any group holds the item.
    bool holdsItem(const QUuid& itemID) const;
    // Drops every item id not in `validItemIDs`; true when a group changed.
    bool pruneDanglingItemIDs(const QSet<QUuid>& validItemIDs);

Q_SIGNALS:
    // The list was replaced.
    void listChanged();
    // A field of a listed group changed and was saved.
    void edited();

private:
    ClipboardCollection* find(const QUuid& id) const;

    LibraryContext library_;
    std::vector<std::shared_ptr<ClipboardCollection>> collections_;
};
