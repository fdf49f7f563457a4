#pragma once

#include <QObject>

#include <functional>
#include <vector>

class HistoryList;
class StorageManager;

// Reads the stored history into the list: at once, or without keeping the caller waiting for a
// long one (the newest slice now, the rest a slice per turn of the event loop). An unread history
// is never taken for an empty one. Main thread only.
class HistoryLoader : public QObject {
    Q_OBJECT

public:
    // `isDemoActive`: demo mode shows its own list, which is never replaced by the history.
    HistoryLoader(StorageManager& storage, HistoryList& list, std::function<bool()> isDemoActive,
                  QObject* parent = nullptr);

    // Replaces the list with the stored history; when the store cannot be read, the list stays
    // as it is and isLoaded() turns false.
    void load();
    // Captures made meanwhile go on top as usual; a full load() ends it.
    void loadInSlices();
    // True once the list holds the whole stored history; false while loading and after a read
    // that failed.
    bool isLoaded() const { return loaded_; }
    // While loadInSlices() goes on: how many items the list will hold from the store once
    // whole (0 otherwise), so that what follows the list can make room once.
    size_t rowsLoading() const { return pendingRows_.size(); }

Q_SIGNALS:
    // The history list is whole (after loadInSlices()).
    void loaded();

private:
    void loadNextSlice();

    StorageManager& storage_;
    HistoryList& list_;
    std::function<bool()> isDemoActive_;
    bool loaded_ = false;
    // Rows still to load by loadInSlices(), in list order.
    std::vector<qint64> pendingRows_;
    size_t nextPendingRow_ = 0;
};
