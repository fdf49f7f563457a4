#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/ViewModels/HistoryFacts.h"

#include <QObject>

#include <memory>
#include <vector>

class ClipboardManager;
class SnippetManager;
class StorageManager;

// The service state the overlay reads: the capture service's history (with the facts the filters
// read of each item) and privacy flag, and the library store's groups and smart lists. Each value
// arrives one main-loop turn after it changed (a queued delivery that reads the service's current
// value), never inside the call that changed it; a burst of changes within a turn is one delivery.
// Main thread only.
class HistoryMirror : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;
    using CollectionPtr = std::shared_ptr<ClipboardCollection>;
    using CollectionList = std::vector<CollectionPtr>;
    using SmartListPtr = std::shared_ptr<SmartList>;
    using SmartListList = std::vector<SmartListPtr>;

    // Subscribes to the services; their current values arrive on the next main-loop turns, in the
    // order items, privacy, groups, smart lists.
    HistoryMirror(ClipboardManager& clipboardManager, SnippetManager& snippetManager, StorageManager& storageManager,
                  QObject* parent = nullptr);

    // The history as last delivered, and what the filters read of each item, in the same order.
    const ItemList& items() const
    {
        catchUpItems();
        return items_;
    }
    HistoryFacts& facts()
    {
        catchUpItems();
        return facts_;
    }
    bool isPrivacyMode() const { return isPrivacyMode_; }
    const CollectionList& collections() const { return collections_; }
    const SmartListList& smartLists() const { return smartLists_; }

    CollectionPtr savedGroup() const;
    // Every group but Saved, in their order.
    CollectionList namedGroups() const;
    // The smart list that follows the frontmost application.
    SmartListPtr currentAppList() const;

    // Counts changes of what lists derived from the mirror read: a delivery, an item changed in
    // place, or invalidate().
    quint64 revision() const { return revision_; }
    // Lists derived from the mirror start over (their input changed outside its view).
    void invalidate() { ++revision_; }

Q_SIGNALS:
    // Before a delivered value is assigned (also when it stays the same).
    void willChange();
    void itemsChanged();
    void privacyModeChanged(bool on);
    void collectionsChanged();
    void smartListsChanged();

private:
    enum Delivery : quint8 { itemsDelivery = 1, privacyDelivery = 2, collectionsDelivery = 4, smartListsDelivery = 8 };
    void scheduleDelivery(Delivery delivery);
    void deliver(Delivery delivery);
    void deliverItems();
    // Takes in the history's changes delivered since the list was last read.
    void catchUpItems() const;

    ClipboardManager& clipboardManager_;
    SnippetManager& snippetManager_;
    quint8 pendingDeliveries_ = 0;
    // The history as last taken in, and whether changes wait (see deliverItems()). Read them
    // after catchUpItems().
    mutable ItemList items_;
    mutable HistoryFacts facts_;
    mutable bool itemsBehind_ = false;
    bool isPrivacyMode_ = false;
    CollectionList collections_;
    SmartListList smartLists_;
    quint64 revision_ = 1;
};
