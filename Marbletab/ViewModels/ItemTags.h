#pragma once

#include "Marbletab/ViewModels/HistoryMirror.h"

#include <QObject>
#include <QStringList>

class StorageManager;

// The tags in use across the history, and tagging an item. One tag keeps one written form
// across items. The lists are made once per revision of the mirror.
class ItemTags : public QObject {
    Q_OBJECT

public:
    using ItemPtr = HistoryMirror::ItemPtr;

    ItemTags(const HistoryMirror& history, StorageManager& storageManager, QObject* parent = nullptr);

    // Distinct tags of the live items (first written form wins), sorted ignoring case.
    const QStringList& all() const;
    // The same tags, most used first, ties sorted ignoring case.
    const QStringList& byFrequency() const;
    // Adds the tag in its written form (the form in use, else the normalized one) unless the item
    // has it; saves.
    void add(const ItemPtr& item, const QString& tag);
    void remove(const ItemPtr& item, const QString& tag);

Q_SIGNALS:
    // Before an item's tags are set.
    void willChange();
    // After they were set and saved.
    void changed();

private:
    void write(const ItemPtr& item, const QStringList& tags);

    const HistoryMirror& history_;
    StorageManager& storageManager_;
    mutable quint64 allRevision_ = 0;
    mutable QStringList all_;
    mutable quint64 byFrequencyRevision_ = 0;
    mutable QStringList byFrequency_;
};
