#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class PersistenceSaveRecovery;

// The history store: a thin layer over the store's history items. Keeps no copies; every call asks
// the store. Main thread only.
class StorageManager {
public:
    // No context: the shared container's main context, looked up at each use. No recovery: the
    // shared save path.
    explicit StorageManager(platform::ModelContext* context = nullptr, PersistenceSaveRecovery* recovery = nullptr);

    static StorageManager& shared();

    platform::ModelContext* injectedContext() const { return injectedContext_; }
    platform::ModelContext& context() const;
    PersistenceSaveRecovery& recovery() const { return *recovery_; }

    // Every item, pinned ones first, each part newest first; none when the history could not be
    // read (logged), which is not an empty history.
    std::optional<std::vector<std::shared_ptr<ClipboardItem>>> loadItems();
    // The rows of every item in the order of loadItems(), so that a long history can be loaded a
    // slice at a time with itemsOfRows(); none when the history could not be read.
    std::optional<std::vector<qint64>> historyRowOrder();
    // The items of these rows, in the given order; rows removed since are left out; none when the
    // fetch fails.
    std::optional<std::vector<std::shared_ptr<ClipboardItem>>> itemsOfRows(const std::vector<qint64>& rows);
    // Every unpinned item in store order; empty when the fetch fails.
    std::vector<std::shared_ptr<ClipboardItem>> unpinnedItems();
    // Removes the items and tries to save; returns their ids in the given order.
    QList<QUuid> remove(const std::vector<std::shared_ptr<ClipboardItem>>& items);
    // Writes pending changes through the save path; reports a context's first failure only.
    bool flush();
    // Bytes of the store file and its side files; 0 when the folder cannot be listed.
    qint64 getStorageSize() const;
    // The same, for a given store file.
    static qint64 storageSize(const QString& storePath);

private:
    platform::ModelContext* injectedContext_;
    PersistenceSaveRecovery* recovery_;
};

