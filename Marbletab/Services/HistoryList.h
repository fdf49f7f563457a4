#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The history as listed, newest first, with a lookup by id. Every change is announced before and
// after, once per call. Main thread only.
class HistoryList : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::deque<ItemPtr>;

    // `discardItemFiles` removes the temporary files written from an item the list lets go of.
    explicit HistoryList(std::function<void(const QUuid&)> discardItemFiles, QObject* parent = nullptr);

    const ItemList& items() const { return items_; }
    ItemPtr item(const QUuid& id) const;
    void replace(ItemList items);
    void insertAtFront(const ItemPtr& item);
    // In the order given, each above the one before (the last ends on top).
    void insertAllAtFront(const std::vector<ItemPtr>& items);
    void append(std::vector<ItemPtr> items);
    void remove(const QSet<QUuid>& ids);

Q_SIGNALS:
    void willChange();
    void changed();

private:
    std::optional<qint64> indexOf(const QUuid& id) const;

    std::function<void(const QUuid&)> discardItemFiles_;
    ItemList items_;
    // Id → slot; an item's index is its slot minus `slotBase_`. Front inserts only lower the base,
    // so a capture costs the same whatever the history's size; other changes rebuild lazily.
    mutable QHash<QUuid, qint64> slots_;
    mutable bool slotsDirty_ = true;
    mutable qint64 slotBase_ = 0;
};
